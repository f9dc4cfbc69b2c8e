// The session's key map: what each PC key (codes 1 to 101), alone or with a
// combination of Alt (1), Ctrl (2) and Shift (4), stands for. A mapping is a VT
// key (action 1 to 108) or one of the valued actions: run a script file (252),
// run a script (253), run a menu command (254) or send a byte sequence (255).
//
// Plain mappings (no modifiers) live in `plain`; a plain valued mapping also has
// an entry (key, 0) that holds its value. Modified mappings live only in
// `entries`, at most one per (key, modifiers).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CArchiveReader;
class CArchiveWriter;

struct KeyMapEntry {
    uint8_t key = 0;        // PC key code 1 to 101
    uint8_t modifiers = 0;  // combination 0 to 7: Alt 1, Ctrl 2, Shift 4
    uint8_t action = 0;
    std::string value;  // empty for actions below 252

    bool operator==(const KeyMapEntry&) const = default;
};

// What a key stands for: the action and, for actions 252 to 255, its value.
struct KeyMapAction {
    uint8_t action = 0;
    std::string value;

    bool operator==(const KeyMapAction&) const = default;
};

// Whether a key has a mapping without modifiers and whether it has one with.
struct KeyMappings {
    bool plain = false;
    bool modified = false;

    bool operator==(const KeyMappings&) const = default;
};

class KeyMap {
public:
    static constexpr int kKeyCount = 101;  // PC key codes 1 to 101
    static constexpr int kCombinationMask = 7;
    static constexpr int kMaxVtKey = 108;
    static constexpr uint8_t kNoMapping = 0;
    static constexpr uint8_t kRunScriptFile = 252;
    static constexpr uint8_t kRunScript = 253;
    static constexpr uint8_t kMenuCommand = 254;
    static constexpr uint8_t kSendSequence = 255;
    static constexpr int kTemplateCount = 5;

    // The default map ("VT420/320/220 Keyboard").
    KeyMap();

    // The action of a key with the given modifier bits (only Alt, Ctrl and Shift
    // count). Key 0, a key above 101 and an action that is never stored (109 to
    // 251, possible only from a damaged file) give no mapping.
    KeyMapAction Lookup(int key, int modifierBits) const;

    // Map (key, combination) to VT key `vt` (1 to 108). False, and nothing
    // changes, for a key, combination or VT key out of range.
    bool SetVtKey(int key, int combination, int vt);
    // Map (key, combination) to a valued action (252 to 255). False, and nothing
    // changes, for a key, combination or action out of range.
    bool SetValued(int key, int combination, uint8_t action, const std::string& value);
    // Remove the mapping of (key, combination). False for an argument out of range.
    bool Remove(int key, int combination);
    KeyMappings HasMappings(int key) const;

    void ResetToDefault();
    // Resets to the default map and applies the keyboard template at `index` in
    // TemplateNames() (0 is the default map itself). False, and nothing changes,
    // for an index out of range.
    bool ApplyTemplate(int index);
    // "VT420/320/220 Keyboard", "SCO Console Keyboard", "Linux Console Keyboard",
    // "AT386 Keyboard", "Wyse 60 Keyboard", in the order ApplyTemplate numbers them.
    static std::span<const std::string_view> TemplateNames();

    // The key map block of a session file: 101, the plain actions, the entry
    // count, the entries, eight zero bytes.
    void Serialize(CArchiveWriter& archive) const;
    // Reads a key map block; throws CFormatError on a damaged or short block.
    // The entries are cleared first; plain slots the block does not cover keep
    // their values. An entry that repeats an earlier (key, modifiers) is dropped:
    // the lookup could never reach it.
    void Deserialize(CArchiveReader& archive);

    bool operator==(const KeyMap&) const = default;

    std::array<uint8_t, kKeyCount> plain{};
    std::vector<KeyMapEntry> entries;

private:
    void StoreEntry(int key, int combination, uint8_t action, const std::string& value);
};
