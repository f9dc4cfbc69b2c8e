// The generic, table-driven settings store. A schema is a constant array of
// SettingDescriptor rows ending with a row whose id is 0; the store keeps one
// value per row and reaches it by row index, by numeric id (the record tag of
// the session file) or by key name (the way scripts address settings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a setting holds. The numeric values are written to session files.
enum SettingKind : uint8_t { SK_INT = 0, SK_STRING = 1, SK_BLOB = 2, SK_ARRAY = 3 };

// Element kinds of an SK_ARRAY row.
enum SettingElementKind : uint8_t { SE_INT = 0, SE_TEXT = 1 };

// Packs a kind (bits 0-7) and a size (bits 16-31) into one word, so a 148-byte
// block reads 0x00940002 and an array of 32 elements 0x00200003.
constexpr uint32_t SettingKindSize(SettingKind kind, uint16_t size) {
    return static_cast<uint32_t>(kind) | (static_cast<uint32_t>(size) << 16);
}

// One row of a settings schema.
struct SettingDescriptor {
    uint32_t id = 0;                        // group * 256 + number; 0 ends the table
    const char* key = nullptr;              // name used by scripts (case-sensitive)
    uint32_t kindSize = 0;                  // SettingKindSize(kind, size)
    uint8_t elementKind = 0;                // SK_ARRAY: low 2 bits, SE_INT or SE_TEXT
    int32_t defaultInt = 0;                 // SK_INT default
    const char* defaultText = nullptr;      // SK_STRING default, nullptr for empty
    const uint8_t* defaultBlock = nullptr;  // SK_BLOB default of `size` bytes, nullptr for zeros
    // Saved only while it differs from its default (SK_INT and SK_STRING), so
    // that files of sessions that never change it stay as they were.
    bool savedWhenChanged = false;

    constexpr SettingKind Kind() const { return static_cast<SettingKind>(kindSize & 0xFF); }
    constexpr uint16_t Size() const { return static_cast<uint16_t>(kindSize >> 16); }
    constexpr SettingElementKind ElementKind() const {
        return static_cast<SettingElementKind>(elementKind & 3);
    }
};

// Row builders for schema tables.
constexpr SettingDescriptor IntSetting(uint32_t id, const char* key, int32_t def) {
    return {id, key, SettingKindSize(SK_INT, 0), 0, def, nullptr, nullptr};
}
constexpr SettingDescriptor StringSetting(uint32_t id, const char* key, const char* def = nullptr) {
    return {id, key, SettingKindSize(SK_STRING, 0), 0, 0, def, nullptr};
}
constexpr SettingDescriptor BlobSetting(uint32_t id, const char* key, uint16_t size,
                                        const uint8_t* def = nullptr) {
    return {id, key, SettingKindSize(SK_BLOB, size), 0, 0, nullptr, def};
}
constexpr SettingDescriptor ArraySetting(uint32_t id, const char* key, uint16_t size,
                                         SettingElementKind element) {
    return {id, key, SettingKindSize(SK_ARRAY, size), element, 0, nullptr, nullptr};
}
constexpr SettingDescriptor SavedWhenChanged(SettingDescriptor row) {
    row.savedWhenChanged = true;
    return row;
}
constexpr SettingDescriptor EndOfSchema() {
    return {};
}

// An integer or a text, as scripts pass setting values. Conversions follow the
// script language: a text reads as the integer at its start (leading blanks, an
// optional sign, decimal digits; 0 when there are none; "12abc" is 12; values
// beyond 32 bits saturate), an integer reads as its decimal text.
class CSettingValue {
public:
    CSettingValue() = default;
    CSettingValue(int32_t value) : isText_(false), int_(value) {}  // NOLINT: implicit by design
    CSettingValue(std::string text) : isText_(true), text_(std::move(text)) {}
    CSettingValue(const char* text) : isText_(true), text_(text) {}

    bool IsInt() const { return !isText_; }
    bool IsText() const { return isText_; }
    int32_t AsInt() const;
    std::string AsText() const;

    bool operator==(const CSettingValue& other) const = default;

    static int32_t TextToInt(std::string_view text);

private:
    bool isText_ = false;
    int32_t int_ = 0;
    std::string text_;
};

