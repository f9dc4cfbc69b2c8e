/*
 * Asks the user for the files and template names the session document needs. The two free
 * functions each run a modal QFileDialog and return the first chosen path, or an empty string when
 * the dialog is cancelled. CSaveTemplateDlg lists the existing template names and copies a clicked
 * name into its edit box. On OK it hands the name to the save callback its caller supplied, and it
 * closes only when that callback returns true; it reports any problem through the platform's
 * message box.
 */
#include "session/doc_dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/platform.h"
#include "transport/transport.h"

QString AskCaptureFile(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Capture Text to File"), QString(),
                       QStringLiteral("Text Files (*.txt);;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // When the typed name has no suffix, Qt appends this one, so "log" comes back as "log.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // No overwrite question is shown, so an existing file is returned just like a new one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The list is checked before first(), so an accepted dialog with no selection still yields an
    // empty string.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

QString AskScriptFile(QWidget* parent) {
    QFileDialog dialog(parent, QString(), QString(),
                       QStringLiteral("ZorvaneScript Files (*.zvs);;All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile makes the dialog accept only a file that is already on disk.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("zvs"));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

CSaveTemplateDlg::CSaveTemplateDlg(IPlatform& platform, std::vector<std::string> templates, SaveFunction save,
                                   QWidget* parent)
    : QDialog(parent), platform_(platform), save_(std::move(save)) {
    setWindowTitle(QStringLiteral("Save Settings As Template"));
    auto* layout = new QVBoxLayout(this);
    auto* nameLabel = new QLabel(QStringLiteral("Template Name:"), this);
    name_ = new QLineEdit(this);
    nameLabel->setBuddy(name_);
    auto* listLabel = new QLabel(QStringLiteral("Available Templates:"), this);
    list_ = new QListWidget(this);
    listLabel->setBuddy(list_);
    for (const std::string& name : templates) {
        list_->addItem(QString::fromStdString(name));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(nameLabel);
    layout->addWidget(name_);
    layout->addWidget(listLabel);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSaveTemplateDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSaveTemplateDlg::reject);
    // Clicking a listed template fills the name box, and the user may still edit the name
    // afterwards.
    connect(list_, &QListWidget::currentTextChanged, name_, &QLineEdit::setText);
    name_->setFocus();
}

void CSaveTemplateDlg::accept() {
    // The name is read from the edit box, never from the list, so typed and picked names take the
    // same path. The text is not trimmed, so a name of only spaces passes the empty check.
    const std::string name = name_->text().toStdString();
    if (name.empty()) {
        platform_.MessageBox("Please select or type a template name.", CTransport::kAppCaption,
                             MB_OK | MB_ICONWARNING);
        return;
    }
    // On failure the dialog stays open with the name as typed, so the user can correct it and try
    // again.
    if (!save_(name)) {
        platform_.MessageBox("Cannot save to this template. Check template name.", CTransport::kAppCaption,
                             MB_OK | MB_ICONWARNING);
        return;
    }
    QDialog::accept();
}
