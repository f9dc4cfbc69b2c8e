/*
 * Builds the New Connection dialog: a type combo box above a panel area, with OK, Cancel and an
 * optional Terminal Settings button stacked beside them. The type last accepted is read back from
 * the profile section "Transport". Each type's panel is created the first time that type is chosen
 * and is afterward only hidden or shown. On OK the chosen panel writes its fields into the session
 * settings, or Local sets the host type directly, and only then is the choice stored in the
 * profile. The file also converts port numbers to and from a small table of port names.
 */
#include "shell/new_connection_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/connection_panels.h"
#include "transport/transport_factory.h"

namespace {

const char kSection[] = "Transport";
constexpr int kHighestPort = 65535;

// Names are compared exactly in both directions, so "telnet" in lower case is not a name and,
// because it contains letters, gives -1.
constexpr struct {
    const char* name;
    int port;
} kPortNames[] = {{"Telnet", 23}, {"Finger", 79}, {"Systat", 11}, {"Echo", 7}};

// The combo index is the choice number, so this order must match the kChoice* values: Telnet 0,
// Serial 1, Local 2, Modem 3, Telnet Proxy 4.
const QStringList kConnectionTypes{"Telnet", "Serial", "Local", "Modem", "Telnet Proxy"};

}  // namespace

int PortFromName(const std::string& text) {
    for (const auto& entry : kPortNames) {
        if (text == entry.name) {
            return entry.port;
        }
    }
    // Digits are accumulated left to right and the limit is checked after each step, so value
    // never goes past 655359 and cannot overflow. "65536" fails at its last digit, and the empty
    // text gives 0.
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
        if (value > kHighestPort) {
            return -1;
        }
    }
    return value;
}

std::string PortName(int port) {
    for (const auto& entry : kPortNames) {
        if (port == entry.port) {
            return entry.name;
        }
    }
    // For example, 8080 gives "8080", and PortFromName reads that back as 8080.
    return std::to_string(port);
}

CNewConnectionDlg::CNewConnectionDlg(CSessionSettings& settings, IPlatform& platform, QWidget* parent,
                                     TerminalSettingsAction terminalSettings)
    : QDialog(parent), settings_(settings), platform_(platform) {
    setWindowTitle("New Connection");

    type_ = new QComboBox;
    type_->setObjectName("connectionType");
    type_->addItems(kConnectionTypes);
    auto* typeLabel = new QLabel("Connection &Type:");
    typeLabel->setBuddy(type_);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(type_, 1);

    placeholder_ = new QWidget;
    placeholder_->setObjectName("panelArea");
    placeholderLayout_ = new QVBoxLayout(placeholder_);
    placeholderLayout_->setContentsMargins(0, 0, 0, 0);

    auto* left = new QVBoxLayout;
    left->addLayout(typeRow);
    left->addWidget(placeholder_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (terminalSettings) {
        // The sheet edits the settings before the panel writes its fields on OK.
        QPushButton* sheet = buttons->addButton("Terminal Settings...", QDialogButtonBox::ActionRole);
        sheet->setObjectName("terminalSettings");
        sheet->setAutoDefault(false);
        // The action is moved into the lambda, which keeps it for as long as the connection
        // exists. It runs with the dialog as the parent.
        connect(sheet, &QPushButton::clicked, this,
                [this, action = std::move(terminalSettings)] { action(this); });
    }

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buttons, 0, Qt::AlignTop);

    const int stored = platform_.Profile().GetInt(kSection, "Type", kChoiceTelnet);
    // A stored index outside 0 to count-1 falls back to Telnet.
    type_->setCurrentIndex(stored >= 0 && stored < type_->count() ? stored : kChoiceTelnet);
    // Called directly because the signal is connected only below, and because setCurrentIndex(0)
    // on a combo already at 0 emits no change anyway.
    ShowPanel(type_->currentIndex());
    connect(type_, &QComboBox::currentIndexChanged, this, &CNewConnectionDlg::ShowPanel);
}

CNewConnectionDlg::~CNewConnectionDlg() = default;

int CNewConnectionDlg::Choice() const {
    return type_->currentIndex();
}

QWidget* CNewConnectionDlg::CurrentPanel() const {
    const int choice = Choice();
    // Local's slot is never filled, so it gives null, and so does -1 when the combo has no current
    // item.
    return choice >= 0 && choice < static_cast<int>(panels_.size()) ? panels_[choice] : nullptr;
}

CConnectionPanel* CNewConnectionDlg::CreatePanel(int choice) {
    switch (choice) {
        case kChoiceTelnet:
            return new CTelnetPanel(platform_, placeholder_);
        case kChoiceSerial:
            return new CSerialPanel(platform_, placeholder_);
        case kChoiceModem:
            return new CModemPanel(platform_, placeholder_);
        case kChoiceTelnetProxy:
            return new CTelnetProxyPanel(platform_, placeholder_);
        default:
            return nullptr;  // Local has no panel
    }
}

void CNewConnectionDlg::ShowPanel(int choice) {
    // A panel is created only the first time its type is chosen. Later choices reuse it, along
    // with whatever the user typed into it.
    if (choice >= 0 && choice < static_cast<int>(panels_.size()) && panels_[choice] == nullptr) {
        panels_[choice] = CreatePanel(choice);
        if (panels_[choice] != nullptr) {
            placeholderLayout_->addWidget(panels_[choice]);
        }
    }
    for (size_t i = 0; i < panels_.size(); ++i) {
        if (panels_[i] != nullptr) {
            // Every created panel except the chosen one is hidden, so switching back to a type
            // shows its earlier entries again.
            panels_[i]->setVisible(static_cast<int>(i) == choice);
        }
    }
    // The area keeps the size of the largest panel shown so far, so that the
    // dialog does not shrink and jump while the user looks through the types.
    if (QWidget* panel = CurrentPanel()) {
        // expandedTo takes the larger value in each dimension: for example, panels of 300x200 and
        // then 250x260 leave a minimum of 300x260.
        placeholder_->setMinimumSize(placeholder_->minimumSize().expandedTo(panel->sizeHint()));
    }
}

void CNewConnectionDlg::accept() {
    const int choice = Choice();
    if (choice == kChoiceLocal) {
        settings_.SetInt(setting::HostType, kHostLocal);
    } else if (CConnectionPanel* panel = panels_.at(choice); panel == nullptr || !panel->Apply(settings_)) {
        return;  // the panel has said why; the dialog stays open
    }
    // Written only after a successful apply, so a refused or cancelled dialog leaves the stored
    // type unchanged.
    platform_.Profile().WriteInt(kSection, "Type", choice);
    QDialog::accept();
}

int RunNewConnectionDialog(CSessionSettings& settings, IPlatform& platform, QWidget* parent,
                           const TerminalSettingsAction& terminalSettings) {
    CNewConnectionDlg dialog(settings, platform, parent, terminalSettings);
    // On OK, accept has already filled the settings, so only the choice is returned.
    return dialog.exec() == QDialog::Accepted ? dialog.Choice() : -1;
}
