// The session window's own commands: Copy, Paste, Select All, Hold Screen,
// the palette buttons and pages, the chat line's Send, the context menu and
// the main window's caption after a title change.
#include <algorithm>
#include <string>

#include "session/view_frame.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"
#include "shell/command_ids.h"

namespace {

constexpr int kButtonsPerPage = 8;
constexpr int kLastButtonPage = 3;
constexpr char kCaptionSuffix[] = " - Zorvane Version 3.0";

// What a palette button does with its string.
enum ButtonAction { kSendSequence = 0, kExecuteScript = 1, kRunScriptFile = 2 };

bool IsPaletteButton(int id) {
    return id >= cmd::kPaletteButton0 && id < cmd::kPaletteButton0 + kButtonsPerPage;
}

}  // namespace

bool CVT420View::CarryOutViewCommand(int id) {
    if (IsPaletteButton(id)) {
        PressPaletteButton(buttonPage_ * kButtonsPerPage + (id - cmd::kPaletteButton0));
        return true;
    }
    switch (id) {
        case cmd::kCopy:
            Copy();
            return true;
        case cmd::kPaste:
            Paste();
            return true;
        case cmd::kSelectAll:
            SelectAll();
            return true;
        case cmd::kHoldScreen:
            ToggleHold();
            return true;
        case cmd::kPalettePrevious:
            ChangeButtonPage(-1);
            return true;
        case cmd::kPaletteNext:
            ChangeButtonPage(1);
            return true;
        case cmd::kChatSend:
            SendChatLine();
            return true;
        default:
            return false;
    }
}

bool CVT420View::UpdateViewCommand(int id, CommandState& state) {
    if (IsPaletteButton(id)) {
        state.enabled = true;
        return true;
    }
    switch (id) {
        case cmd::kCopy:
            state.enabled = HasSelection();
            return true;
        case cmd::kPaste:
            state.enabled = ClipboardHasText();
            return true;
        case cmd::kSelectAll:
        case cmd::kChatSend:
            state.enabled = true;
            return true;
        case cmd::kHoldScreen: {
            const CTransport* transport = doc_.Session().Transport();
            state.enabled = transport != nullptr;
            state.checkable = true;
            state.checked = transport != nullptr && transport->IsHeld();
            return true;
        }
        case cmd::kPalettePrevious:
            state.enabled = buttonPage_ > 0;
            return true;
        case cmd::kPaletteNext:
            state.enabled = buttonPage_ < kLastButtonPage;
            return true;
        default:
            return false;
    }
}

// Hold Screen: while held the reader neither reads the host nor displays.
void CVT420View::ToggleHold() {
    if (CTransport* transport = doc_.Session().Transport()) {
        transport->SetHold(!transport->IsHeld());
    }
}

// A button with an empty string does nothing, whatever its action; so does
// an action other than the three known ones. The focus comes back to the
// window either way.
void CVT420View::PressPaletteButton(int index) {
    ButtonDefinition button;
    {
        auto guard = doc_.Terminal().LockScreen();
        button = Settings().GetButton(index);
    }
    if (!button.string.empty()) {
        switch (button.action) {
            case kSendSequence:
                SendBytes(button.string);
                break;
            case kExecuteScript:
            case kRunScriptFile:
                doc_.Session().Scripts().RunScript(button.string, button.action == kRunScriptFile, false);
                break;
            default:
                break;
        }
    }
    setFocus();
}

void CVT420View::ChangeButtonPage(int step) {
    buttonPage_ = std::clamp(buttonPage_ + step, 0, kLastButtonPage);
    emit buttonPageChanged(buttonPage_);
    if (frame_ != nullptr) {
        frame_->ShowButtonPage(Settings(), buttonPage_);
    }
}

// Enter in the chat line's field sends the text and a line end (CR LF with
// NewLine on, CR otherwise); the Send button sends the text alone.
void CVT420View::SendChatLine() {
    if (frame_ == nullptr) {
        return;
    }
    bool hadFocus = false;
    std::string bytes = frame_->TakeChatLine(hadFocus).toLatin1().toStdString();
    if (hadFocus) {
        bytes += Settings().GetInt(setting::NewLine) != 0 ? "\r\n" : "\r";
    }
    SendBytes(bytes);
}

void CVT420View::ShowContextMenu(const QPoint& globalPosition) {
    if (frame_ != nullptr) {
        frame_->ShowViewPopup(globalPosition - QPoint(0, 4));
    }
}

// The caption names the session by its Title setting, or where it connects.
void CVT420View::UpdateMainCaption() {
    std::string title;
    {
        auto guard = doc_.Terminal().LockScreen();
        title = Settings().GetString(setting::Title);
    }
    if (title.empty()) {
        title = doc_.Session().Describe();
    }
    mainCaption_ = QString::fromStdString(title) + kCaptionSuffix;
    if (frame_ != nullptr) {
        frame_->CaptionChanged();
    }
}
