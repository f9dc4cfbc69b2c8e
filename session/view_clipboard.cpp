// The clipboard: Copy puts the selected text there, Paste sends its text to
// the host as typed characters. On X11 a finished selection is also the
// primary selection, which the middle button pastes by the same path.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "session/vt420_doc.h"
#include "session/vt420_view.h"

void CVT420View::Copy() {
    if (!HasSelection()) {
        return;
    }
    QApplication::clipboard()->setText(SelectedText(), QClipboard::Clipboard);
}

// Platforms without a primary selection (the offscreen one) have nothing to offer.
void CVT420View::OfferPrimarySelection() {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection() && HasSelection()) {
        clipboard->setText(SelectedText(), QClipboard::Selection);
    }
}

bool CVT420View::ClipboardHasText() const {
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && data->hasText();
}

void CVT420View::Paste() {
    if (ClipboardHasText()) {
        SendText(QApplication::clipboard()->text(QClipboard::Clipboard));
    }
}

void CVT420View::PastePrimarySelection() {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection()) {
        SendText(clipboard->text(QClipboard::Selection));
    }
}

// Line ends stay as they are: CR LF in the text goes out as CR LF. The
// character sets are read under the screen lock, since the reader may be
// switching them.
void CVT420View::SendText(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    {
        const CVT420Terminal& terminal = doc_.Session().Terminal();
        auto guard = terminal.LockScreen();
        const CCharsetPrefs prefs = terminal.CharsetPrefs();
        for (const QChar c : text) {
            if (const auto byte = terminal.Charsets().EncodeChar(c.unicode(), prefs)) {
                bytes.push_back(static_cast<char>(*byte));
            }
        }
    }
    SendBytes(bytes);
}

// Everything the view sends leaves in one call through the session's transport.
void CVT420View::SendBytes(const std::string& bytes) {
    CTransport* transport = doc_.Session().Transport();
    if (transport != nullptr && !bytes.empty()) {
        transport->Send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}
