/*
 * Implements the Login Script dialog and the Edit Login Script dialog it opens. CLoginScriptDlg
 * shows the user id and password in line edits and keeps its own copy of the script. "Edit Script
 * ..." hands that copy to a modal CEditLoginScriptDlg and replaces it only when that dialog is
 * accepted. Both dialogs read back in the same way: an untouched field returns the exact bytes it
 * was given, and only edited text goes through the QString conversion.
 */
#include "shell/login_script_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/settings_controls.h"

namespace {

const char kIntroduction[] =
    "For most of host operating systems, our preset script should be able to login successfully. "
    "Anyway, if it fails, you may need to change the script.";

// A line edit's text as bytes; the stored bytes when the text is unchanged.
std::string EditedText(const QLineEdit* edit, const std::string& original) {
    // Comparing the shown text with the converted original returns the stored bytes themselves
    // whenever the field was left alone, so they never pass through FromQ.
    return edit->text() == ToQ(original) ? original : FromQ(edit->text());
}

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

CEditLoginScriptDlg::CEditLoginScriptDlg(const std::string& script, QWidget* parent)
    : QDialog(parent), original_(script), editor_(new QPlainTextEdit) {
    setWindowTitle("Edit Login Script");
    editor_->setObjectName("script");
    editor_->setPlainText(ToQ(script));
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor_, 1);
    layout->addWidget(OkCancel(this));
    resize(480, 320);
}

std::string CEditLoginScriptDlg::Script() const {
    const QString text = editor_->toPlainText();
    // The editor hands back lines joined by LF, so the original's CR LF pairs are turned into LF
    // before comparing; for example, "a\r\nb" left unchanged compares equal to "a\nb" and is
    // returned as stored.
    if (text == ToQ(original_).replace("\r\n", "\n")) {
        return original_;
    }
    // The copy is needed because text is const; every LF of the edited text becomes CR LF.
    return FromQ(QString(text).replace("\n", "\r\n"));
}

CLoginScriptDlg::CLoginScriptDlg(const std::string& userId, const std::string& password,
                                 const std::string& script, QWidget* parent)
    : QDialog(parent),
      userId_(userId),
      password_(password),
      script_(script),
      userIdEdit_(new QLineEdit(ToQ(userId))),
      passwordEdit_(new QLineEdit(ToQ(password))) {
    setWindowTitle("Login Script");
    userIdEdit_->setObjectName("UserID");
    passwordEdit_->setObjectName("Password");
    passwordEdit_->setEchoMode(QLineEdit::Password);

    auto* introduction = new QLabel(kIntroduction);
    introduction->setWordWrap(true);
    auto* fields = new QFormLayout;
    fields->addRow("User ID:", userIdEdit_);
    fields->addRow("Password:", passwordEdit_);
    auto* edit = new QPushButton("Edit Script ...");
    edit->setObjectName("editScript");
    // Not auto-default, so Enter in the user id or password field does not press this button.
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, &CLoginScriptDlg::EditScript);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(introduction);
    layout->addLayout(fields);
    layout->addWidget(edit, 0, Qt::AlignLeft);
    layout->addWidget(OkCancel(this));
}

std::string CLoginScriptDlg::UserId() const {
    return EditedText(userIdEdit_, userId_);
}

std::string CLoginScriptDlg::Password() const {
    return EditedText(passwordEdit_, password_);
}

void CLoginScriptDlg::EditScript() {
    // Starts from the dialog's current copy, so a second edit begins with the text the first one
    // accepted; Cancel leaves script_ as it was.
    CEditLoginScriptDlg dialog(script_, this);
    if (dialog.exec() == QDialog::Accepted) {
        script_ = dialog.Script();
    }
}
