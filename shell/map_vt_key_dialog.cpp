/*
 * Builds a fixed-size dialog with the VT keyboard picture on top and, below it, a read-only field
 * for the selected key's name and the OK and Cancel buttons. A left click inside the picture's
 * rectangle is moved into picture coordinates and hit-tested, and a nonzero key becomes the
 * selection with its name shown. OK checks the selection: with no key, or with a key IsVtKeyTarget
 * rejects, it warns and the dialog stays open, so an accepted dialog always holds a key that
 * IsVtKeyTarget approves.
 */
#include "shell/map_vt_key_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "keyboard/key_tables.h"
#include "platform/platform.h"
#include "shell/keyboard_picture.h"
#include "shell/settings_controls.h"

namespace {

constexpr const char* kMessageCaption = "Zorvane";
// The controls below the picture, which ends at y 168.
constexpr int kRowTop = 180;
// The picture starts at kPictureLeft (20), so this leaves a 20-pixel margin on each side of it.
constexpr int kDialogWidth = CMapVtKeyDlg::kPictureLeft + kVtPictureWidth + 20;
// Room for the 26-pixel-high button row that starts at kRowTop, plus a bottom margin: 180 + 40
// gives 220.
constexpr int kDialogHeight = kRowTop + 40;

}  // namespace

CMapVtKeyDlg::CMapVtKeyDlg(IPlatform& platform, QWidget* parent)
    : QDialog(parent),
      platform_(platform),
      picture_(new CKeyboardPicture(CKeyboardPicture::Kind::Vt, this)),
      selectedName_(new QLineEdit(this)) {
    setWindowTitle(kCaption);
    setFixedSize(kDialogWidth, kDialogHeight);
    auto* prompt = new QLabel("Select one VT key:", this);
    prompt->move(kPictureLeft, 14);
    picture_->move(kPictureLeft, kPictureTop);

    auto* nameLabel = new QLabel("Selected Key:", this);
    nameLabel->move(kPictureLeft, kRowTop + 4);
    selectedName_->setObjectName("selectedKey");
    selectedName_->setReadOnly(true);
    selectedName_->setGeometry(kPictureLeft + 100, kRowTop, 140, 24);

    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    // Both 85-pixel buttons sit against the right edge: Cancel spans width-105 to width-20 and OK
    // width-200 to width-115, which leaves a 10-pixel gap between them.
    ok->setGeometry(kDialogWidth - 200, kRowTop, 85, 26);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(kDialogWidth - 105, kRowTop, 85, 26);
    connect(ok, &QPushButton::clicked, this, &CMapVtKeyDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CMapVtKeyDlg::reject);
}

// A left click on a key selects it; a click elsewhere keeps the selection.
void CMapVtKeyDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The rectangle is half-open at its right and bottom, so a press on the prompt, on the name
    // row or on the buttons goes to the base handler.
    const bool inPicture = at.x() >= kPictureLeft && at.x() < kPictureLeft + kVtPictureWidth &&
                           at.y() >= kPictureTop && at.y() < kPictureTop + kVtPictureHeight;
    if (event->button() != Qt::LeftButton || !inPicture) {
        QDialog::mousePressEvent(event);
        return;
    }
    // HitTest takes coordinates relative to the picture's top-left corner. A result of 0 means
    // there is no key under the click, and then the earlier selection and its shown name both
    // stay.
    const int key = picture_->HitTest(at - QPoint(kPictureLeft, kPictureTop));
    if (key != 0) {
        selected_ = key;
        selectedName_->setText(ToQ(std::string(VtKeyName(key))));
    }
}

void CMapVtKeyDlg::accept() {
    // selected_ starts at 0 and only a key hit replaces it, so 0 here means no key was ever
    // clicked.
    if (selected_ == 0) {
        platform_.MessageBox(kNoKeyMessage, kMessageCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!IsVtKeyTarget(selected_)) {
        platform_.MessageBox(kNotTargetMessage, kMessageCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    QDialog::accept();
}
