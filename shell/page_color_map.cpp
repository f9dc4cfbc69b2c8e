/*
 * The page lets the user pick which attributes to tell apart, lists every combination those ticks
 * produce, and maps the selected row to a foreground and a background palette colour. A tick in an
 * attribute box rebuilds the list from BuildMapping with the current Mask. Selecting a row loads
 * its colours into the Mapped-to box and the two disabled sliders, which only mark the chosen
 * cells. A click on a strip cell or on Mapped-to goes through SetMapping, which writes into the
 * sheet's settings at once and repaints the list, whose delegate reads those same settings to draw
 * each sample.
 */
#include "shell/page_color_map.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "settings/session_settings.h"
#include "shell/color_map_rows.h"
#include "shell/palette_strip.h"

namespace {

// Shown by SetMapping whenever there is not exactly one selected row.
const char kSelectFirst[] = "Please select an attribute in attributes list.";

// Column 0 of each row keeps the row's combination bits under this role, and both the delegate and
// SelectedCombination read them back from there.
constexpr int kCombinationRole = Qt::UserRole;
// Top of the slider range, so each slider step is one palette cell.
constexpr int kLastColor = 15;

// The attribute boxes in the order shown, with the bit each stands for.
struct AttributeBox {
    const char* text;
    const char* name;
    int bit;
};
// The order matters: attributes_[i] is built from kBoxes[i], and Mask and ExchangeSettings pair
// boxes and bits by that same index.
constexpr AttributeBox kBoxes[] = {
    {"&Bold", "bold", kAttrBold},
    {"&Underline", "underline", kAttrUnderline},
    {"&Inverse", "inverse", kAttrReverse},
    {"B&link", "blink", kAttrBlink},
};

// Draws the rows as the page wants them: white on blue when selected, black
// on white otherwise, and the mapped colours as a " Sample " after the first column.
class CRowDelegate : public QStyledItemDelegate {
public:
    CRowDelegate(const CSessionSettings& settings, QObject* parent)
        : QStyledItemDelegate(parent), settings_(settings) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        painter->fillRect(option.rect, selected ? QColor(0, 0, 255) : QColor(Qt::white));
        // Both columns take the combination from column 0, because only that item has the role
        // set.
        const int combination = index.siblingAtColumn(0).data(kCombinationRole).toInt();
        // Column 0 draws the row text; any other column draws the sample only for a mapped
        // combination and otherwise shows just the background fill.
        if (index.column() == 0) {
            painter->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
            painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        } else if (settings_.IsAttributeMapped(combination) != 0) {
            DrawSample(painter, option, settings_.GetAttributeColors(static_cast<uint16_t>(combination)));
        }
        painter->restore();
    }

private:
    void DrawSample(QPainter* painter, const QStyleOptionViewItem& option,
                    const AttributeColors& colors) const {
        const QString sample(" Sample ");
        QRect area = option.rect;
        // Only the width changes: the sample box starts at the cell's left edge and is as wide as
        // the sample text in the row's font.
        area.setWidth(option.fontMetrics.horizontalAdvance(sample));
        // The colour indices of the mapping are looked up in the settings' palette each time a row
        // is painted.
        painter->fillRect(area, PaletteQColor(settings_.GetPaletteColor(colors.background)));
        painter->setPen(PaletteQColor(settings_.GetPaletteColor(colors.foreground)));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, sample);
    }

    const CSessionSettings& settings_;
};

// A palette strip with the disabled slider under it that marks the chosen colour.
QGroupBox* ColorChooser(const char* title, CPaletteStrip* strip, QSlider* slider) {
    // The slider is only a marker. It is disabled so it cannot be dragged, and only
    // ShowSelectedRow, SetMapping and ExchangeSettings move it.
    slider->setRange(0, kLastColor);
    slider->setEnabled(false);
    auto* layout = new QVBoxLayout;
    layout->addWidget(strip);
    layout->addWidget(slider);
    auto* group = new QGroupBox(title);
    group->setLayout(layout);
    return group;
}

}  // namespace

