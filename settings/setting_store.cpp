/*
 * Implements the table-driven store. The constructor sizes one slot per schema row by its kind,
 * builds an id index sorted for binary search, then resets every value to the schema defaults.
 * Whole-store transfers go through CopyFrom, which copies silently and can match rows between
 * schemas by id, and ApplyFrom, which walks rows of one schema and asks the virtual NotifyChange
 * before copying each differing value. Script access goes by key: a value is converted to the
 * row's kind, compared with the current one, and written only when it differs and NotifyChange
 * accepts it. The protected key is refused for writes.
 */
#include "settings/setting_store.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace {

// The one setting that scripts may read but never change: it decides whether
// the host may use the protected script functions.
constexpr std::string_view kProtectedKey = "HostScript";

// Casts to unsigned char because isspace is undefined for negative values other than EOF.
bool IsBlank(char ch) {
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

}  // namespace

int32_t CSettingValue::TextToInt(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Digits accumulate in 64 bits, clamped at 2^31 after each step so long inputs cannot
    // overflow; a negative result may use the full 2^31, while a positive one is cut to 2^31 - 1.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    // Reading stops at the first non-digit: "+12abc" gives 12, and an empty or all-blank text
    // gives 0.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = std::min<int64_t>(value * 10 + (text[pos] - '0'), kLimit);
    }
    if (negative) {
        // "-99999999999" clamps to 2^31 and returns -2147483648.
        return static_cast<int32_t>(-value);
    }
    return static_cast<int32_t>(std::min<int64_t>(value, kLimit - 1));
}

int32_t CSettingValue::AsInt() const {
    return isText_ ? TextToInt(text_) : int_;
}

std::string CSettingValue::AsText() const {
    return isText_ ? text_ : std::to_string(int_);
}

CSettingStore::CSettingStore(const SettingDescriptor* schema) : schema_(schema) {
    size_t rows = 0;
    // The terminating row with id 0 is not counted, so RowCount excludes it.
    while (schema_[rows].id != 0) {
        ++rows;
    }
    slots_.resize(rows);
    for (size_t i = 0; i < rows; ++i) {
        const SettingDescriptor& row = schema_[i];
        if (row.Kind() == SK_BLOB) {
            // Each kind fills only its own member of the slot; integer and string values are set
            // by the reset below.
            slots_[i].block.assign(row.Size(), 0);
        } else if (row.Kind() == SK_ARRAY && row.ElementKind() == SE_TEXT) {
            slots_[i].texts.assign(row.Size(), std::string());
        } else if (row.Kind() == SK_ARRAY) {
            // Integer arrays are not touched by a reset; they start at 0.
            slots_[i].numbers.assign(row.Size(), 0);
        }
    }
    for (size_t i = 0; i < rows; ++i) {
        byId_.emplace_back(schema_[i].id, static_cast<int>(i));
    }
    // stable_sort keeps rows that share an id in schema order, so lower_bound in FindIndexById
    // finds the first of them.
    std::stable_sort(byId_.begin(), byId_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Runs this class's ResetAll: a derived class is not constructed yet.
    CSettingStore::ResetAll();
}

int CSettingStore::FindIndexById(uint32_t id) const {
    // A binary search, which requires byId_ to stay sorted by id.
    auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                               [](const auto& entry, uint32_t wanted) { return entry.first < wanted; });
    return it != byId_.end() && it->first == id ? it->second : -1;
}

int CSettingStore::FindIndexByKey(std::string_view key) const {
    // A linear scan in schema order; rows without a key never match.
    for (int i = 0; i < RowCount(); ++i) {
        if (schema_[i].key != nullptr && key == schema_[i].key) {
            return i;
        }
    }
    return -1;
}

void CSettingStore::ResetAll() {
    for (int i = 0; i < RowCount(); ++i) {
        ResetSetting(i);
    }
}

