/*
 * Builds the two modal dialogs shown during an SSH login, and the blocking helpers that run them.
 * AskHostKey runs CHostKeyDlg and returns the decision stored by the button that closed it.
 * AskSshPassword runs CPasswordDlg and copies the text out only when the dialog is accepted, then
 * empties the field before the dialog is destroyed.
 */
#include "session/ssh_dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString HostKeyText(const SshHostKey& key) {
    // The standard port is left out of the text; host h on port 2222 reads as "h port 2222".
    const QString where = key.port == 22 ? QString::fromStdString(key.host)
                                         : QString::fromStdString(key.host) + QStringLiteral(" port ") +
                                               QString::number(key.port);
    return QStringLiteral(
               "The host key of %1 is not known.\n\n%2 key fingerprint:\n%3\n\n"
               "Connect only if this is the fingerprint of that host's key.")
        .arg(where, QString::fromStdString(key.type), QString::fromStdString(key.fingerprint));
}

}  // namespace

CHostKeyDlg::CHostKeyDlg(const SshHostKey& key, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Unknown Host Key");
    auto* text = new QLabel(HostKeyText(key));
    text->setObjectName("hostKeyText");
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox;
    const struct {
        const char* label;
        const char* name;
        HostKeyDecision decision;
    } kChoices[] = {
        {"Connect and remember", "remember", HostKeyDecision::ConnectAndRemember},
        {"Connect once", "once", HostKeyDecision::ConnectOnce},
        {"Cancel", "cancel", HostKeyDecision::Cancel},
    };
    for (const auto& choice : kChoices) {
        // Only Cancel takes the reject role; both connect choices are accepting buttons.
        QPushButton* button = buttons->addButton(choice.label, choice.decision == HostKeyDecision::Cancel
                                                                   ? QDialogButtonBox::RejectRole
                                                                   : QDialogButtonBox::AcceptRole);
        button->setObjectName(choice.name);
        // A copy of the decision is captured, so each button's lambda keeps its own value after
        // the loop.
        const HostKeyDecision decision = choice.decision;
        connect(button, &QPushButton::clicked, this, [this, decision] {
            // Escape or closing the window rejects without running this lambda, so decision_ keeps
            // its Cancel default.
            decision_ = decision;
            decision == HostKeyDecision::Cancel ? reject() : accept();
        });
        if (decision == HostKeyDecision::Cancel) {
            button->setDefault(true);  // Enter never trusts a key by accident
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

CPasswordDlg::CPasswordDlg(const std::string& user, const std::string& host, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("SSH Login");
    auto* text = new QLabel(QStringLiteral("Password of %1 on %2:")
                                .arg(QString::fromStdString(user), QString::fromStdString(host)));
    password_ = new QLineEdit;
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    text->setBuddy(password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(password_);
    layout->addWidget(buttons);
}

HostKeyDecision AskHostKey(const SshHostKey& key, QWidget* parent) {
    CHostKeyDlg dialog(key, parent);
    // The result of exec() is not needed: the decision recorded by the buttons is the answer.
    dialog.exec();
    return dialog.Decision();
}

std::optional<std::string> AskSshPassword(const std::string& user, const std::string& host, QWidget* parent) {
    CPasswordDlg dialog(user, host, parent);
    // Cancel, Escape or closing the window all give Rejected, and so no password rather than an
    // empty one.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    std::optional<std::string> password = dialog.PasswordEdit()->text().toStdString();
    // Emptying the field leaves the text only in the returned answer once it has been copied.
    dialog.PasswordEdit()->clear();
    return password;
}
