// The International page: the host's primary and secondary character sets and
// the national replacement set.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/session_schema.h"
#include "shell/settings_controls.h"
#include "shell/settings_pages.h"
#include "shell/settings_sheet.h"

namespace {

struct CharacterSetEntry {
    const char* name;
    int id;
};

// Both lists, in order, with the character set ids of the engine. The last
// entry repeats id 4 and is never chosen when a list is filled.
constexpr CharacterSetEntry kCharacterSets[] = {
    {"DEC Supplement Set", 1},       {"ISO 8859-1; ISO Latin 1; CP819", 4},
    {"ISO 8859-2; ISO Latin 2", 5},  {"ISO 8859-3; ISO Latin 3", 6},
    {"ISO 8859-4; ISO Latin 4", 7},  {"ISO 8859-5; ISO Cyrillic", 8},
    {"ISO 8859-6; ISO Arabic", 15},  {"ISO 8859-7; ISO Greek; ELOT_928", 9},
    {"ISO 8859-8; ISO Hebrew", 13},  {"ISO 8859-9; ISO Latin 5", 14},
    {"IBM PC; DOS; CP437", 10},      {"IBM866; CP866 (Cyrillic)", 11},
    {"KOI8-r (Russian); CP878", 12}, {"...Or, if you use native-coded font", 4},
};
// Only entries 0 to 12 are searched when a list is filled, so id 4 always shows as the Latin 1
// entry and never as the last one.
constexpr int kFilledEntries = 13;
// Entry indices the defaults button uses: DEC Supplement for the primary list and Latin 1 for the
// secondary list.
constexpr int kDecSupplementEntry = 0;
constexpr int kLatin1Entry = 1;

const char* const kNationalSets[] = {
    "United States (ASCII)", "United Kingdom", "Finnish", "French",  "French Canadian", "German", "Italian",
    "Norwegian/Danish",      "Portuguese",     "Spanish", "Swedish", "Swiss",
};
// Twelve sets; a stored NRC value is the set's index in this list.
constexpr int kNationalSetCount = static_cast<int>(std::size(kNationalSets));

// Ids by entry index for all 14 entries, so choosing the last entry also stores id 4.
std::vector<int> CharacterSetIds() {
    std::vector<int> ids;
    for (const CharacterSetEntry& entry : kCharacterSets) {
        ids.push_back(entry.id);
    }
    return ids;
}

// The first of the first 13 entries with `id`; -1 when none has it.
int EntryForSet(int id) {
    for (int i = 0; i < kFilledEntries; ++i) {
        // For example, id 15 gives entry 6 and id 4 gives entry 1.
        if (kCharacterSets[i].id == id) {
            return i;
        }
    }
    return -1;
}

// Values 0 to 11 are their own entries, and any other value gives -1.
int EntryForNrc(int nrc) {
    return nrc >= 0 && nrc < kNationalSetCount ? nrc : -1;
}

QComboBox* MakeList(const char* name) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    return list;
}

}  // namespace

CPageIntl::CPageIntl(CSettingsSheet& sheet) : CSettingsPage(sheet, "International") {
    primary_ = MakeList("PrimarySet");
    secondary_ = MakeList("SecondarySet");
    for (const CharacterSetEntry& entry : kCharacterSets) {
        primary_->addItem(entry.name);
        secondary_->addItem(entry.name);
    }
    nrc_ = MakeList("NRC");
    for (const char* name : kNationalSets) {
        nrc_->addItem(name);
    }
    usingNrc_ = new QCheckBox("Using NRC");
    usingNrc_->setObjectName("usingNrc");
    auto* defaults = new QPushButton("Default Character Sets");
    defaults->setObjectName("defaultCharacterSets");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("1. Select a Primary Character Set used by your host OS or applications:"));
    layout->addWidget(primary_);
    layout->addWidget(new QLabel("2. Sometime your host also uses a Secondary Character Set. Select one:"));
    layout->addWidget(secondary_);
    layout->addWidget(new QLabel("3. If the host uses NRC (National Replacement Charset), select one:"));
    layout->addWidget(usingNrc_);
    layout->addWidget(nrc_);
    layout->addWidget(defaults, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // The NRC list can be used only while "Using NRC" is ticked.
    connect(usingNrc_, &QCheckBox::toggled, nrc_, &QWidget::setEnabled);
    connect(defaults, &QPushButton::clicked, this, &CPageIntl::UseDefaultCharacterSets);
}

bool CPageIntl::ExchangeSettings(bool save) {
    CSessionSettings& settings = Settings();
    // Read before both branches: filling shows them, and storing passes them on with the entries
    // they showed.
    const int primary = settings.GetInt(setting::PrimarySet);
    const int secondary = settings.GetInt(setting::SecondarySet);
    const int nrc = settings.GetInt(setting::NRC);
    if (!save) {
        ShowListIndex(primary_, EntryForSet(primary));
        ShowListIndex(secondary_, EntryForSet(secondary));
        // A stored NRC of 0 leaves the box unticked and the list disabled.
        usingNrc_->setChecked(nrc != 0);
        nrc_->setEnabled(nrc != 0);
        ShowListIndex(nrc_, EntryForNrc(nrc));
        return true;
    }
    const std::vector<int> ids = CharacterSetIds();
    // ReadListChoice gets the entry shown at fill, the stored id and the ids by entry.
    settings.SetInt(setting::PrimarySet, ReadListChoice(primary_, EntryForSet(primary), primary, ids));
    settings.SetInt(setting::SecondarySet,
                    ReadListChoice(secondary_, EntryForSet(secondary), secondary, ids));
    if (!usingNrc_->isChecked()) {
        // Without the tick, 0 is stored whatever the list shows.
        settings.SetInt(setting::NRC, 0);
    } else {
        // NRC entries store their own index, so positions maps each i to i.
        std::vector<int> positions(kNationalSetCount);
        for (int i = 0; i < kNationalSetCount; ++i) {
            positions[static_cast<size_t>(i)] = i;
        }
        // A set checked just now takes the list's entry even when it is the first.
        const int shown = nrc != 0 ? EntryForNrc(nrc) : -1;
        settings.SetInt(setting::NRC, ReadListChoice(nrc_, shown, nrc, positions));
    }
    return true;
}

void CPageIntl::UseDefaultCharacterSets() {
    usingNrc_->setChecked(false);
    nrc_->setEnabled(false);
    // The disabled list is left showing entry 0.
    nrc_->setCurrentIndex(0);
    primary_->setCurrentIndex(kDecSupplementEntry);
    secondary_->setCurrentIndex(kLatin1Entry);
}
