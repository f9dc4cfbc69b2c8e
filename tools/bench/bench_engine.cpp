// Throughput of the terminal engine on each class of synthetic host traffic.
// Each benchmark feeds a 4 MB stream through Receive in chunks, as the reader
// thread does, into an engine prepared with the default settings and quiet views.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/headless_session/headless_session.h"
#include "tools/streamgen/stream_generator.h"

namespace {

constexpr size_t kStreamBytes = 4u << 20;

const std::vector<uint8_t>& Stream(EStreamClass streamClass) {
    static std::map<EStreamClass, std::vector<uint8_t>> streams;
    auto found = streams.find(streamClass);
    if (found == streams.end()) {
        found = streams.emplace(streamClass, CStreamGenerator(streamClass, 1).Generate(kStreamBytes)).first;
    }
    return found->second;
}

// Arguments: stream class (index into StreamClassNames) and chunk size.
void BM_Receive(benchmark::State& state) {
    const StreamClassName& entry = StreamClassNames()[static_cast<size_t>(state.range(0))];
    const size_t chunk = static_cast<size_t>(state.range(1));
    const std::vector<uint8_t>& bytes = Stream(entry.streamClass);
    CHeadlessSession session(HostOutput::Drop);
    session.Engine().Prepare();
    for (auto _ : state) {
        session.Feed(bytes.data(), bytes.size(), chunk);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.SetLabel(entry.name);
}

void ReceiveArguments(benchmark::internal::Benchmark* bench) {
    for (int streamClass = 0; streamClass < static_cast<int>(StreamClassNames().size()); ++streamClass) {
        for (const int chunk : {2048, 64}) {
            bench->Args({streamClass, chunk});
        }
    }
}

BENCHMARK(BM_Receive)->Apply(ReceiveArguments)->Unit(benchmark::kMillisecond);

// Preparing a session: allocating the screen memory and its history.
void BM_Prepare(benchmark::State& state) {
    for (auto _ : state) {
        CHeadlessSession session(HostOutput::Drop);
        std::string error;
        session.SetSetting("SaveLines", std::to_string(state.range(0)), error);
        session.Engine().Prepare();
        benchmark::DoNotOptimize(session.Engine().Screen().HistoryCapacity());
    }
}

BENCHMARK(BM_Prepare)->Arg(800)->Arg(32767)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
