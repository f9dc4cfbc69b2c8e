// The General page: the session title, the general options, the login script
// and the template the whole sheet can be loaded from.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/session_schema.h"
#include "shell/login_script_dialog.h"
#include "shell/settings_controls.h"
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"

namespace {

// Shown by UseTemplate when LoadTemplate fails.
const char kCannotLoadTemplate[] = "Cannot load settings from template.";

struct CheckRow {
    const char* label;
    int setting;
};

// The options above the login script, in the page's order.
constexpr CheckRow kOptions[] = {
    {"Automatically close terminal window after disconnected", setting::AutoClose},
    {"Automatically exit Zorvane after all sessions closed", setting::AutoExit},
    {"Maximize terminal window while creating", setting::Maximize},
    {"Include selected spaces at end of lines while copying to clipboard", setting::CopySpace},
    {"Automatically copy to clipboard after text selected", setting::AutoCopy},
    {"Automatically change font size to fit in window", setting::FitFont},
    {"(DEBUG) Log control sequences while capturing into file", setting::CaptureDebug},
};

// Names the box after the schema key of its setting.
QCheckBox* MakeCheck(const char* label, int setting) {
    auto* box = new QCheckBox(label);
    box->setObjectName(kSessionSchema[setting].key);
    return box;
}

}  // namespace

CPageGeneral::CPageGeneral(CSettingsSheet& sheet) : CSettingsPage(sheet, "General") {
    title_ = new QLineEdit;
    title_->setObjectName("Title");
    auto* titleRow = new QFormLayout;
    titleRow->addRow("Session Title:", title_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    for (const CheckRow& row : kOptions) {
        QCheckBox* box = MakeCheck(row.label, row.setting);
        // checks_ collects every box with its setting so ExchangeSettings can fill and store them
        // in one loop; the login script and host script boxes join it below.
        checks_.emplace_back(box, row.setting);
        layout->addWidget(box);
    }

    loginScript_ = MakeCheck("Use login script", setting::LoginScript);
    checks_.emplace_back(loginScript_, setting::LoginScript);
    loginScriptButton_ = new QPushButton("Login Script ...");
    loginScriptButton_->setObjectName("loginScriptButton");
    auto* scriptRow = new QHBoxLayout;
    scriptRow->addWidget(loginScript_);
    scriptRow->addWidget(loginScriptButton_);
    scriptRow->addStretch(1);
    layout->addLayout(scriptRow);

    QCheckBox* hostScript = MakeCheck("Allow host to access protected script functions", setting::HostScript);
    checks_.emplace_back(hostScript, setting::HostScript);
    layout->addWidget(hostScript);

    // The template list is not part of the data exchange: it only offers a choice.
    templates_ = new QComboBox;
    templates_->setObjectName("templates");
    // The template folders are read once, when the page is built.
    for (const std::string& name : ListTemplates(sheet.TemplateFolders())) {
        templates_->addItem(ToQ(name));
    }
    // No entry is current, so the page opens with no template shown as chosen.
    templates_->setCurrentIndex(-1);
    auto* templateRow = new QFormLayout;
    templateRow->addRow("Use Template:", templates_);
    layout->addLayout(templateRow);
    layout->addStretch(1);

    connect(loginScript_, &QCheckBox::toggled, this, [this] { UpdateLoginScriptButton(); });
    connect(loginScriptButton_, &QPushButton::clicked, this, &CPageGeneral::EditLoginScript);
    // `activated` comes only from the user, never from code that sets the list.
    connect(templates_, &QComboBox::activated, this,
            [this](int index) { UseTemplate(templates_->itemText(index)); });
}

void CPageGeneral::UpdateLoginScriptButton() {
    loginScriptButton_->setEnabled(loginScript_->isChecked());
}

bool CPageGeneral::ExchangeSettings(bool save) {
    CSessionSettings& settings = Settings();
    if (!save) {
        ShowText(title_, settings, setting::Title);
        for (const auto& [box, index] : checks_) {
            ShowCheck(box, settings.GetInt(index));
        }
        // Called by hand as well, because toggled does not fire when a box already showed the
        // value being filled.
        UpdateLoginScriptButton();
        // The user id, password and script have no controls on the page. They are held here
        // between filling and storing, and only the login script dialog edits them.
        userId_ = settings.GetString(setting::UserID);
        password_ = settings.GetString(setting::Password);
        script_ = settings.GetString(setting::Script);
        return true;
    }
    StoreText(title_, settings, setting::Title);
    for (const auto& [box, index] : checks_) {
        settings.SetInt(index, ReadCheck(box, settings.GetInt(index)));
    }
    // Stored as held, whether or not the dialog was ever opened.
    settings.SetString(setting::UserID, userId_);
    settings.SetString(setting::Password, password_);
    settings.SetString(setting::Script, script_);
    return true;
}

void CPageGeneral::EditLoginScript() {
    // The dialog starts from the held values, and a rejected dialog leaves them as they were.
    CLoginScriptDlg dialog(userId_, password_, script_, this);
    if (dialog.exec() == QDialog::Accepted) {
        userId_ = dialog.UserId();
        password_ = dialog.Password();
        script_ = dialog.Script();
    }
}

bool CPageGeneral::UseTemplate(const QString& name) {
    // An empty name loads nothing.
    if (name.isEmpty()) {
        return false;
    }
    // The template is loaded into scratch objects, so a failed load leaves the sheet's settings
    // and keys unchanged.
    CSessionSettings loaded;
    KeyMap keys;
    if (!LoadTemplate(loaded, keys, FromQ(name), Platform(), Sheet().TemplateFolders())) {
        ShowMessage(kCannotLoadTemplate);
        return false;
    }
    // Everything is taken, the communication and window groups included.
    Settings().CopyFrom(loaded);
    // The template's key map replaces the sheet's key map as well.
    Keys() = keys;
    // Every page is refilled so that each one shows the copied values.
    Sheet().RefreshPages();
    return true;
}