struct CTermChanges;
class CSettingStore;

// The value a setting is about to take, as NotifyChange sees it: either one
// integer or text (by-key setters) or the other store's value at the same
// index (ApplyFrom, for whole settings of any kind).
struct SettingNewValue {
    const CSettingValue* scalar = nullptr;
    const CSettingStore* source = nullptr;
};

class CSettingStore {
public:
    // Counts the rows of `schema` up to its terminating row and resets every value.
    explicit CSettingStore(const SettingDescriptor* schema);
    virtual ~CSettingStore() = default;
    CSettingStore(const CSettingStore&) = default;
    CSettingStore& operator=(const CSettingStore&) = default;

    const SettingDescriptor* Schema() const { return schema_; }
    int RowCount() const { return static_cast<int>(slots_.size()); }
    const SettingDescriptor& Row(int index) const { return schema_[index]; }
    // -1 when no row has the id or key (keys compare exactly; the first match wins).
    int FindIndexById(uint32_t id) const;
    int FindIndexByKey(std::string_view key) const;

    // Gives every row its default: integers, texts and blocks take the schema's
    // default; arrays keep their elements.
    virtual void ResetAll();
    void ResetSetting(int index);
    // Copies every value of `other` (same schema) without notification.
    void CopyFrom(const CSettingStore& other);
    // Copies the values that differ from `other`, asking NotifyChange first for each.
    void ApplyFrom(const CSettingStore& other, CTermChanges* context);

    // Accessors by index; the index must name a row of the matching kind.
    int32_t GetInt(int index) const { return slots_[index].number; }
    void SetInt(int index, int32_t value) { slots_[index].number = value; }
    const std::string& GetString(int index) const { return slots_[index].text; }
    int GetStringLength(int index) const { return static_cast<int>(slots_[index].text.size()); }
    void SetString(int index, std::string_view text) { slots_[index].text.assign(text); }
    // The store's own block of exactly Row(index).Size() bytes.
    uint8_t* GetBlob(int index) { return slots_[index].block.data(); }
    const uint8_t* GetBlob(int index) const { return slots_[index].block.data(); }
    // Copies min(length, size) bytes to the start of the block; returns the count copied.
    int SetBlob(int index, const uint8_t* bytes, size_t length);
    int32_t GetElement(int index, int element) const { return slots_[index].numbers[element]; }
    void SetElement(int index, int element, int32_t value) { slots_[index].numbers[element] = value; }
    const std::string& GetElementString(int index, int element) const { return slots_[index].texts[element]; }
    void SetElementString(int index, int element, std::string_view text) {
        slots_[index].texts[element].assign(text);
    }

    // Access by key for scripts. Not found: unknown key, a kind the operation
    // does not serve, an element outside 0..size-1, or any attempt to set
    // "HostScript", which only the user may change.
    std::optional<CSettingValue> GetByKey(std::string_view key) const;
    std::optional<CSettingValue> GetElementByKey(std::string_view key, int element) const;
    bool SetByKey(std::string_view key, const CSettingValue& value, CTermChanges* context);
    bool SetElementByKey(std::string_view key, int element, const CSettingValue& value,
                         CTermChanges* context);

    // True when the whole values at `index` of both stores are equal.
    bool SameValue(const CSettingStore& other, int index) const;

protected:
    // Called before ApplyFrom or a by-key setter changes a setting (element -1
    // for the whole setting); the change is made only when it returns true.
    virtual bool NotifyChange(CTermChanges* context, int index, int element, const SettingNewValue& value);

private:
    struct Slot {
        int32_t number = 0;
        std::string text;
        std::vector<uint8_t> block;
        std::vector<int32_t> numbers;
        std::vector<std::string> texts;
    };

    void CopyValue(const CSettingStore& other, int otherIndex, int index);
    std::optional<CSettingValue> GetElementValue(int index, int element) const;
    bool SetElementValue(int index, int element, const CSettingValue& value, CTermChanges* context);

    const SettingDescriptor* schema_;
    std::vector<Slot> slots_;
    // (id, index) sorted by id, the first row of an id first: a file's records
    // are looked up without scanning the schema each time.
    std::vector<std::pair<uint32_t, int>> byId_;
};
