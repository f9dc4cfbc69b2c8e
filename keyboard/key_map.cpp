/*
 * Keeps each PC key's mapping in two places that the setters keep in step. The 101-slot plain
 * array holds the action for an unmodified key. The entries vector holds the modified mappings
 * and, for a plain slot holding a valued action, the entry (key, 0) that carries the value. Lookup
 * reads the plain slot first and searches the entries only when modifiers are given or the slot is
 * at least kValuedInPlain. ResetToDefault rebuilds everything from the run and entry tables, and
 * ApplyTemplate resets and then applies template rows through SetValued and Remove.
 */
#include "keyboard/key_map.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "keyboard/key_sequence.h"
#include "settings/archive.h"

namespace {

// PC key codes used by the default map and the templates.
constexpr uint8_t kPcF1 = 1;
constexpr uint8_t kPcF2 = 2;
constexpr uint8_t kPcF3 = 3;
constexpr uint8_t kPcF4 = 4;
constexpr uint8_t kPcF5 = 5;
constexpr uint8_t kPcF6 = 6;
constexpr uint8_t kPcF7 = 7;
constexpr uint8_t kPcF8 = 8;
constexpr uint8_t kPcF9 = 9;
constexpr uint8_t kPcF10 = 10;
constexpr uint8_t kPcF12 = 12;
constexpr uint8_t kPcEnter = 23;
constexpr uint8_t kPcBackspace = 24;
constexpr uint8_t kPcTab = 40;
constexpr uint8_t kPcInsert = 75;
constexpr uint8_t kPcHome = 76;
constexpr uint8_t kPcPageUp = 77;
constexpr uint8_t kPcDelete = 78;
constexpr uint8_t kPcEnd = 79;
constexpr uint8_t kPcPageDown = 80;
constexpr uint8_t kPcUp = 81;
constexpr uint8_t kPcLeft = 82;
constexpr uint8_t kPcDown = 83;
constexpr uint8_t kPcRight = 84;
constexpr uint8_t kPcNumLock = 85;
constexpr uint8_t kPcDivide = 86;
constexpr uint8_t kPcMultiply = 87;
constexpr uint8_t kPcSubtract = 88;
constexpr uint8_t kPcNumpad0 = 89;
constexpr uint8_t kPcAdd = 99;
constexpr uint8_t kPcDecimal = 100;
constexpr uint8_t kPcNumpadEnter = 101;

// VT key codes used by the default map.
constexpr uint8_t kVtF11 = 11;
constexpr uint8_t kVtF12 = 12;
constexpr uint8_t kVtF13 = 13;
constexpr uint8_t kVtF14 = 14;
constexpr uint8_t kVtHelp = 15;
constexpr uint8_t kVtDo = 16;
constexpr uint8_t kVtF17 = 17;
constexpr uint8_t kVtF18 = 18;
constexpr uint8_t kVtF19 = 19;
constexpr uint8_t kVtF20 = 20;
constexpr uint8_t kVtBackspace = 71;
constexpr uint8_t kVtReturn = 72;
constexpr uint8_t kVtFind = 81;
constexpr uint8_t kVtInsert = 82;
constexpr uint8_t kVtRemove = 83;
constexpr uint8_t kVtSelect = 84;
constexpr uint8_t kVtPrev = 85;
constexpr uint8_t kVtNext = 86;
constexpr uint8_t kVtUp = 87;
constexpr uint8_t kVtPF1 = 91;
constexpr uint8_t kVtNumpad0 = 95;
constexpr uint8_t kVtSubtract = 105;
constexpr uint8_t kVtNumpadComma = 106;
constexpr uint8_t kVtDecimal = 107;
constexpr uint8_t kVtEnter = 108;

constexpr uint8_t kCtrl = 2;
constexpr uint8_t kShift = 4;

// Actions at or above this value keep their value in an entry (key, 0).
constexpr uint8_t kValuedInPlain = 250;

// ResetToDefault binds plain F1 to this menu command, which is why F1 is absent from the plain
// runs.
constexpr std::string_view kHoldScreenPath = "Window: Hold Screen";

// A run of `count` consecutive PC keys mapped to consecutive VT keys.
struct PlainRun {
    uint8_t firstKey;
    uint8_t count;
    uint8_t firstVt;
};

// Each run fills plain[firstKey - 1 + i] with firstVt + i. Example: {kPcNumLock, 4, kVtPF1} sets
// keys 85 to 88 to VT keys 91 to 94.
constexpr std::array<PlainRun, 18> kDefaultPlain{{
    {kPcF2, 11, 2},  // F2 to F12 are the VT's F2 to F12
    {kPcEnter, 1, kVtReturn},
    {kPcBackspace, 1, kVtBackspace},
    {kPcInsert, 1, kVtInsert},
    {kPcHome, 1, kVtFind},
    {kPcPageUp, 1, kVtPrev},
    {kPcDelete, 1, kVtRemove},
    {kPcEnd, 1, kVtSelect},
    {kPcPageDown, 1, kVtNext},
    {kPcUp, 1, kVtUp},
    {kPcLeft, 1, kVtUp + 1},
    {kPcDown, 1, kVtUp + 2},
    {kPcRight, 1, kVtUp + 3},
    {kPcNumLock, 4, kVtPF1},  // Num Lock, Divide, Multiply, Subtract: PF1 to PF4
    {kPcNumpad0, 10, kVtNumpad0},
    {kPcAdd, 1, kVtNumpadComma},
    {kPcDecimal, 1, kVtDecimal},
    {kPcNumpadEnter, 1, kVtEnter},
}};

// A default modified mapping, stored as an entry with an empty value.
struct DefaultEntry {
    uint8_t key;
    uint8_t modifiers;
    uint8_t action;
};

// Shift with F1 to F10 reaches the VT's F11 to F20 (F15 and F16 being Help and Do).
constexpr std::array<DefaultEntry, 11> kDefaultEntries{{
    {kPcF10, kShift, kVtF20},
    {kPcF9, kShift, kVtF19},
    {kPcF8, kShift, kVtF18},
    {kPcF7, kShift, kVtF17},
    {kPcF6, kShift, kVtDo},
    {kPcF5, kShift, kVtHelp},
    {kPcF4, kShift, kVtF14},
    {kPcF3, kShift, kVtF13},
    {kPcF2, kShift, kVtF12},
    {kPcF1, kShift, kVtF11},
    {kPcAdd, kCtrl, kVtSubtract},
}};

// One row of a keyboard template. With an empty `sequence` and no series the
// row removes the mapping of (key, modifiers). Otherwise it maps `count`
// consecutive keys to "send sequence": `sequence`, then (for a series) the
// character `first` + i, then `suffix`, all in the key sequence notation.
struct TemplateRow {
    uint8_t key;
    uint8_t modifiers;
    std::string_view sequence;
    // With count 1 and first 0 a row is a single fixed sequence; ApplyRow removes the mapping only
    // when sequence is also empty, and the suffix is then ignored.
    uint8_t count = 1;
    char first = 0;
    std::string_view suffix = {};
};

// Series example: the first row maps F1 to F12 to "<ESC>[M" through "<ESC>[X" ('M' + 11). The last
// two rows remove plain Num Lock and the default Ctrl+Add entry.
constexpr std::array<TemplateRow, 25> kScoRows{{
    {kPcF1, 0, "<ESC>[", 12, 'M'},
    {kPcF1, kShift, "<ESC>[", 2, 'Y'},
    {kPcF3, kShift, "<ESC>[", 10, 'a'},
    {kPcInsert, 0, "<ESC>[L"},
    {kPcHome, 0, "<ESC>[H"},
    {kPcPageUp, 0, "<ESC>[I"},
    {kPcDelete, 0, "^H"},
    {kPcEnd, 0, "<ESC>[F"},
    {kPcPageDown, 0, "<ESC>[G"},
    {kPcNumpad0, 0, "^H"},
    {kPcNumpad0 + 1, 0, "<ESC>[F"},
    {kPcNumpad0 + 2, 0, "<ESC>[B"},
    {kPcNumpad0 + 3, 0, "<ESC>[G"},
    {kPcNumpad0 + 4, 0, "<ESC>[D"},
    {kPcNumpad0 + 5, 0, "<ESC>[E"},
    {kPcNumpad0 + 6, 0, "<ESC>[C"},
    {kPcNumpad0 + 7, 0, "<ESC>[H"},
    {kPcNumpad0 + 8, 0, "<ESC>[A"},
    {kPcNumpad0 + 9, 0, "<ESC>[I"},
    {kPcAdd, 0, "+"},
    {kPcSubtract, 0, "-"},
    {kPcMultiply, 0, "*"},
    {kPcDivide, 0, "/"},
    {kPcNumLock, 0, ""},
    {kPcAdd, kCtrl, ""},
}};

// F1 to F5 send "<ESC>[[A" to "<ESC>[[E".
constexpr std::array<TemplateRow, 6> kLinuxRows{{
    {kPcF1, 0, "<ESC>[[", 5, 'A'},
    {kPcHome, 0, "<ESC>[1~"},
    {kPcInsert, 0, "<ESC>[2~"},
    {kPcDelete, 0, "<ESC>[3~"},
    {kPcPageUp, 0, "<ESC>[5~"},
    {kPcPageDown, 0, "<ESC>[6~"},
}};

// F1 to F11 send "<ESC>OP" to "<ESC>OZ" ('P' + 10), and F12 has its own row.
constexpr std::array<TemplateRow, 10> kAt386Rows{{
    {kPcTab, kShift, "^]"},
    {kPcBackspace, 0, "^H"},
    {kPcF1, 0, "<ESC>O", 11, 'P'},
    {kPcF12, 0, "<ESC>OA"},
    {kPcInsert, 0, "<ESC>[@"},
    {kPcHome, 0, "<ESC>[H"},
    {kPcPageUp, 0, "<ESC>[V"},
    {kPcDelete, 0, "<ESC>[P"},
    {kPcEnd, 0, "<ESC>[Y"},
    {kPcPageDown, 0, "<ESC>[U"},
}};

// F1 to F12 send ^A, then '@' to 'K' (with Shift '`' to 'k'), then <CR>.
constexpr std::array<TemplateRow, 2> kWyseRows{{
    {kPcF1, 0, "^A", 12, '@', "<CR>"},
    {kPcF1, kShift, "^A", 12, '`', "<CR>"},
}};

// Position i names the rows returned by TemplateRows(i).
constexpr std::array<std::string_view, KeyMap::kTemplateCount> kTemplateNames{{
    "VT420/320/220 Keyboard",
    "SCO Console Keyboard",
    "Linux Console Keyboard",
    "AT386 Keyboard",
    "Wyse 60 Keyboard",
}};

// The index is not checked here, so callers keep it in 0 to kTemplateCount - 1. Index 0 is empty
// and leaves the default map.
std::span<const TemplateRow> TemplateRows(int index) {
    static constexpr std::array<std::span<const TemplateRow>, KeyMap::kTemplateCount> kRows{{
        {},
        kScoRows,
        kLinuxRows,
        kAt386Rows,
        kWyseRows,
    }};
    return kRows[static_cast<size_t>(index)];
}

bool IsKey(int key) {
    return key >= 1 && key <= KeyMap::kKeyCount;
}
bool IsCombination(int combination) {
    return combination >= 0 && combination <= KeyMap::kCombinationMask;
}
bool IsValuedAction(int action) {
    return action >= KeyMap::kRunScriptFile && action <= KeyMap::kSendSequence;
}
// Accepts 0 (kNoMapping) to 108 and 252 to 255; 109 to 251 can only come from a read block.
bool IsStorableAction(int action) {
    return action <= KeyMap::kMaxVtKey || IsValuedAction(action);
}

// The entry for (key, combination) in a const or non-const list, or nullptr.
template <class Entries>
auto* FindEntry(Entries& entries, int key, int combination) {
    // Returns the first match, so the map relies on each (key, modifiers) pair being unique. A
    // const list gives a const pointer.
    auto it = std::find_if(entries.begin(), entries.end(), [&](const KeyMapEntry& entry) {
        return entry.key == key && entry.modifiers == combination;
    });
    return it == entries.end() ? nullptr : &*it;
}

void ApplyRow(KeyMap& map, const TemplateRow& row) {
    // A series is never a removal, even with an empty prefix.
    bool remove = row.sequence.empty() && row.first == 0;
    for (int i = 0; i < row.count; ++i) {
        int key = row.key + i;
        if (remove) {
            map.Remove(key, row.modifiers);
            continue;
        }
        std::string text(row.sequence);
        if (row.first != 0) {
            text.push_back(static_cast<char>(row.first + i));
        }
        text.append(row.suffix);
        // When the text does not decode the key keeps whatever mapping it had, normally the
        // default.
        if (DecodeSequence(text)) {
            map.SetValued(key, row.modifiers, KeyMap::kSendSequence, text);
        }
    }
}

}  // namespace