void CSettingStore::ResetSetting(int index) {
    const SettingDescriptor& row = schema_[index];
    Slot& slot = slots_[index];
    switch (row.Kind()) {
        case SK_INT:
            slot.number = row.defaultInt;
            break;
        case SK_STRING:
            // A null default text gives an empty string.
            slot.text = row.defaultText != nullptr ? row.defaultText : "";
            break;
        case SK_BLOB:
            if (row.defaultBlock != nullptr) {
                // A non-null default must hold Size() bytes.
                slot.block.assign(row.defaultBlock, row.defaultBlock + row.Size());
            } else {
                slot.block.assign(row.Size(), 0);
            }
            break;
        // Array elements survive a reset, keeping what the constructor or earlier writes left.
        case SK_ARRAY:
            break;
    }
}

void CSettingStore::CopyValue(const CSettingStore& other, int otherIndex, int index) {
    const Slot& from = other.slots_[otherIndex];
    Slot& to = slots_[index];
    switch (schema_[index].Kind()) {
        case SK_INT:
            to.number = from.number;
            break;
        case SK_STRING:
            to.text = from.text;
            break;
        case SK_BLOB:
            // Copies only the shorter length; destination bytes beyond it keep their values.
            std::copy_n(from.block.begin(), std::min(from.block.size(), to.block.size()), to.block.begin());
            break;
        case SK_ARRAY:
            // Both vectors are copied; the constructor fills only the one matching the element
            // kind, so the other is empty on both sides.
            std::copy_n(from.numbers.begin(), std::min(from.numbers.size(), to.numbers.size()),
                        to.numbers.begin());
            std::copy_n(from.texts.begin(), std::min(from.texts.size(), to.texts.size()), to.texts.begin());
            break;
    }
}

void CSettingStore::CopyFrom(const CSettingStore& other) {
    // Same schema: the slot vector is assigned wholesale, and the id index already matches.
    if (other.schema_ == schema_) {
        slots_ = other.slots_;
        return;
    }
    // Another schema: copy the rows both share by id and kind.
    for (int i = 0; i < RowCount(); ++i) {
        // Rows are matched by id and must agree on kind, size and element kind; rows with no
        // counterpart keep their values.
        int from = other.FindIndexById(schema_[i].id);
        if (from >= 0 && other.schema_[from].kindSize == schema_[i].kindSize &&
            other.schema_[from].ElementKind() == schema_[i].ElementKind()) {
            CopyValue(other, from, i);
        }
    }
}

bool CSettingStore::SameValue(const CSettingStore& other, int index) const {
    const Slot& a = slots_[index];
    // Both stores are indexed alike, so other must use this store's schema.
    const Slot& b = other.slots_[index];
    switch (schema_[index].Kind()) {
        case SK_INT:
            return a.number == b.number;
        case SK_STRING:
            return a.text == b.text;
        case SK_BLOB:
            return a.block == b.block;
        case SK_ARRAY:
            return a.numbers == b.numbers && a.texts == b.texts;
    }
    return true;
}

void CSettingStore::ApplyFrom(const CSettingStore& other, CTermChanges* context) {
    if (other.schema_ != schema_) {
        return;  // only stores of one schema can be compared row by row
    }
    // NotifyChange sees the source store rather than a scalar, since whole blocks and arrays
    // change here; element -1 marks the whole row.
    SettingNewValue value{nullptr, &other};
    for (int i = 0; i < RowCount(); ++i) {
        // Only differing rows are offered; a false return keeps this store's value for that row,
        // and the walk moves on.
        if (!SameValue(other, i) && NotifyChange(context, i, -1, value)) {
            CopyValue(other, i, i);
        }
    }
}

int CSettingStore::SetBlob(int index, const uint8_t* bytes, size_t length) {
    std::vector<uint8_t>& block = slots_[index].block;
    size_t count = std::min(length, block.size());
    // With nothing to copy, memcpy is skipped, so bytes may then be null.
    if (count > 0) {
        std::memcpy(block.data(), bytes, count);
    }
    return static_cast<int>(count);
}

// The base store accepts every change and records nothing.
bool CSettingStore::NotifyChange(CTermChanges*, int, int, const SettingNewValue&) {
    return true;
}

std::optional<CSettingValue> CSettingStore::GetByKey(std::string_view key) const {
    int index = FindIndexByKey(key);
    if (index < 0) {
        return std::nullopt;
    }
    // Blocks and arrays have no single value and are read through GetElementByKey.
    switch (schema_[index].Kind()) {
        case SK_INT:
            return CSettingValue(GetInt(index));
        case SK_STRING:
            return CSettingValue(GetString(index));
        default:
            return std::nullopt;
    }
}

