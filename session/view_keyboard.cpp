// Keyboard input of the terminal window: every key goes to the session's
// keyboard translation before any shortcut or menu accelerator sees it; the
// menus keep their access keys (Alt with a key the key map leaves alone), F10
// and a lone Alt tap.
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>
#include <algorithm>

#include "keyboard/key_event_table.h"
#include "keyboard/key_tables.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"

// The key table names Qt's keys by their values; they must agree.
static_assert(qtkey::Escape == Qt::Key_Escape && qtkey::Tab == Qt::Key_Tab &&
              qtkey::Backtab == Qt::Key_Backtab);
static_assert(qtkey::Backspace == Qt::Key_Backspace && qtkey::Return == Qt::Key_Return &&
              qtkey::Enter == Qt::Key_Enter);
static_assert(qtkey::Insert == Qt::Key_Insert && qtkey::Delete == Qt::Key_Delete &&
              qtkey::Pause == Qt::Key_Pause);
static_assert(qtkey::Print == Qt::Key_Print && qtkey::SysReq == Qt::Key_SysReq &&
              qtkey::Clear == Qt::Key_Clear);
static_assert(qtkey::Home == Qt::Key_Home && qtkey::End == Qt::Key_End && qtkey::Left == Qt::Key_Left &&
              qtkey::Up == Qt::Key_Up && qtkey::Right == Qt::Key_Right && qtkey::Down == Qt::Key_Down);
static_assert(qtkey::PageUp == Qt::Key_PageUp && qtkey::PageDown == Qt::Key_PageDown);
static_assert(qtkey::Shift == Qt::Key_Shift && qtkey::Control == Qt::Key_Control &&
              qtkey::Meta == Qt::Key_Meta && qtkey::Alt == Qt::Key_Alt && qtkey::AltGr == Qt::Key_AltGr);
static_assert(qtkey::CapsLock == Qt::Key_CapsLock && qtkey::NumLock == Qt::Key_NumLock &&
              qtkey::ScrollLock == Qt::Key_ScrollLock);
static_assert(qtkey::F1 == Qt::Key_F1 && qtkey::F12 == Qt::Key_F12 && qtkey::Space == Qt::Key_Space);
static_assert(qtkey::SuperL == Qt::Key_Super_L && qtkey::SuperR == Qt::Key_Super_R &&
              qtkey::Menu == Qt::Key_Menu);

namespace {

constexpr int kVkF10 = VK_F1 + 9;

// The physical key is known on X11 only (the X key code).
KeyEventFacts FactsOf(const QKeyEvent& event) {
    static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    return {event.key(), event.modifiers().testFlag(Qt::KeypadModifier),
            x11 ? static_cast<int>(event.nativeScanCode()) : 0};
}

// AltGr selects the third level of a national layout; it is neither Alt nor
// Ctrl for the key map.
bool AltGrHeld(const QKeyEvent& event) {
    return event.modifiers().testFlag(Qt::GroupSwitchModifier);
}

// Caps Lock shows in the case of a letter typed without Ctrl or Alt; for
// other keys the platform is asked (one round trip to the X server).
bool CapsLockOn(const QKeyEvent& event, IPlatform& platform) {
    const QString text = event.text();
    const bool tellsCase = text.size() == 1 && text[0].isLetter() && text[0].isLower() != text[0].isUpper() &&
                           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (tellsCase) {
        return text[0].isUpper() != event.modifiers().testFlag(Qt::ShiftModifier);
    }
    return platform.GetCapsLock();
}

// Alt, Ctrl and Shift: the combination the key map keys on.
int Combination(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    int bits = 0;
    if (modifiers.testFlag(Qt::AltModifier)) {
        bits |= kModAlt;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        bits |= kModCtrl;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        bits |= kModShift;
    }
    return bits;
}

bool HasPrintableText(const QKeyEvent& event) {
    const QString text = event.text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

CKeyboardTranslation& CVT420View::Keyboard() {
    if (!keyboard_) {
        keySession_ = std::make_unique<CSessionKeyboard>(doc_.Session());
        IKeyboardWindow* window = this;
        keyboard_ = std::make_unique<CKeyboardTranslation>(*keySession_, doc_.Session().Platform(), window);
    }
    return *keyboard_;
}

bool CVT420View::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TakesKey(*key)) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool CVT420View::TakesKey(const QKeyEvent& event) {
    if (!event.modifiers().testFlag(Qt::AltModifier) || AltGrHeld(event)) {
        return true;
    }
    const VirtualKeyPress press = VirtualKeyFromEvent(FactsOf(event));
    return Keyboard().PeekAction(press.virtualKey, press.extended, Combination(event)).action != 0;
}

bool CVT420View::focusNextPrevChild(bool next) {
    (void)next;
    return false;
}

void CVT420View::keyPressEvent(QKeyEvent* event) {
    altTapped_ = event->key() == Qt::Key_Alt && !event->isAutoRepeat();
    const int repeats = std::max(1, event->count());
    if (AltGrHeld(*event) && HasPrintableText(*event)) {
        lastKeyHandled_ = true;  // the layout's character, whatever the key map says of the key
        for (int i = 0; i < repeats; ++i) {
            TypeText(*event, false);
        }
        return;
    }
    const VirtualKeyPress press = VirtualKeyFromEvent(FactsOf(*event));
    const int bits = Combination(*event) | (CapsLockOn(*event, doc_.Session().Platform()) ? kModCapsLock : 0);
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    const bool system = alt || press.virtualKey == kVkF10;
    bool typeChar = false;
    for (int i = 0; i < repeats; ++i) {
        typeChar = Keyboard().TranslateKeyDown(press.virtualKey, press.extended, bits);
    }
    if (system) {
        // A system key the translation leaves alone gets the menus' default
        // handling; its character is never typed.
        lastSystemKeyHandled_ = typeChar;
        if (typeChar && !alt) {
            ActivateMenuBar();
        } else if (typeChar) {
            event->ignore();
        }
        return;
    }
    lastKeyHandled_ = typeChar;
    if (typeChar) {
        for (int i = 0; i < repeats; ++i) {
            TypeText(*event, event->modifiers().testFlag(Qt::ControlModifier));
        }
    }
}

void CVT420View::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt && altTapped_ && !event->isAutoRepeat() &&
        !style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, this)) {
        ActivateMenuBar();
    }
    altTapped_ = false;
}

void CVT420View::inputMethodEvent(QInputMethodEvent* event) {
    const QString text = event->commitString();
    for (QChar c : text) {
        Keyboard().TranslateChar(c.unicode());
    }
    if (!text.isEmpty()) {
        lastKeyHandled_ = true;
    }
    event->accept();
}

// The input method composes at the caret (its window, if any, opens there).
QVariant CVT420View::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
            return CaretRect().translated(viewport()->pos());
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// The event's text, one UTF-16 unit at a time, through the character sets.
// With Ctrl a letter or one of @ [ \ ] ^ _ types its control character (the
// toolkit does not always turn it into one itself).
void CVT420View::TypeText(const QKeyEvent& event, bool control) {
    // Shift+Tab types a tab, whatever text the layout gives its keysym.
    const QString text = event.key() == Qt::Key_Backtab ? QStringLiteral("\t") : event.text();
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        Keyboard().TranslateChar(control ? ControlCharacter(unit) : unit);
    }
}

void CVT420View::ActivateMenuBar() {
    auto* bar = window()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar == nullptr || bar->actions().isEmpty()) {
        return;
    }
    bar->setActiveAction(bar->actions().first());
}