KeyMap::KeyMap() {
    ResetToDefault();
}

void KeyMap::ResetToDefault() {
    // Clearing the entries first drops any template or user entries before the defaults are
    // rebuilt.
    plain.fill(kNoMapping);
    entries.clear();
    for (const auto& run : kDefaultPlain) {
        for (int i = 0; i < run.count; ++i) {
            plain[static_cast<size_t>(run.firstKey - 1 + i)] = static_cast<uint8_t>(run.firstVt + i);
        }
    }
    for (const auto& entry : kDefaultEntries) {
        entries.push_back({entry.key, entry.modifiers, entry.action, {}});
    }
    // The plain slot becomes 254 and entry (F1, 0) holds the path; a template row for plain F1
    // later replaces that same entry.
    SetValued(kPcF1, 0, kMenuCommand, std::string(kHoldScreenPath));
}

std::span<const std::string_view> KeyMap::TemplateNames() {
    return kTemplateNames;
}

bool KeyMap::ApplyTemplate(int index) {
    if (index < 0 || index >= kTemplateCount) {
        return false;
    }
    // Resetting first means templates never stack on one another.
    ResetToDefault();
    for (const auto& row : TemplateRows(index)) {
        ApplyRow(*this, row);
    }
    return true;
}

void KeyMap::StoreEntry(int key, int combination, uint8_t action, const std::string& value) {
    // Updating in place keeps at most one entry per pair.
    if (KeyMapEntry* entry = FindEntry(entries, key, combination)) {
        entry->action = action;
        entry->value = value;
        return;
    }
    entries.push_back({static_cast<uint8_t>(key), static_cast<uint8_t>(combination), action, value});
}

