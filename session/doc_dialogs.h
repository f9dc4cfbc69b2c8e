// The dialogs of the session document: the capture and script file choices
// and Save Settings As Template.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class IPlatform;
class QLineEdit;
class QListWidget;

// "Capture Text to File": a file to create (no overwrite question); empty when cancelled.
QString AskCaptureFile(QWidget* parent);
// The Run Script file choice: an existing script file; empty when cancelled.
QString AskScriptFile(QWidget* parent);

class CSaveTemplateDlg : public QDialog {
    Q_OBJECT
public:
    // Saves the settings as the named template; false when it could not.
    using SaveFunction = std::function<bool(const std::string& name)>;

    CSaveTemplateDlg(IPlatform& platform, std::vector<std::string> templates, SaveFunction save,
                     QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return name_; }
    QListWidget* TemplateList() const { return list_; }

    // OK: a name is required and the save must succeed; otherwise the dialog stays.
    void accept() override;

private:
    IPlatform& platform_;
    SaveFunction save_;
    QLineEdit* name_;
    QListWidget* list_;
};
