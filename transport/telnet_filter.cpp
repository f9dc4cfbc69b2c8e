#include "transport/telnet_filter.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Local echo after a negotiation: unchanged, off or on.
enum class Echo { Keep, Off, On };

struct Answer {
    uint8_t reply;
    Echo echo;
};

// Answers per option, indexed by the received verb: WILL, WONT, DO, DONT.
struct OptionRule {
    int option;  // -1: every other option
    Answer answers[4];
};

using namespace telnet;

// ECHO is accepted either way; SUPPRESS-GO-AHEAD is refused for our side but
// accepted for the host's (RFC 858: a host that will suppress go-ahead gets DO);
// TERMINAL-TYPE is accepted; everything else (NAWS included) is refused.
constexpr OptionRule kRules[] = {
    {OPT_ECHO, {{DO, Echo::Off}, {DONT, Echo::On}, {WILL, Echo::On}, {WONT, Echo::Off}}},
    {OPT_SGA, {{DO, Echo::Keep}, {DONT, Echo::Keep}, {WONT, Echo::Keep}, {WONT, Echo::Keep}}},
    {OPT_TTYPE, {{DO, Echo::Keep}, {DONT, Echo::Keep}, {WILL, Echo::Keep}, {WONT, Echo::Keep}}},
    {-1, {{DONT, Echo::Keep}, {DONT, Echo::Keep}, {WONT, Echo::Keep}, {WONT, Echo::Keep}}},
};

const Answer& FindAnswer(uint8_t verb, uint8_t option) {
    const OptionRule* rule = &kRules[std::size(kRules) - 1];
    for (const OptionRule& candidate : kRules) {
        if (candidate.option == option) {
            rule = &candidate;
            break;
        }
    }
    return rule->answers[verb - WILL];
}

constexpr const char* kTerminalNames[] = {"VT420", "VT320", "VT220", "VT102", "VT101", "VT100"};

}  // namespace

const char* CTelnetFilter::TerminalName(int termId) {
    if (termId < 0 || termId >= static_cast<int>(std::size(kTerminalNames))) {
        return kTerminalNames[0];
    }
    return kTerminalNames[termId];
}

size_t CTelnetFilter::Filter(uint8_t* data, size_t length) {
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        if (state_ == State::Data) {
            // Fast path: move the whole run of plain data up to the next IAC.
            const void* found = std::memchr(data + i, IAC, length - i);
            const size_t end =
                found != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(found) - data) : length;
            if (out != i) {
                std::memmove(data + out, data + i, end - i);
            }
            out += end - i;
            i = end;
            if (i == length) {
                break;
            }
        }
        const uint8_t byte = data[i];
        switch (state_) {
            case State::Data:
                if (byte == IAC) {
                    state_ = State::Command;
                } else {
                    data[out++] = byte;
                }
                break;
            case State::Command:
                if (byte == IAC) {
                    data[out++] = IAC;
                    state_ = State::Data;
                } else if (byte >= WILL && byte <= DONT) {
                    verb_ = byte;
                    state_ = State::Option;
                } else {
                    state_ = byte == SB ? State::SubOption : State::Data;  // others: ignored
                }
                break;
            case State::Option:
                Negotiate(verb_, byte);
                state_ = State::Data;
                break;
            case State::SubOption:
                subOption_ = byte;
                subCount_ = 0;
                state_ = State::SubData;
                break;
            case State::SubData:
                if (byte == IAC) {
                    state_ = State::SubCommand;
                } else {
                    AppendSub(byte);
                }
                break;
            case State::SubCommand:
                if (byte == SE) {
                    Subnegotiate();
                    state_ = State::Data;
                } else {
                    AppendSub(IAC);
                    AppendSub(byte);
                    state_ = State::SubData;
                }
                break;
        }
    }
    return out;
}

void CTelnetFilter::AppendSub(uint8_t byte) {
    if (subCount_ < subBuffer_.size()) {
        subBuffer_[subCount_++] = byte;
    }
}

void CTelnetFilter::Negotiate(uint8_t verb, uint8_t option) {
    responder_.LogNegotiation(verb, option);
    const Answer& answer = FindAnswer(verb, option);
    // The echo setting changes before the answer leaves, so it is in effect by
    // the time the host acts on the answer.
    if (answer.echo != Echo::Keep) {
        responder_.SetLocalEcho(answer.echo == Echo::On);
    }
    const uint8_t reply[3] = {IAC, answer.reply, option};
    responder_.SendCommand(reply, sizeof reply);
}

// Only TERMINAL-TYPE is answered: SEND gets IS and the terminal name, anything
// else an empty answer.
void CTelnetFilter::Subnegotiate() {
    if (subOption_ != OPT_TTYPE) {
        return;
    }
    std::vector<uint8_t> reply = {IAC, SB, OPT_TTYPE};
    if (subCount_ >= 1 && subBuffer_[0] == SEND) {
        reply.push_back(IS);
        const std::string_view name = TerminalName(responder_.TermID());
        reply.insert(reply.end(), name.begin(), name.end());
    }
    reply.insert(reply.end(), {IAC, SE});
    responder_.SendCommand(reply.data(), reply.size());
}
