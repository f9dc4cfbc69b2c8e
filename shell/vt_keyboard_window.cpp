#include "shell/vt_keyboard_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <string>

#include "keyboard/key_tables.h"
#include "keyboard/vt_keys.h"
#include "session/session.h"
#include "session/session_keyboard.h"
#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "shell/keyboard_picture.h"

CVtKeyboardWnd::CVtKeyboardWnd(QWidget* owner, ActiveView activeView)
    : QWidget(owner, Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      activeView_(std::move(activeView)),
      picture_(new CKeyboardPicture(CKeyboardPicture::Kind::Vt, this)) {
    setWindowTitle(kCaption);
    // A click on a key must not take the focus from the session window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    picture_->move(0, 0);
    setFixedSize(picture_->size());
    for (int key : {kCtrl, kLeftShift, kCapsLock, kRightShift}) {
        ShowLatch(key);
    }
    CentreOnOwner(owner);
}

CVtKeyboardWnd::~CVtKeyboardWnd() = default;

void CVtKeyboardWnd::CentreOnOwner(QWidget* owner) {
    if (owner == nullptr) {
        return;
    }
    QRect area = rect();
    area.moveCenter(owner->frameGeometry().center());
    move(area.topLeft());
}

bool CVtKeyboardWnd::Latched(int vtKey) const {
    switch (vtKey) {
        case kCtrl:
            return ctrl_;
        case kLeftShift:
            return leftShift_;
        case kCapsLock:
            return capsLock_;
        case kRightShift:
            return rightShift_;
        default:
            return false;
    }
}

void CVtKeyboardWnd::ShowLatch(int vtKey) {
    picture_->FillKey(vtKey, Latched(vtKey) ? key_colors::kRed : key_colors::kGrey);
}

// A Shift latch switches the other Shift off.
void CVtKeyboardWnd::ToggleLatch(int vtKey) {
    switch (vtKey) {
        case kCtrl:
            ctrl_ = !ctrl_;
            break;
        case kLeftShift:
            leftShift_ = !leftShift_;
            rightShift_ = false;
            break;
        case kCapsLock:
            capsLock_ = !capsLock_;
            break;
        case kRightShift:
            rightShift_ = !rightShift_;
            leftShift_ = false;
            break;
        default:
            return;
    }
    ShowLatch(vtKey);
    ShowLatch(vtKey == kLeftShift ? kRightShift : vtKey == kRightShift ? kLeftShift : vtKey);
}

// After any other key, Ctrl and the Shifts let go; Caps Lock stays.
void CVtKeyboardWnd::ReleaseLatches() {
    ctrl_ = leftShift_ = rightShift_ = false;
    for (int key : {kCtrl, kLeftShift, kRightShift}) {
        ShowLatch(key);
    }
}

int CVtKeyboardWnd::ModifierBits() const {
    return (ctrl_ ? kModCtrl : 0) | (leftShift_ || rightShift_ ? kModShift : 0) |
           (capsLock_ ? kModCapsLock : 0);
}

void CVtKeyboardWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Qt grabs the mouse for this window until the button is released.
    pressed_ = picture_->HitTest(event->position().toPoint());
    if (pressed_ != 0) {
        picture_->FillKey(pressed_, key_colors::kYellow);
    }
}

void CVtKeyboardWnd::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ == 0 || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const bool over = picture_->HitTest(event->position().toPoint()) == pressed_;
    picture_->FillKey(pressed_, over ? key_colors::kYellow : key_colors::kGrey);
}

// The key is sent on release wherever the pointer is then. The pressed key
// is cleared first, so a later press between keys sends nothing.
void CVtKeyboardWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int key = pressed_;
    pressed_ = 0;
    switch (key) {
        case 0:
            return;
        case kCtrl:
        case kLeftShift:
        case kCapsLock:
        case kRightShift:
            ToggleLatch(key);
            return;
        default:
            picture_->FillKey(key, key_colors::kGrey);
            SendKey(key);
    }
}

// What the VT key sends in the session's current modes goes straight to its
// transport: no key map, no 7-bit/8-bit conversion.
void CVtKeyboardWnd::SendKey(int vtKey) {
    const int bits = ModifierBits();
    ReleaseLatches();
    CVT420View* view = activeView_ ? activeView_() : nullptr;
    if (view == nullptr) {
        return;
    }
    CSession& session = view->Document().Session();
    CSessionKeyboard keyboard(session);
    const std::string bytes = VtKeySequence(vtKey, bits, keyboard.ReadKeyboardSettings().modes);
    if (!bytes.empty()) {
        keyboard.Send(bytes);
    }
    if (!view->hasFocus()) {
        FocusView(*view);
    }
}

// The session window becomes the active window again (a platform may have
// activated this one after all) and the view takes the focus in it.
void CVtKeyboardWnd::FocusView(CVT420View& view) {
    if (!view.isActiveWindow()) {
        view.activateWindow();
    }
    view.setFocus(Qt::OtherFocusReason);
}

// A key that reaches this window anyway goes, unchanged, to the session view,
// which takes the focus.
void CVtKeyboardWnd::keyPressEvent(QKeyEvent* event) {
    CVT420View* view = activeView_ ? activeView_() : nullptr;
    if (view == nullptr) {
        return;
    }
    FocusView(*view);
    QCoreApplication::postEvent(view, event->clone());
}
