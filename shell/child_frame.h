// The frame of one session window inside the main window: it holds one view
// of a session, asks before the session's last window closes a live
// connection, and lets every key press reach the view instead of menu
// shortcuts.
#pragma once

#include <QMdiSubWindow>

class CVT420Doc;
class CVT420View;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes `view` as the frame's widget.
    explicit CChildFrame(CVT420View* view, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CVT420View* View() const { return view_; }
    CVT420Doc& Document() const;

    // The other session windows on the same document.
    int SiblingCount() const;

    // The connection ended and the window stays: its caption ends with
    // " - Disconnected" from now on.
    void MarkDisconnected();

signals:
    // The window closed; `autoExit` is the session's AutoExit setting read
    // before it closed.
    void sessionWindowClosed(CVT420Doc* doc, bool autoExit);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateTitle();

    CVT420View* view_;
    bool disconnected_ = false;
};