KeyMapAction KeyMap::Lookup(int key, int modifierBits) const {
    if (!IsKey(key)) {
        return {};
    }
    // Bits above Alt, Ctrl and Shift are dropped: 0x12 & 7 gives 2, Ctrl alone.
    int combination = modifierBits & kCombinationMask;
    KeyMapAction result;
    if (combination == 0) {
        result.action = plain[static_cast<size_t>(key - 1)];
    }
    // A plain slot holding, say, 254 with no (key, 0) entry yields {254, ""}; a slot of 250 or 251
    // with no entry is rejected below.
    if (combination != 0 || result.action >= kValuedInPlain) {
        if (const KeyMapEntry* entry = FindEntry(entries, key, combination)) {
            result.action = entry->action;
            // VT actions carry no value even if a damaged entry has one.
            if (entry->action >= kRunScriptFile) {
                result.value = entry->value;
            }
        }
    }
    if (!IsStorableAction(result.action)) {
        return {};
    }
    return result;
}

bool KeyMap::SetVtKey(int key, int combination, int vt) {
    if (!IsKey(key) || !IsCombination(combination) || vt < 1 || vt > kMaxVtKey) {
        return false;
    }
    if (combination == 0) {
        uint8_t& slot = plain[static_cast<size_t>(key - 1)];
        uint8_t previous = slot;
        slot = static_cast<uint8_t>(vt);
        // When the old slot held a valued action, its (key, 0) entry is rewritten to the VT key
        // with an empty value rather than left holding the old action and value.
        if (previous < kValuedInPlain) {
            return true;
        }
    }
    StoreEntry(key, combination, static_cast<uint8_t>(vt), {});
    return true;
}

