// The byte interpreter: the slice loops, one function per parser state and
// the control table.
#include <algorithm>
#include <array>
#include <cstdint>

#include "terminal/vt420_terminal.h"

namespace {

// Script input is handed over after each slice; a slice ends early once this
// many characters wait, so the buffer stays small whatever the chunk size.
constexpr size_t kMaxDeferredScriptInput = 4096;

}  // namespace

// The control table: C0 codes at their own index, C1 codes 0x80-0x9F at 32-63.
struct ControlTable {
    using Handler = void (CVT420Terminal::*)();
    static constexpr std::array<Handler, 64> MakeControls() {
        std::array<Handler, 64> t{};
        t[0x05] = &CVT420Terminal::ReplyAnswerback;  // ENQ
        t[0x07] = &CVT420Terminal::WarningBell;      // BEL
        t[0x08] = &CVT420Terminal::C_BS;
        t[0x09] = &CVT420Terminal::C_HT;
        t[0x0A] = t[0x0B] = t[0x0C] = &CVT420Terminal::C_LF;  // LF, VT, FF
        t[0x0D] = &CVT420Terminal::C_CR;
        t[0x0E] = &CVT420Terminal::C_SO;
        t[0x0F] = &CVT420Terminal::C_SI;
        t[0x18] = t[0x1A] = &CVT420Terminal::C_CAN;  // CAN, SUB
        t[0x1B] = &CVT420Terminal::C_ESC;
        t[0x84 - 0x60] = &CVT420Terminal::ESC_IND;
        t[0x85 - 0x60] = &CVT420Terminal::ESC_NEL;
        t[0x88 - 0x60] = &CVT420Terminal::ESC_HTS;
        t[0x8D - 0x60] = &CVT420Terminal::ESC_RI;
        t[0x8E - 0x60] = &CVT420Terminal::ESC_SS2;
        t[0x8F - 0x60] = &CVT420Terminal::ESC_SS3;
        t[0x90 - 0x60] = &CVT420Terminal::ESC_DCS;
        t[0x98 - 0x60] = &CVT420Terminal::ESC_SOS;
        t[0x9A - 0x60] = &CVT420Terminal::ESC_DECID;
        t[0x9B - 0x60] = &CVT420Terminal::ESC_CSI;
        t[0x9C - 0x60] = &CVT420Terminal::ESC_ST;
        t[0x9D - 0x60] = &CVT420Terminal::ESC_OSC;
        t[0x9E - 0x60] = &CVT420Terminal::ESC_PM;
        t[0x9F - 0x60] = &CVT420Terminal::ESC_APC;
        return t;
    }
    static const std::array<Handler, 64> kControls;
};

constinit const std::array<ControlTable::Handler, 64> ControlTable::kControls = ControlTable::MakeControls();

char16_t CVT420Terminal::TranslateByte(uint8_t byte) {
    const char16_t c = charsets_.TranslateByte(byte, slicePrefs_);
    // C0 bytes arriving through GL are always the controls, whatever set GL holds.
    return byte < 0x20 ? byte : c;
}

// Processes bytes until the slice ends: at the end of the data, after a
// host-started script was requested (it must start after the characters
// before it reached the scripts), or when much script input waits.
size_t CVT420Terminal::ProcessSlice(const uint8_t* data, size_t length) {
    stopSlice_ = false;
    // The host cannot change these settings, so they are read once per slice.
    slicePrefs_ = CharsetPrefs();
    const bool eachByte = capture_ != nullptr || settings_.GetInt(setting::Interpret) == 0;
    return eachByte ? ProcessEachByte(data, length) : ProcessRuns(data, length);
}

// How many more characters a text run may add to the script input of this
// slice (no limit without scripts); at least one inside the slice loops.
size_t CVT420Terminal::ScriptInputRoom() const {
    return scriptsActive_ ? kMaxDeferredScriptInput - scriptInput_.size() : SIZE_MAX;
}

// Every byte on its own: needed while bytes are logged or displayed instead
// of interpreted.
size_t CVT420Terminal::ProcessEachByte(const uint8_t* data, size_t length) {
    size_t i = 0;
    while (i < length && !stopSlice_) {
        ProcessByte(data[i++]);
        if (scriptInput_.size() >= kMaxDeferredScriptInput) {
            stopSlice_ = true;
        }
    }
    return i;
}

