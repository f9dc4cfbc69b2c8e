/*
 * Implements the session sub-window. It wraps one view and mirrors the document's title in its
 * caption. On close it asks the document to confirm a disconnect only when no other frame in the
 * same MDI area shows that document, and after an accepted close it reports the document and its
 * AutoExit setting.
 */
#include "shell/child_frame.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "session/vt420_doc.h"
#include "session/vt420_view.h"
#include "settings/session_schema.h"

// With WA_DeleteOnClose an accepted close deletes the frame; the first UpdateTitle sets the
// caption before any titleChanged arrives.
CChildFrame::CChildFrame(CVT420View* view, QWidget* parent) : QMdiSubWindow(parent), view_(view) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view_);
    connect(&view_->Document(), &CVT420Doc::titleChanged, this, &CChildFrame::UpdateTitle);
    UpdateTitle();
}

CChildFrame::~CChildFrame() = default;

CVT420Doc& CChildFrame::Document() const {
    return view_->Document();
}

int CChildFrame::SiblingCount() const {
    int count = 0;
    if (QMdiArea* area = mdiArea()) {
        for (QMdiSubWindow* window : area->subWindowList()) {
            auto* frame = qobject_cast<CChildFrame*>(window);
            // Only CChildFrame sub-windows of this frame's own area count; frames in other areas
            // are not seen.
            if (frame && frame != this && &frame->Document() == &Document()) {
                ++count;
            }
        }
    }
    return count;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    CVT420Doc& doc = Document();
    if (SiblingCount() == 0 && !doc.ConfirmDisconnect()) {
        event->ignore();
        return;
    }
    // Read before the base handler runs, so the signal carries the value as it stood before
    // closing.
    const bool autoExit = doc.Settings().GetInt(setting::AutoExit) != 0;
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) {
        emit sessionWindowClosed(&doc, autoExit);
    }
}

void CChildFrame::MarkDisconnected() {
    disconnected_ = true;
    UpdateTitle();
}

void CChildFrame::UpdateTitle() {
    setWindowTitle(Document().Title() + (disconnected_ ? " - Disconnected" : ""));
}
