// Host bytes through the Telnet receive filter, cut into two chunks at a point
// the input chooses. Checks that the filter never grows the data and that every
// reply is a well-formed command.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "transport/telnet_filter.h"

namespace {

class CCheckingResponder : public ITelnetResponder {
public:
    void SendCommand(const uint8_t* bytes, size_t length) override {
        const bool negotiation = length == 3 && bytes[1] >= telnet::WILL && bytes[1] <= telnet::DONT;
        const bool terminalType = length >= 5 && length <= 11 && bytes[1] == telnet::SB &&
                                  bytes[length - 2] == telnet::IAC && bytes[length - 1] == telnet::SE;
        if (bytes[0] != telnet::IAC || !(negotiation || terminalType)) {
            __builtin_trap();
        }
    }
    void SetLocalEcho(bool) override {}
    void LogNegotiation(int, int) override {}
    int TermID() const override { return termId; }
    int termId = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    CCheckingResponder responder;
    responder.termId = static_cast<int8_t>(data[0]);  // any value, also out of range
    const size_t cut = size > 2 ? data[1] % (size - 1) : 0;
    std::vector<uint8_t> bytes(data + 2, data + size);
    CTelnetFilter filter(responder);
    const size_t first = std::min(cut, bytes.size());
    const size_t keptFirst = filter.Filter(bytes.data(), first);
    const size_t keptRest = filter.Filter(bytes.data() + first, bytes.size() - first);
    if (keptFirst > first || keptRest > bytes.size() - first) {
        __builtin_trap();
    }
    return 0;
}