// The same interpretation as ProcessByte for each byte, with runs taken
// whole: printable text in Ground state and parameters of a control sequence.
size_t CVT420Terminal::ProcessRuns(const uint8_t* data, size_t length) {
    size_t i = 0;
    while (i < length && !stopSlice_ && scriptInput_.size() < kMaxDeferredScriptInput) {
        if (charsets_.SingleShiftPending()) {
            ProcessByte(data[i++]);  // the next byte below 0x80 takes the shift, in every state
            continue;
        }
        switch (state_) {
            case ParserState::Ground:
                i += GroundRun(data + i, std::min(length - i, ScriptInputRoom()));
                break;
            case ParserState::ControlSequence:
                i += ControlSequenceRun(data + i, length - i);
                break;
            case ParserState::PrinterController:
                i += PrinterControllerRun(data + i, length - i);
                break;
            default:
                Dispatch(data[i], data[i]);  // these states act on the raw byte
                ++i;
                break;
        }
    }
    return i;
}

// One control, one character, or a run of text through GL; returns the
// number of bytes taken (at least one).
size_t CVT420Terminal::GroundRun(const uint8_t* data, size_t length) {
    const uint8_t b = data[0];
    if (b < 0x20) {
        ExecuteControl(b);
        return 1;
    }
    if (CGLTable::Covers(b) && !autoPrint_ && !cursor_.insertMode) {
        if (charsets_.IsPlainAsciiGL()) {
            return FastPrint(data, length);
        }
        const CGLTable& table = glTables_.Get(charsets_, slicePrefs_);
        if (table.AllGraphic()) {
            return TranslatedPrint(table, data, length);
        }
    }
    GroundState(TranslateByte(b));
    return 1;
}

// Parameter digits and separators in one loop, then the byte after them.
size_t CVT420Terminal::ControlSequenceRun(const uint8_t* data, size_t length) {
    size_t n = params_.CollectParameters(data, length);
    if (n < length) {
        ControlSequenceState(data[n++]);
    }
    return n;
}

void CVT420Terminal::ProcessByte(uint8_t byte) {
    const bool interpret = settings_.GetInt(setting::Interpret) != 0;
    // Without a debug log or a pending single shift, translating a byte
    // changes nothing when the state acts on the raw byte or the byte is a C0
    // control (which always stays itself), so it is skipped.
    if (interpret && capture_ == nullptr && !charsets_.SingleShiftPending() &&
        (state_ != ParserState::Ground || byte < 0x20)) {
        Dispatch(byte, byte);
        return;
    }
    const char16_t c = TranslateByte(byte);
    if (capture_ != nullptr && settings_.GetInt(setting::CaptureDebug) != 0) {
        LogCaptureDebug(c);
    }
    if (!interpret) {
        IsControlChar(c) ? DisplayControl(c) : PutChar(c);
        return;
    }
    Dispatch(byte, c);
}

// Ground acts on the translated character, the other states on the raw byte.
void CVT420Terminal::Dispatch(uint8_t byte, char16_t c) {
    switch (state_) {
        case ParserState::Ground:
            GroundState(c);
            break;
        case ParserState::Escape:
            EscapeState(byte);
            break;
        case ParserState::ControlSequence:
            ControlSequenceState(byte);
            break;
        case ParserState::ControlString:
            ControlStringState(byte);
            break;
        case ParserState::PrinterController:
            PrinterControllerState(byte);
            break;
    }
}

void CVT420Terminal::GroundState(char16_t c) {
    if (IsControlChar(c)) {
        ExecuteControl(c);
    } else {
        PutChar(c);
    }
}

void CVT420Terminal::ExecuteControl(uint32_t code) {
    size_t index = 64;
    if (code < 0x20) {
        index = code;
    } else if (code >= 0x80 && code <= 0x9F) {
        index = code - 0x60;
    }
    if (index < ControlTable::kControls.size() && ControlTable::kControls[index] != nullptr) {
        (this->*ControlTable::kControls[index])();
    }
}

static bool IsRawControl(uint8_t b) {
    return b < 0x20 || (b >= 0x7F && b <= 0x9F);
}

void CVT420Terminal::EscapeState(uint8_t b) {
    if (IsRawControl(b)) {
        ExecuteControl(b);
    } else if (b <= 0x2F) {
        params_.Collect(b);
    } else if (b <= 0x7E) {
        SetState(ParserState::Ground);
        final_ = b;
        DispatchEscape(b);
    } else {
        SetState(ParserState::Ground);  // 0xA0-0xFF abandon the sequence
    }
}

