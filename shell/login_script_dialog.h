// The Login Script dialog of the General page (user id, password and the
// script text) and its Edit Login Script dialog.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPlainTextEdit;

// One multi-line edit box with the script text.
class CEditLoginScriptDlg : public QDialog {
    Q_OBJECT
public:
    explicit CEditLoginScriptDlg(const std::string& script, QWidget* parent = nullptr);
    // The text as edited: the original bytes when the user changed nothing,
    // otherwise the lines joined by CR LF, as scripts are stored.
    std::string Script() const;
    QPlainTextEdit* Editor() const { return editor_; }

private:
    std::string original_;
    QPlainTextEdit* editor_;
};

class CLoginScriptDlg : public QDialog {
    Q_OBJECT
public:
    CLoginScriptDlg(const std::string& userId, const std::string& password, const std::string& script,
                    QWidget* parent = nullptr);

    std::string UserId() const;
    std::string Password() const;
    const std::string& Script() const { return script_; }

    // "Edit Script ...": on OK the dialog's copy of the script takes the text.
    void EditScript();

private:
    std::string userId_;
    std::string password_;
    std::string script_;
    QLineEdit* userIdEdit_;
    QLineEdit* passwordEdit_;
};
