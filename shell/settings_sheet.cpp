#include "shell/settings_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/settings_page.h"

CFontChooser StandardFontChooser() {
    return {[](QWidget* parent, CSessionSettings& settings, FontMasterUse use, QString& face) {
                return RunFontMaster(parent, settings, use, face);
            },
            [](const QString& face) { return CheckFontCoverage(face); }};
}

CSettingsSheet::CSettingsSheet(const CSettingsSheetContext& context, bool sessionMode, QWidget* parent)
    : QDialog(parent), context_(context), sessionMode_(sessionMode), chosenPrintMode_(context.printMode) {
    setWindowTitle(kCaption);
    setObjectName("settingsSheet");

    tabs_ = new QTabWidget;
    tabs_->setObjectName("settingsPages");
    connect(tabs_, &QTabWidget::currentChanged, this, &CSettingsSheet::OnTabChanged);

    // OK and Cancel, no Apply: nothing reaches the session before OK.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addWidget(buttons);

    // Ctrl+Tab and Ctrl+Shift+Tab change pages from any control: a list box
    // would otherwise take the tab as a search character.
    const auto step = [this](int delta) {
        if (PageCount() > 0) {
            SelectPage((CurrentIndex() + delta + PageCount()) % PageCount());
        }
    };
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this, [step] { step(1); });
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}) {
        new QShortcut(keys, this, [step] { step(-1); });
    }
}

CSettingsSheet::~CSettingsSheet() = default;

// Every page's tab in sight, as far as the screen allows: with more tabs than
// fit, some would hide behind the tab bar's scroll arrows.
void CSettingsSheet::WidenToShowEveryTab() {
    const int tabsWidth = tabs_->tabBar()->sizeHint().width();
    const int shown = tabs_->tabBar()->width();
    if (tabsWidth <= shown) {
        return;
    }
    int wanted = width() + tabsWidth - shown + tabs_->tabBar()->fontMetrics().averageCharWidth() * 2;
    if (const QScreen* where = screen()) {
        wanted = std::min(wanted, where->availableGeometry().width());
    }
    if (wanted > width()) {
        resize(wanted, height());
    }
}

void CSettingsSheet::AddPage(std::unique_ptr<CSettingsPage> page) {
    // Return in a one-line field presses OK: the page's own buttons must not
    // take the default role when they have had the focus.
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }
    const QString title = page->Title();
    const bool first = tabs_->count() == 0;
    {
        // Adding the first tab makes it current; that is not the user leaving a page.
        const bool wasSwitching = std::exchange(switching_, true);
        tabs_->addTab(page.release(), title);  // the tab widget owns its pages
        switching_ = wasSwitching;
    }
    if (first) {
        EnterPage(0);
    }
}

void CSettingsSheet::AddPages(std::span<const SettingsPageKind> kinds,
                              const CSettingsPageFactories& factories) {
    for (const SettingsPageKind kind : kinds) {
        if (const SettingsPageFactory& make = factories[kind]) {
            AddPage(make(*this));
        }
    }
}

int CSettingsSheet::PageCount() const {
    return tabs_->count();
}

CSettingsPage* CSettingsSheet::Page(int index) const {
    return qobject_cast<CSettingsPage*>(tabs_->widget(index));
}

CSettingsPage* CSettingsSheet::CurrentPage() const {
    return Page(shownIndex_);
}

int CSettingsSheet::CurrentIndex() const {
    return shownIndex_;
}

bool CSettingsSheet::SelectPage(int index) {
    tabs_->setCurrentIndex(index);
    return shownIndex_ == index;
}

// The tab widget has already switched: when the page left refuses its values
// the sheet takes its tab back.
void CSettingsSheet::OnTabChanged(int index) {
    if (switching_ || index == shownIndex_) {
        return;
    }
    CSettingsPage* left = CurrentPage();
    if (left != nullptr && !left->Store()) {
        const bool wasSwitching = std::exchange(switching_, true);
        tabs_->setCurrentIndex(shownIndex_);
        switching_ = wasSwitching;
        left->FocusRefusedControl();
        return;
    }
    EnterPage(index);
}

// A page is filled the first time it is shown; entering it focuses its first control.
void CSettingsSheet::EnterPage(int index) {
    shownIndex_ = index;
    CSettingsPage* page = Page(index);
    if (page == nullptr) {
        return;
    }
    if (!page->IsFilled()) {
        page->Fill();
    }
    if (QWidget* first = page->FirstControl()) {
        first->setFocus(Qt::TabFocusReason);
    }
}

void CSettingsSheet::RefreshPages() {
    for (int i = 0; i < PageCount(); ++i) {
        if (CSettingsPage* page = Page(i); page != nullptr && page->IsFilled()) {
            page->Fill();
        }
    }
}

void CSettingsSheet::accept() {
    if (CSettingsPage* page = CurrentPage(); page != nullptr && !page->Store()) {
        page->FocusRefusedControl();
        return;
    }
    QDialog::accept();
}

void CSettingsSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        WidenToShowEveryTab();
    }
    if (CSettingsPage* page = CurrentPage()) {
        if (QWidget* first = page->FirstControl()) {
            first->setFocus(Qt::TabFocusReason);
        }
    }
}
