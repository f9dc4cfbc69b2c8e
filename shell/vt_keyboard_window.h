// The "VT Keyboard" window: a small tool window with a picture of the VT
// keyboard whose keys, clicked, send what a VT keyboard sends to the active
// session. Ctrl, both Shifts and Caps Lock latch. Clicks leave the keyboard
// focus in the session window; a key that reaches this window anyway is
// passed on to the active session view.
#pragma once

#include <QWidget>
#include <functional>

class CKeyboardPicture;
class CVT420View;

class CVtKeyboardWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "VT Keyboard";
    // VT key codes of the latching keys.
    static constexpr int kCtrl = 73;
    static constexpr int kLeftShift = 74;
    static constexpr int kCapsLock = 75;
    static constexpr int kRightShift = 76;

    // The active session view, or null when no session window is open.
    using ActiveView = std::function<CVT420View*()>;

    // A tool window owned by `owner` (its main window) and centred on it.
    CVtKeyboardWnd(QWidget* owner, ActiveView activeView);
    ~CVtKeyboardWnd() override;

    CKeyboardPicture& Picture() const { return *picture_; }
    bool Latched(int vtKey) const;
    // The key under the left button since it went down, or 0.
    int PressedKey() const { return pressed_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CentreOnOwner(QWidget* owner);
    void ShowLatch(int vtKey);
    void ToggleLatch(int vtKey);
    void ReleaseLatches();
    int ModifierBits() const;
    void SendKey(int vtKey);
    static void FocusView(CVT420View& view);

    ActiveView activeView_;
    CKeyboardPicture* picture_;
    int pressed_ = 0;
    bool ctrl_ = false;
    bool leftShift_ = false;
    bool capsLock_ = false;
    bool rightShift_ = false;
};