void CVT420Terminal::ControlSequenceState(uint8_t b) {
    if (IsRawControl(b)) {
        ExecuteControl(b);
    } else if (b <= 0x3F) {
        params_.Collect(b);
    } else if (b <= 0x7E) {
        SetState(ParserState::Ground);
        final_ = b;
        DispatchControlSequence(b);
    } else {
        SetState(ParserState::Ground);
    }
}

// No control is interpreted inside a control string, CAN and SUB included. It
// ends with ST (0x9C or ESC backslash), an OSC also with BEL. An ESC that does
// not begin ST is data, kept together with the byte after it.
void CVT420Terminal::ControlStringState(uint8_t b) {
    if (stringEscape_) {
        stringEscape_ = false;
        if (b == '\\') {
            EndControlString();
        } else {
            AppendToString(0x1B);
            AppendToString(b);
        }
        return;
    }
    if (b == 0x1B) {
        stringEscape_ = true;
    } else if (b == 0x9C || (b == 0x07 && stringKind_ == StringKind::OperatingSystemCommand)) {
        EndControlString();
    } else {
        AppendToString(b);
    }
}

// Only a device control string is kept; the bytes of the others are dropped.
void CVT420Terminal::AppendToString(uint8_t b) {
    if (stringKind_ != StringKind::Device) {
        return;
    }
    if (string_.size() >= kMaxStringLength) {
        stringOverflow_ = true;  // too long: the whole string will be discarded
        return;
    }
    string_.push_back(b);
}

// A device control string holding "$t" followed by script text, or "$s"
// followed by a script file name, starts a host script; every other string is
// discarded.
void CVT420Terminal::EndControlString() {
    SetState(ParserState::Ground);
    const bool script = stringKind_ == StringKind::Device && !stringOverflow_ && string_.size() >= 2 &&
                        string_[0] == '$' && (string_[1] == 't' || string_[1] == 's');
    if (script && links_.scripts != nullptr) {
        std::string source(string_.begin() + 2, string_.end());
        source.resize(source.find('\0') == std::string::npos ? source.size() : source.find('\0'));
        hostScripts_.push_back(HostScript{std::move(source), string_[1] == 's'});
        stopSlice_ = true;
    }
    ClearControlString();
}

// Drops what was kept of the string (when it ends or is abandoned); the
// caller chooses the next state.
void CVT420Terminal::ClearControlString() {
    string_.clear();
    stringOverflow_ = false;
}

// Transparent data in one call to the printer, up to the end sequence.
size_t CVT420Terminal::PrinterControllerRun(const uint8_t* data, size_t length) {
    if (links_.printer == nullptr) {
        LeavePrinterControllerMode();
        return 1;  // as PrinterControllerState: the byte is dropped
    }
    bool ended = false;
    const size_t taken = links_.printer->FilterRun(data, length, ended);
    if (ended) {
        LeavePrinterControllerMode();
    }
    return taken;
}

void CVT420Terminal::PrinterControllerState(uint8_t b) {
    if (links_.printer == nullptr || !links_.printer->FilterByte(b)) {
        LeavePrinterControllerMode();
    }
}

void CVT420Terminal::SetState(ParserState state) {
    if (state == ParserState::Escape || state == ParserState::ControlSequence) {
        params_.Reset();
    } else if (state == ParserState::ControlString) {
        stringEscape_ = false;
        string_.clear();
        stringOverflow_ = false;
    }
    state_ = state;
}

void CVT420Terminal::StartControlString(StringKind kind) {
    SetState(ParserState::ControlString);
    stringKind_ = kind;
}

void CVT420Terminal::C_BS() {
    CursorLeft(1);
}

void CVT420Terminal::C_HT() {
    HorizontalTab();
    if (capture_ != nullptr) {
        WriteCapture("\t", 1);
    }
    PassToScripts(9);
}

void CVT420Terminal::C_LF() {
    LineFeed();
    PassToScripts(10);
}

void CVT420Terminal::C_CR() {
    CarriageReturn();
    PassToScripts(13);
}

void CVT420Terminal::C_SO() {
    charsets_.InvokeGL(1);
}
void CVT420Terminal::C_SI() {
    charsets_.InvokeGL(0);
}
void CVT420Terminal::C_CAN() {
    SetState(ParserState::Ground);
}
void CVT420Terminal::C_ESC() {
    SetState(ParserState::Escape);
}