std::optional<CSettingValue> CSettingStore::GetElementValue(int index, int element) const {
    const SettingDescriptor& row = schema_[index];
    // Bounded by Size(), which is both the block length and the array length.
    if (element < 0 || element >= row.Size()) {
        return std::nullopt;
    }
    if (row.Kind() == SK_BLOB) {
        // A block byte reads as an integer 0..255.
        return CSettingValue(static_cast<int32_t>(slots_[index].block[element]));
    }
    if (row.Kind() != SK_ARRAY) {
        return std::nullopt;
    }
    if (row.ElementKind() == SE_TEXT) {
        return CSettingValue(slots_[index].texts[element]);
    }
    return CSettingValue(slots_[index].numbers[element]);
}

std::optional<CSettingValue> CSettingStore::GetElementByKey(std::string_view key, int element) const {
    int index = FindIndexByKey(key);
    return index < 0 ? std::nullopt : GetElementValue(index, element);
}

bool CSettingStore::SetByKey(std::string_view key, const CSettingValue& value, CTermChanges* context) {
    int index = FindIndexByKey(key);
    // The protected key is refused after lookup, so it still reads through GetByKey.
    if (index < 0 || key == kProtectedKey) {
        return false;
    }
    SettingKind kind = schema_[index].Kind();
    if (kind == SK_INT) {
        // The value is converted to the row's kind first: text "12abc" stores 12 in an integer
        // row, and integer 5 stores "5" in a string row.
        CSettingValue converted(value.AsInt());
        if (converted.AsInt() != GetInt(index) && NotifyChange(context, index, -1, {&converted, nullptr})) {
            SetInt(index, converted.AsInt());
        }
        // True means the key was accepted, also when the value was unchanged or NotifyChange
        // vetoed it.
        return true;
    }
    if (kind == SK_STRING) {
        CSettingValue converted(value.AsText());
        if (converted.AsText() != GetString(index) &&
            NotifyChange(context, index, -1, {&converted, nullptr})) {
            SetString(index, converted.AsText());
        }
        return true;
    }
    // Blocks and arrays are written through SetElementByKey.
    return false;
}

bool CSettingStore::SetElementValue(int index, int element, const CSettingValue& value,
                                    CTermChanges* context) {
    // Callers must have checked the kind and the element range, as SetElementByKey does.
    const SettingDescriptor& row = schema_[index];
    Slot& slot = slots_[index];
    if (row.Kind() == SK_BLOB) {
        CSettingValue converted(value.AsInt());
        // Only the low eight bits are kept: 300 stores 44, and -1 stores 255.
        uint8_t low = static_cast<uint8_t>(converted.AsInt() & 0xFF);
        if (low != slot.block[element] && NotifyChange(context, index, element, {&converted, nullptr})) {
            slot.block[element] = low;
        }
    } else if (row.ElementKind() == SE_TEXT) {
        CSettingValue converted(value.AsText());
        if (converted.AsText() != slot.texts[element] &&
            NotifyChange(context, index, element, {&converted, nullptr})) {
            slot.texts[element] = converted.AsText();
        }
    } else {
        CSettingValue converted(value.AsInt());
        if (converted.AsInt() != slot.numbers[element] &&
            NotifyChange(context, index, element, {&converted, nullptr})) {
            slot.numbers[element] = converted.AsInt();
        }
    }
    return true;
}

bool CSettingStore::SetElementByKey(std::string_view key, int element, const CSettingValue& value,
                                    CTermChanges* context) {
    int index = FindIndexByKey(key);
    if (index < 0 || key == kProtectedKey) {
        return false;
    }
    const SettingDescriptor& row = schema_[index];
    bool elementKind = row.Kind() == SK_BLOB || row.Kind() == SK_ARRAY;
    // Only blocks and arrays have elements; an element outside 0..Size()-1 is refused before
    // anything is converted.
    if (!elementKind || element < 0 || element >= row.Size()) {
        return false;
    }
    return SetElementValue(index, element, value, context);
}