bool KeyMap::SetValued(int key, int combination, uint8_t action, const std::string& value) {
    if (!IsKey(key) || !IsCombination(combination) || !IsValuedAction(action)) {
        return false;
    }
    if (combination == 0) {
        // A valued code in the plain slot is what tells Lookup to read the entry that StoreEntry
        // writes next.
        plain[static_cast<size_t>(key - 1)] = action;
    }
    StoreEntry(key, combination, action, value);
    return true;
}

bool KeyMap::Remove(int key, int combination) {
    if (!IsKey(key) || !IsCombination(combination)) {
        return false;
    }
    if (combination == 0) {
        plain[static_cast<size_t>(key - 1)] = kNoMapping;
    }
    // Removes the matching entry for a plain key as well, so no stale value is left behind.
    std::erase_if(entries, [&](const KeyMapEntry& entry) {
        return entry.key == key && entry.modifiers == combination;
    });
    return true;
}

KeyMappings KeyMap::HasMappings(int key) const {
    KeyMappings result;
    if (!IsKey(key)) {
        return result;
    }
    // The plain flag comes from a nonzero slot or any (key, 0) entry. Entries whose modifiers
    // exceed 7, possible only from a read block, are counted under neither flag.
    result.plain = plain[static_cast<size_t>(key - 1)] != kNoMapping;
    for (const auto& entry : entries) {
        if (entry.key != key) {
            continue;
        }
        if (entry.modifiers == 0) {
            result.plain = true;
        } else if (entry.modifiers <= kCombinationMask) {
            result.modified = true;
        }
    }
    return result;
}