CPageColorMap::CPageColorMap(CSettingsSheet& sheet)
    : CSettingsPage(sheet, "Color Map"), settings_(Settings()) {
    auto* boxes = new QHBoxLayout;
    // attributes_ holds four pointers and kBoxes has four entries, and the loop indexes both.
    for (size_t i = 0; i < attributes_.size(); ++i) {
        attributes_[i] = new QCheckBox(kBoxes[i].text);
        attributes_[i]->setObjectName(kBoxes[i].name);
        boxes->addWidget(attributes_[i]);
        // clicked: the user's ticks only, never the page's own setChecked.
        connect(attributes_[i], &QCheckBox::clicked, this, [this] {
            if (!IsFilling()) {
                // The rebuild drops the selection without a signal, so the sliders keep the last
                // row's values until another row is selected.
                BuildList();
            }
        });
    }
    auto* attributeGroup = new QGroupBox("Attributes to be Mapped:");
    attributeGroup->setLayout(boxes);

    list_ = new QTreeWidget;
    list_->setObjectName("attributes");
    list_->setColumnCount(2);
    list_->setHeaderLabels({"Attribute", "Sample"});
    list_->setColumnWidth(0, 175);
    list_->setColumnWidth(1, 50);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate holds a reference to settings_, so it sees every change SetMapping makes; list_
    // is its parent and owns it.
    list_->setItemDelegate(new CRowDelegate(settings_, list_));
    auto* listLabel = new QLabel("&Select an Attribute:");
    listLabel->setBuddy(list_);

    mappedTo_ = new QCheckBox("&Mapped to:");
    mappedTo_->setObjectName("mappedTo");
    foreStrip_ = new CPaletteStrip(settings_);
    foreStrip_->setObjectName("foreStrip");
    backStrip_ = new CPaletteStrip(settings_);
    backStrip_->setObjectName("backStrip");
    foreSlider_ = new QSlider(Qt::Horizontal);
    foreSlider_->setObjectName("foreSlider");
    backSlider_ = new QSlider(Qt::Horizontal);
    backSlider_->setObjectName("backSlider");
    auto* clear = new QPushButton("&Clear");
    clear->setObjectName("clear");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(attributeGroup);
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);
    layout->addWidget(mappedTo_);
    layout->addWidget(ColorChooser("Foreground Color:", foreStrip_, foreSlider_));
    layout->addWidget(ColorChooser("Background Color:", backStrip_, backSlider_));
    layout->addWidget(clear, 0, Qt::AlignRight);

    // The selection after a click or a key: the sliders show the row reached.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CPageColorMap::ShowSelectedRow);
    connect(mappedTo_, &QCheckBox::clicked, this, &CPageColorMap::MappedToClicked);
    // A foreground cell keeps the background the other slider marks, and the reverse for a
    // background cell. For example, foreground cell 3 with the back slider at 0 maps the row to
    // (3, 0).
    connect(foreStrip_, &CPaletteStrip::cellClicked, this,
            [this](int cell) { SetMapping(cell, backSlider_->value()); });
    connect(backStrip_, &CPaletteStrip::cellClicked, this,
            [this](int cell) { SetMapping(foreSlider_->value(), cell); });
    connect(clear, &QPushButton::clicked, this, &CPageColorMap::Clear);
}

bool CPageColorMap::ExchangeSettings(bool save) {
    if (save) {
        // Saving does nothing because every change is already in settings_.
        return true;
    }
    // The ticks come from InitialMask over the stored settings, not from anything the page showed
    // before.
    const int mask = InitialMask(settings_);
    for (size_t i = 0; i < attributes_.size(); ++i) {
        attributes_[i]->setChecked((mask & kBoxes[i].bit) != 0);
    }
    // The rebuilt list has no selection, so Mapped-to and both sliders start cleared.
    mappedTo_->setChecked(false);
    foreSlider_->setValue(0);
    backSlider_->setValue(0);
    BuildList();
    // The strips are repainted so they show the palette as it is now.
    foreStrip_->update();
    backStrip_->update();
    return true;
}

int CPageColorMap::Mask() const {
    int mask = 0;
    for (size_t i = 0; i < attributes_.size(); ++i) {
        mask |= attributes_[i]->isChecked() ? kBoxes[i].bit : 0;
    }
    return mask;
}

int CPageColorMap::SelectedCombination() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // Any count other than one, including no selection at all, gives -1.
    return selected.size() == 1 ? selected.front()->data(0, kCombinationRole).toInt() : -1;
}

void CPageColorMap::BuildList() {
    // Signals are blocked so that clearing the rows does not reach ShowSelectedRow through
    // itemSelectionChanged.
    const QSignalBlocker quiet(list_);
    list_->clear();
    // One row for each combination that BuildMapping returns for the current ticks.
    for (const int combination : BuildMapping(settings_, Mask())) {
        auto* row = new QTreeWidgetItem(list_, {QString::fromStdString(RowText(combination))});
        row->setData(0, kCombinationRole, combination);
    }
}

void CPageColorMap::ShowSelectedRow() {
    const int combination = SelectedCombination();
    // Selection changes made while the page is filling are ignored.
    if (combination < 0 || IsFilling()) {
        return;
    }
    const bool mapped = settings_.IsAttributeMapped(combination) != 0;
    const AttributeColors colors = settings_.GetAttributeColors(static_cast<uint16_t>(combination));
    mappedTo_->setChecked(mapped);
    // An unmapped row shows both sliders at 0.
    foreSlider_->setValue(mapped ? colors.foreground : 0);
    backSlider_->setValue(mapped ? colors.background : 0);
}

bool CPageColorMap::SetMapping(int foreground, int background) {
    const int combination = SelectedCombination();
    if (combination < 0) {
        ShowMessage(kSelectFirst);
        return false;
    }
    // A foreground of -1 means unmapped, so the box is unticked. The sliders then get -1, which
    // QSlider clamps to its minimum of 0.
    mappedTo_->setChecked(foreground != -1);
    foreSlider_->setValue(foreground);
    backSlider_->setValue(background);
    // The mask goes along with the combination. The settings change here, and the viewport repaint
    // redraws the samples.
    SetRowMapping(settings_, Mask(), combination, foreground, background);
    // Only the viewport is repainted, because the row texts do not change.
    list_->viewport()->update();
    return true;
}

void CPageColorMap::MappedToClicked(bool checked) {
    // A tick maps the row to the colours the sliders mark, which are 0 and 0 if nothing was chosen
    // yet; removing the tick unmaps the row.
    const bool done = checked ? SetMapping(foreSlider_->value(), backSlider_->value()) : SetMapping(-1, -1);
    if (!done) {
        mappedTo_->setChecked(!checked);  // the tick the user gave is taken back
    }
}

void CPageColorMap::Clear() {
    for (QCheckBox* box : attributes_) {
        // setChecked does not emit clicked, so BuildList is called by hand. Stored mappings are
        // not touched here.
        box->setChecked(false);
    }
    BuildList();
    mappedTo_->setChecked(false);
}
