/*
 * Implements the page base: the accessors forward to the sheet, and Fill and Store wrap the page's
 * own ExchangeSettings, Fill under a CFillGuard so that IsFilling is true while controls are set
 * from code. ReadInt and RefuseControl record a refused control, which the sheet focuses again
 * once it has taken the page's tab back.
 */
#include "shell/settings_page.h"

#include <QLineEdit>

#include "shell/settings_sheet.h"

namespace {

const char kCaption[] = "Zorvane";
const char kNotAnInteger[] = "Please enter an integer.";

// A whole decimal integer with an optional sign and blanks around it; nothing
// for any other text or a value beyond 32 bits.
std::optional<int> ParseInteger(const QString& text) {
    bool ok = false;
    // toInt fails on an empty text, a fraction or a value outside int, and base 10 refuses "0x10";
    // for example " -5 " gives -5.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

CSettingsPage::CSettingsPage(CSettingsSheet& sheet, const QString& title) : sheet_(sheet), title_(title) {}

CSettingsPage::~CSettingsPage() = default;

CSessionSettings& CSettingsPage::Settings() const {
    return sheet_.Settings();
}

KeyMap& CSettingsPage::Keys() const {
    return sheet_.Keys();
}

IPlatform& CSettingsPage::Platform() const {
    return sheet_.Platform();
}

void CSettingsPage::Fill() {
    CFillGuard guard(*this);
    // filled_ is set only after the exchange, so Store on a page never filled returns true without
    // reading any control.
    ExchangeSettings(false);
    filled_ = true;
}

bool CSettingsPage::Store() {
    return !filled_ || ExchangeSettings(true);
}

QWidget* CSettingsPage::FirstControl() const {
    // The walk ends at the page itself or at the first widget of the chain outside the page.
    for (QWidget* widget = nextInFocusChain(); widget != nullptr && widget != this;
         widget = widget->nextInFocusChain()) {
        if (!isAncestorOf(widget)) {
            break;
        }
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isVisibleTo(this)) {
            return widget;
        }
    }
    return nullptr;
}

std::optional<int> CSettingsPage::ReadInt(QLineEdit* edit, int low, int high) {
    const std::optional<int> value = ParseInteger(edit->text());
    if (value && *value >= low && *value <= high) {
        return value;
    }
    if (!value) {
        ShowMessage(kNotAnInteger);
    } else {
        // For example, with low 4 and high 36, "40" is a valid integer and gets this range
        // message, while "abc" gets the plain one.
        ShowMessage(QString("Please enter an integer between %1 and %2.").arg(low).arg(high).toStdString());
    }
    RefuseControl(edit);
    return std::nullopt;
}

void CSettingsPage::RefuseControl(QWidget* control) {
    refused_ = control;
    FocusRefusedControl();
}

void CSettingsPage::FocusRefusedControl() {
    if (refused_ == nullptr) {
        return;
    }
    refused_->setFocus(Qt::OtherFocusReason);
    // Only a line edit also has its text selected.
    if (auto* edit = qobject_cast<QLineEdit*>(refused_.data())) {
        edit->selectAll();
    }
}

int CSettingsPage::ShowMessage(const std::string& text, unsigned style) {
    return Platform().MessageBox(text, kCaption, style);
}
