// Replies to the host: device attributes, unit identification and answerback.
// Every reply is 7-bit and sent at once through the transport.
#include <array>
#include <string>
#include <string_view>

#include "terminal/vt420_terminal.h"

namespace {

// Primary device attributes by TermID (0 VT420 ... 5 VT100).
constexpr std::array<std::string_view, 6> kPrimaryAttributes = {
    "\x1b[?64;1;2;6;7;8;9;15;18;19;21c",
    "\x1b[?63;1;2;6;7;8;9c",
    "\x1b[?62;1;2;6;7;8;9c",
    "\x1b[?6c",
    "\x1b[1;0c",
    "\x1b[1;2c",
};
constexpr std::string_view kSecondaryAttributes = "\x1b[>41;1;0c";
constexpr std::string_view kUnitIdentification = "\x1bP!|TREVALON3.0\x1b\\";

}  // namespace

static void Send(CVT420Terminal& terminal, std::string_view text) {
    terminal.SendReply(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// DA1, DECID: a TermID outside 0-5 sends an empty reply, that is nothing.
void CVT420Terminal::ReplyPrimaryAttributes() {
    const int id = settings_.GetInt(setting::TermID);
    if (id >= 0 && id < static_cast<int>(kPrimaryAttributes.size())) {
        Send(*this, kPrimaryAttributes[id]);
    }
}

void CVT420Terminal::ReplySecondaryAttributes() {
    Send(*this, kSecondaryAttributes);
}

void CVT420Terminal::ReplyTertiaryAttributes() {
    Send(*this, kUnitIdentification);
}

// ENQ: the answerback message exactly as stored. With local echo on, an ENQ
// inside the message would come back and ask again without end, so such
// bytes are left out then.
void CVT420Terminal::ReplyAnswerback() {
    std::string message = settings_.GetString(setting::AnswerBack);
    if (settings_.GetInt(setting::LocalEcho) != 0) {
        std::erase(message, '\x05');
    }
    Send(*this, message);
}
