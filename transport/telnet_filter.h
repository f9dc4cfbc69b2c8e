// The Telnet receive filter (RFC 854 command structure): removes commands from
// the received stream, answers option negotiation and the TERMINAL-TYPE query
// (RFC 1091). Its state survives between chunks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace telnet {
enum : uint8_t {
    IS = 0,
    SEND = 1,
    SE = 240,
    NOP = 241,
    GA = 249,
    SB = 250,
    WILL = 251,
    WONT = 252,
    DO = 253,
    DONT = 254,
    IAC = 255,
};
enum : uint8_t { OPT_ECHO = 1, OPT_SGA = 3, OPT_TTYPE = 24, OPT_NAWS = 31 };
}  // namespace telnet

// What the filter needs from its connection.
class ITelnetResponder {
public:
    virtual ~ITelnetResponder() = default;
    // Sends a negotiation reply as one unit (never interleaved with other output).
    virtual void SendCommand(const uint8_t* bytes, size_t length) = 0;
    virtual void SetLocalEcho(bool on) = 0;
    // Logs a received negotiation (verb, option) when debug capture is on.
    virtual void LogNegotiation(int verb, int option) = 0;
    // The TermID setting: 0 VT420 ... 5 VT100.
    virtual int TermID() const = 0;
};

class CTelnetFilter {
public:
    // Subnegotiation data beyond this many bytes is dropped; the rest of the
    // subnegotiation is still parsed up to IAC SE.
    static constexpr size_t kSubBufferSize = 256;

    explicit CTelnetFilter(ITelnetResponder& responder) : responder_(responder) {}

    // Removes Telnet commands in place; returns how many data bytes are left at
    // the front of `data`.
    size_t Filter(uint8_t* data, size_t length);

    // The terminal name answered to TERMINAL-TYPE SEND for a TermID value
    // (out-of-range values answer "VT420").
    static const char* TerminalName(int termId);

private:
    enum class State { Data, Command, Option, SubOption, SubData, SubCommand };

    void Negotiate(uint8_t verb, uint8_t option);
    void Subnegotiate();
    void AppendSub(uint8_t byte);

    ITelnetResponder& responder_;
    State state_ = State::Data;
    uint8_t verb_ = 0;
    uint8_t subOption_ = 0;
    size_t subCount_ = 0;
    std::array<uint8_t, kSubBufferSize> subBuffer_{};
};
