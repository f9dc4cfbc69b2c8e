// The dialogs of an SSH connection: an unknown host key, and the password.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "transport/ssh_transport.h"

class QLineEdit;

// Shows the host, the key type and its SHA256 fingerprint, with "Connect and
// remember", "Connect once" and "Cancel".
class CHostKeyDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHostKeyDlg(const SshHostKey& key, QWidget* parent = nullptr);
    HostKeyDecision Decision() const { return decision_; }

private:
    HostKeyDecision decision_ = HostKeyDecision::Cancel;
};

// A masked password field; the text lives only in the field and the answer.
class CPasswordDlg : public QDialog {
    Q_OBJECT
public:
    CPasswordDlg(const std::string& user, const std::string& host, QWidget* parent = nullptr);
    QLineEdit* PasswordEdit() const { return password_; }

private:
    QLineEdit* password_;
};

HostKeyDecision AskHostKey(const SshHostKey& key, QWidget* parent);
// None when the user cancelled.
std::optional<std::string> AskSshPassword(const std::string& user, const std::string& host, QWidget* parent);
