// Throughput of transparent printing: 32 MB of host text through
// printer-controller mode into a raw job, against the same text displayed by
// the engine. The raw job only counts the bytes it is handed (in the blocks
// the printer controller writes), so the measurement is of the session's own
// path, not of a print service. Prints one line per run with MB/s; the best
// of three runs counts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "session/session_printer.h"
#include "tools/headless_session/headless_session.h"
#include "tools/streamgen/stream_generator.h"

namespace {

constexpr size_t kStreamBytes = 32u << 20;
constexpr size_t kChunk = 2048;  // what the reader thread hands the engine at most

class CCountingJob : public IRawJob {
public:
    explicit CCountingJob(size_t& total) : total_(total) {}
    bool Write(const uint8_t*, size_t length) override {
        total_ += length;
        return true;
    }
    bool Close() override { return true; }

private:
    size_t& total_;
};

class CCountingService : public IPrintService {
public:
    std::unique_ptr<IDrawingJob> CreateDrawingJob(const PrinterChoice&) override { return nullptr; }
    std::unique_ptr<IRawJob> OpenRawJob(const std::string&, const std::string&) override {
        return std::make_unique<CCountingJob>(total);
    }
    size_t total = 0;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Seconds to feed `bytes` through a fresh engine (with a printer on `service`).
double Feed(const std::vector<uint8_t>& bytes, CCountingService& service) {
    CHeadlessSession session(HostOutput::Drop);
    session.Engine().Prepare();
    CSessionPrinter printer(session.Engine(), session.Platform(), &service,
                            PrintTiming{[] { return CSessionPrinter::Clock::now(); }, false});
    session.Engine().SetPrinter(&printer);
    const auto start = std::chrono::steady_clock::now();
    session.Feed(bytes.data(), bytes.size(), kChunk);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    session.Engine().SetPrinter(nullptr);
    return seconds;
}

double BestRate(const std::vector<uint8_t>& bytes, CCountingService& service) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        best = std::min(best, Feed(bytes, service));
    }
    return static_cast<double>(bytes.size()) / best / 1e6;
}

}  // namespace

int main() {
    const std::vector<uint8_t> text = CStreamGenerator(EStreamClass::Plain, 1).Generate(kStreamBytes);
    std::vector<uint8_t> transparent = {0x1B, '[', '5', 'i'};
    transparent.insert(transparent.end(), text.begin(), text.end());
    transparent.insert(transparent.end(), {0x1B, '[', '4', 'i'});

    CCountingService displayService;
    const double displayed = BestRate(text, displayService);
    CCountingService printService;
    const double printed = BestRate(transparent, printService);
    std::printf("plain text displayed: %.1f MB/s\n", displayed);
    std::printf("printer controller into a raw job: %.1f MB/s (%zu bytes printed per run)\n", printed,
                printService.total / 3);
    std::printf("ratio: %.2f\n", printed / displayed);
    return printService.total / 3 == text.size() ? 0 : 1;
}
