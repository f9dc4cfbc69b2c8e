/*
 * Tests KeyMap's storage rules, defaults, edits and templates. A map keeps one action byte per
 * unmodified PC key in plain, and keeps every modified mapping, plus the value of each valued
 * plain mapping, in the ordered entries vector; Lookup, HasMappings and the edit methods must keep
 * the two consistent. ExpectInvariants states those rules and runs after edits, and
 * RandomEditsMatchModel compares the map against an independent std::map of effective mappings.
 * Templates are checked through lookups, and applying a template first restores the default map.
 */
#include "keyboard/key_map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace {

// Edit methods accept combinations 0 to 7 of Alt, Ctrl and Shift and reject the Caps Lock bit;
// Lookup accepts Caps Lock and ignores it.
constexpr int kAlt = 1;
constexpr int kCtrl = 2;
constexpr int kShift = 4;
constexpr int kCapsLock = 8;

// PC key codes.
constexpr int kF1 = 1;
// Codes run from 1 to KeyMap::kKeyCount, and plain holds key k at index k - 1.
constexpr int kF2 = 2;
constexpr int kF12 = 12;
constexpr int kEnter = 23;
constexpr int kBackspace = 24;
constexpr int kTab = 40;
constexpr int kA = 41;
constexpr int kInsert = 75;
constexpr int kHome = 76;
constexpr int kPageUp = 77;
constexpr int kDelete = 78;
constexpr int kEnd = 79;
constexpr int kPageDown = 80;
constexpr int kNumLock = 85;
constexpr int kDivide = 86;
constexpr int kMultiply = 87;
constexpr int kSubtract = 88;
constexpr int kNumpad0 = 89;
constexpr int kAdd = 99;

// The expected result of one Lookup; action 0 with an empty value means no mapping.
struct LookupCase {
    int key;
    int modifiers;
    int action;
    std::string value;
};

void ExpectLookups(const KeyMap& map, const std::vector<LookupCase>& cases) {
    for (const auto& c : cases) {
        KeyMapAction got = map.Lookup(c.key, c.modifiers);
        EXPECT_EQ(got.action, c.action) << "key " << c.key << " modifiers " << c.modifiers;
        EXPECT_EQ(got.value, c.value) << "key " << c.key << " modifiers " << c.modifiers;
    }
}

// The data-model invariants every operation must keep.
void ExpectInvariants(const KeyMap& map) {
    // Holds every pair seen so far, so a second entry for the same key and modifiers fails insert.
    std::set<std::pair<int, int>> pairs;
    for (const auto& entry : map.entries) {
        EXPECT_TRUE(pairs.insert({entry.key, entry.modifiers}).second)
            << "two entries for key " << int(entry.key) << " modifiers " << int(entry.modifiers);
        // Actions below kRunScriptFile carry no value, so their entries must hold an empty string.
        if (entry.action < KeyMap::kRunScriptFile) {
            EXPECT_TRUE(entry.value.empty());
        }
    }
    for (int key = 1; key <= KeyMap::kKeyCount; ++key) {
        // A valued plain slot keeps its action in plain but its text in the (key, 0) entry, so
        // that entry must exist.
        if (map.plain[key - 1] >= KeyMap::kRunScriptFile) {
            EXPECT_TRUE(pairs.count({key, 0})) << "valued plain key " << key << " without its entry";
        }
    }
}

TEST(KeyMapDefaultTest, PlainTableIsTheVt420Layout) {
    // Every nonzero plain slot of the default map, as (PC key, action).
    std::map<int, int> expected = {{kF1, KeyMap::kMenuCommand},
                                   {kEnter, 72},
                                   {kBackspace, 71},
                                   {kInsert, 82},
                                   {kHome, 81},
                                   {kPageUp, 85},
                                   {kDelete, 83},
                                   {kEnd, 84},
                                   {kPageDown, 86},
                                   {81, 87},
                                   {82, 88},
                                   {83, 89},
                                   {84, 90},
                                   {kNumLock, 91},
                                   {kDivide, 92},
                                   {kMultiply, 93},
                                   {kSubtract, 94},
                                   {kAdd, 106},
                                   {100, 107},
                                   {101, 108}};
    // F2 to F12 map to VT keys of the same number; F1 holds the menu command instead.
    for (int f = 2; f <= 12; ++f) {
        expected[f] = f;
    }
    // Numpad 0 to 9 are keys 89 to 98 and map to VT 95 to 104.
    for (int n = 0; n <= 9; ++n) {
        expected[kNumpad0 + n] = 95 + n;
    }
    KeyMap map;
    for (int key = 1; key <= KeyMap::kKeyCount; ++key) {
        // Unlisted keys must be 0, so every slot up to kKeyCount is checked, not only the listed
        // ones.
        int want = expected.count(key) ? expected[key] : 0;
        EXPECT_EQ(map.plain[key - 1], want) << "key " << key;
    }
}

TEST(KeyMapDefaultTest, EntriesInOrder) {
    std::vector<KeyMapEntry> expected;
    // Shift+F10 down to Shift+F1 map to VT 20 down to 11; the vector is compared in order, and the
    // archive writes entries in this order, Shift+F10 first.
    for (int f = 10; f >= 1; --f) {
        expected.push_back({uint8_t(f), kShift, uint8_t(10 + f), ""});
    }
    expected.push_back({kAdd, kCtrl, 105, ""});
    expected.push_back({kF1, 0, KeyMap::kMenuCommand, "Window: Hold Screen"});
    EXPECT_EQ(KeyMap().entries, expected);
}

TEST(KeyMapDefaultTest, Lookups) {
    // Caps Lock does not change a result but other modifiers do, so Ctrl+F1 and Alt+Num Lock find
    // nothing; keys out of range, such as 0, -1 and 102, give the empty action.
    ExpectLookups(KeyMap(), {
                                {kF1, kShift, 11, ""},  // Shift+F1 is VT F11
                                {kF1, kShift | kCapsLock, 11, ""},
                                {6, kShift, 16, ""},  // Shift+F6 is Do
                                {5, kShift, 15, ""},  // Shift+F5 is Help
                                {10, kShift, 20, ""},
                                {kAdd, kCtrl, 105, ""},
                                {kAdd, 0, 106, ""},
                                {kF1, 0, KeyMap::kMenuCommand, "Window: Hold Screen"},
                                {kF1, kCapsLock, KeyMap::kMenuCommand, "Window: Hold Screen"},
                                {kF1, kCtrl, 0, ""},
                                {kF12, kShift, 0, ""},
                                {kNumLock, 0, 91, ""},
                                {kNumLock, kAlt, 0, ""},
                                {kEnter, 0, 72, ""},
                                {kA, 0, 0, ""},
                                {kA, kShift, 0, ""},
                                {0, 0, 0, ""},
                                {-1, 0, 0, ""},
                                {102, 0, 0, ""},
                                {255, kShift, 0, ""},
                            });
}

TEST(KeyMapOperationsTest, SetValuedOnPlainKeyKeepsOneEntry) {
    KeyMap map;
    ASSERT_TRUE(map.SetValued(kF2, 0, KeyMap::kSendSequence, "\x1b[2J"));
    // The second call replaces the value in F2's plain entry instead of adding another, so the map
    // holds exactly one entry more than the default.
    ASSERT_TRUE(map.SetValued(kF2, 0, KeyMap::kRunScript, "term.Send(1)"));
    ExpectLookups(map, {{kF2, 0, KeyMap::kRunScript, "term.Send(1)"}, {kF2, kShift, 12, ""}});
    EXPECT_EQ(map.plain[kF2 - 1], KeyMap::kRunScript);
    EXPECT_EQ(map.entries.size(), KeyMap().entries.size() + 1);
    ExpectInvariants(map);
}

TEST(KeyMapOperationsTest, SetVtKeyOverValuedPlainMapping) {
    KeyMap map;
    // F1's default plain mapping is valued; making it a VT key must leave its entry with an empty
    // value.
    ASSERT_TRUE(map.SetVtKey(kF1, 0, 7));  // was "Window: Hold Screen"
    ExpectLookups(map, {{kF1, 0, 7, ""}});
    // The entry that held the path now holds the VT key, so no stale path is saved.
    EXPECT_EQ(map.entries.back(), (KeyMapEntry{kF1, 0, 7, ""}));
    ASSERT_TRUE(map.SetVtKey(kF1, 0, 8));
    ExpectLookups(map, {{kF1, 0, 8, ""}});
    ASSERT_TRUE(map.SetValued(kF1, 0, KeyMap::kSendSequence, "x"));
    ExpectLookups(map, {{kF1, 0, KeyMap::kSendSequence, "x"}});
    // Switching F1 between VT and valued actions reuses its single entry, so the count never
    // changes.
    EXPECT_EQ(map.entries.size(), KeyMap().entries.size());
    ExpectInvariants(map);
}

TEST(KeyMapOperationsTest, ModifiedMappingsLiveOnlyInEntries) {
    KeyMap map;
    // Mappings with modifiers go only to entries; A's plain slot stays 0, so plain A still finds
    // nothing.
    ASSERT_TRUE(map.SetVtKey(kA, kCtrl | kAlt, 40));
    ASSERT_TRUE(map.SetValued(kA, kShift, KeyMap::kRunScriptFile, "login.zvs"));
    ASSERT_TRUE(map.SetVtKey(kF1, kShift, 12));  // replaces the default Shift+F1
    ExpectLookups(map, {{kA, 0, 0, ""},
                        {kA, kCtrl | kAlt, 40, ""},
                        {kA, kShift, KeyMap::kRunScriptFile, "login.zvs"},
                        {kF1, kShift, 12, ""}});
    EXPECT_EQ(map.plain[kA - 1], 0);
    ExpectInvariants(map);
}

TEST(KeyMapOperationsTest, Remove) {
    KeyMap map;
    ASSERT_TRUE(map.Remove(kF1, 0));
    ASSERT_TRUE(map.Remove(kAdd, kCtrl));
    // Removing a pair with no mapping still returns true; only arguments out of range return
    // false.
    ASSERT_TRUE(map.Remove(kA, kShift));  // nothing there
    ExpectLookups(map, {{kF1, 0, 0, ""}, {kF1, kShift, 11, ""}, {kAdd, kCtrl, 0, ""}, {kAdd, 0, 106, ""}});
    // Only F1's menu entry and the Ctrl+Add entry are gone; Shift+F1 and plain Add remain.
    EXPECT_EQ(map.entries.size(), KeyMap().entries.size() - 2);
    ExpectInvariants(map);
}

TEST(KeyMapOperationsTest, HasMappings) {
    KeyMap map;
    // Ctrl+F2 sending a sequence beside F2's plain VT key: both; without the plain one: modified only.
    ASSERT_TRUE(map.SetValued(kF2, kCtrl, KeyMap::kSendSequence, "\x1b[2J"));
    // KeyMappings is {plain, modified}: whether combination 0 has a mapping and whether any of
    // combinations 1 to 7 has one.
    KeyMappings both{true, true};
    EXPECT_EQ(map.HasMappings(kF2), both);
    ASSERT_TRUE(map.Remove(kF2, 0));
    EXPECT_EQ(map.HasMappings(kF2), (KeyMappings{false, true}));
    EXPECT_EQ(map.HasMappings(kF1), both);
    // Enter has only its table slot and A has nothing; keys 0 and 200 lie out of range and report
    // neither.
    EXPECT_EQ(map.HasMappings(kEnter), (KeyMappings{true, false}));
    EXPECT_EQ(map.HasMappings(kA), (KeyMappings{false, false}));
    EXPECT_EQ(map.HasMappings(0), (KeyMappings{false, false}));
    EXPECT_EQ(map.HasMappings(200), (KeyMappings{false, false}));
}

TEST(KeyMapOperationsTest, ArgumentsOutOfRangeChangeNothing) {
    KeyMap map;
    const KeyMap before = map;
    // Each call must fail and leave the map equal to before: keys outside 1 to kKeyCount,
    // modifiers outside 0 to 7, VT actions 0, 109 and 252, and valued actions 0, 108 and 251.
    EXPECT_FALSE(map.SetVtKey(0, 0, 5));
    EXPECT_FALSE(map.SetVtKey(102, 0, 5));
    EXPECT_FALSE(map.SetVtKey(kA, 8, 5));
    EXPECT_FALSE(map.SetVtKey(kA, -1, 5));
    EXPECT_FALSE(map.SetVtKey(kA, 0, 0));
    EXPECT_FALSE(map.SetVtKey(kA, 0, 109));
    EXPECT_FALSE(map.SetVtKey(kA, 0, 252));
    EXPECT_FALSE(map.SetValued(kA, 0, 0, "x"));
    EXPECT_FALSE(map.SetValued(kA, 0, 108, "x"));
    EXPECT_FALSE(map.SetValued(kA, 0, 251, "x"));
    EXPECT_FALSE(map.SetValued(-5, 0, KeyMap::kSendSequence, "x"));
    EXPECT_FALSE(map.Remove(0, 0));
    EXPECT_FALSE(map.Remove(kF1, 8));
    EXPECT_EQ(map, before);
}

TEST(KeyMapOperationsTest, CopiesAreIndependent) {
    KeyMap original;
    KeyMap copy = original;
    ASSERT_TRUE(copy.SetValued(kF1, 0, KeyMap::kMenuCommand, "Edit: Copy"));
    // Changing the copy's entries directly must not reach the original, so copies share no
    // storage.
    copy.entries.front().action = 3;
    EXPECT_NE(copy, original);
    EXPECT_EQ(original, KeyMap());
    ExpectLookups(original, {{kF1, 0, KeyMap::kMenuCommand, "Window: Hold Screen"}, {10, kShift, 20, ""}});
    // ResetToDefault brings the edited copy back to a map equal to a new KeyMap.
    copy.ResetToDefault();
    EXPECT_EQ(copy, original);
}

// The effective mappings, kept independently of the key map's storage rules.
using Model = std::map<std::pair<int, int>, KeyMapAction>;

// Built from Lookup alone over every key and all eight Alt/Ctrl/Shift combinations, so the model
// ignores how plain and entries divide the data.
Model ModelOf(const KeyMap& map) {
    Model model;
    for (int key = 1; key <= KeyMap::kKeyCount; ++key) {
        for (int combination = 0; combination < 8; ++combination) {
            KeyMapAction action = map.Lookup(key, combination);
            if (action.action != 0) {
                model[{key, combination}] = action;
            }
        }
    }
    return model;
}

// Random edits checked against a plain map of (key, combination) to action.
TEST(KeyMapOperationsTest, RandomEditsMatchModel) {
    // The fixed seed replays the same 5000 edits on every run, so a failing step number can be
    // reproduced.
    std::mt19937 rng(4242);
    // A few keys, so that edits meet each other often.
    std::uniform_int_distribution<int> key(1, 6);
    std::uniform_int_distribution<int> combination(0, 7);
    std::uniform_int_distribution<int> operation(0, 2);
    std::uniform_int_distribution<int> vt(1, KeyMap::kMaxVtKey);
    // Each valued edit gets a value unique to its step, so a stale value left behind would be
    // caught.
    std::uniform_int_distribution<int> valued(KeyMap::kRunScriptFile, KeyMap::kSendSequence);
    KeyMap map;
    Model model = ModelOf(map);
    for (int step = 0; step < 5000; ++step) {
        int k = key(rng);
        int c = combination(rng);
        switch (operation(rng)) {
            case 0: {
                int v = vt(rng);
                ASSERT_TRUE(map.SetVtKey(k, c, v));
                model[{k, c}] = {uint8_t(v), ""};
                break;
            }
            case 1: {
                auto a = static_cast<uint8_t>(valued(rng));
                std::string value = "v" + std::to_string(step);
                ASSERT_TRUE(map.SetValued(k, c, a, value));
                model[{k, c}] = {a, value};
                break;
            }
            default:
                // Remove succeeds even for an absent pair, so erasing from the model may also do
                // nothing.
                ASSERT_TRUE(map.Remove(k, c));
                model.erase({k, c});
                break;
        }
        KeyMapAction expected = model.count({k, c}) ? model[{k, c}] : KeyMapAction{};
        ASSERT_EQ(map.Lookup(k, c), expected) << "step " << step;
        // plain follows combination 0 and modified follows any of 1 to 7, the same split
        // HasMappings makes.
        bool plain = model.count({k, 0}) > 0;
        bool modified = false;
        for (int m = 1; m < 8; ++m) {
            modified = modified || model.count({k, m}) > 0;
        }
        ASSERT_EQ(map.HasMappings(k), (KeyMappings{plain, modified})) << "step " << step;
    }
    // The final comparison also covers keys 7 and above, which the edits never touch and which
    // must keep their defaults.
    EXPECT_EQ(ModelOf(map), model);
    ExpectInvariants(map);
}

TEST(KeyMapTemplateTest, Names) {
    auto names = KeyMap::TemplateNames();
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "VT420/320/220 Keyboard");
    EXPECT_EQ(names[1], "SCO Console Keyboard");
    EXPECT_EQ(names[2], "Linux Console Keyboard");
    EXPECT_EQ(names[3], "AT386 Keyboard");
    EXPECT_EQ(names[4], "Wyse 60 Keyboard");
}

// EXPECT is used because gtest's fatal ASSERT macros compile only in functions returning void; a
// failed apply still returns the map.
KeyMap WithTemplate(int index) {
    KeyMap map;
    EXPECT_TRUE(map.ApplyTemplate(index));
    ExpectInvariants(map);
    return map;
}

constexpr uint8_t kSend = KeyMap::kSendSequence;

TEST(KeyMapTemplateTest, Sco) {
    KeyMap map = WithTemplate(1);
    ExpectLookups(map, {
                           {kF1, 0, kSend, "\x1b[M"},
                           {kF2, 0, kSend, "\x1b[N"},
                           {kF12, 0, kSend, "\x1b[X"},
                           {kF1, kShift, kSend, "\x1b[Y"},
                           {kF2, kShift, kSend, "\x1b[Z"},
                           {3, kShift, kSend, "\x1b[a"},
                           {kF12, kShift, kSend, "\x1b[j"},
                           {kInsert, 0, kSend, "\x1b[L"},
                           {kHome, 0, kSend, "\x1b[H"},
                           {kPageUp, 0, kSend, "\x1b[I"},
                           {kDelete, 0, kSend, "\x08"},
                           {kEnd, 0, kSend, "\x1b[F"},
                           {kPageDown, 0, kSend, "\x1b[G"},
                           {kNumpad0, 0, kSend, "\x08"},
                           {kNumpad0 + 1, 0, kSend, "\x1b[F"},
                           {kNumpad0 + 5, 0, kSend, "\x1b[E"},
                           {kNumpad0 + 9, 0, kSend, "\x1b[I"},
                           {kAdd, 0, kSend, "+"},
                           {kSubtract, 0, kSend, "-"},
                           {kMultiply, 0, kSend, "*"},
                           {kDivide, 0, kSend, "/"},
                           {kNumLock, 0, 0, ""},
                           {kAdd, kCtrl, 0, ""},
                           {kEnter, 0, 72, ""},
                       });
    // The SCO template leaves Num Lock with no mapping at all, neither plain nor modified.
    EXPECT_EQ(map.HasMappings(kNumLock), (KeyMappings{false, false}));
}

TEST(KeyMapTemplateTest, Linux) {
    // Only F1 to F5 send sequences here; F6, Shift+F1, End and Num Lock keep their defaults.
    ExpectLookups(WithTemplate(2), {
                                       {kF1, 0, kSend, "\x1b[[A"},
                                       {5, 0, kSend, "\x1b[[E"},
                                       {6, 0, 6, ""},
                                       {kF1, kShift, 11, ""},
                                       {kHome, 0, kSend, "\x1b[1~"},
                                       {kInsert, 0, kSend, "\x1b[2~"},
                                       {kDelete, 0, kSend, "\x1b[3~"},
                                       {kPageUp, 0, kSend, "\x1b[5~"},
                                       {kPageDown, 0, kSend, "\x1b[6~"},
                                       {kEnd, 0, 84, ""},
                                       {kNumLock, 0, 91, ""},
                                   });
}

TEST(KeyMapTemplateTest, At386) {
    // Shift+Tab sends a sequence while plain Tab stays unmapped.
    ExpectLookups(WithTemplate(3), {
                                       {kTab, kShift, kSend, "\x1d"},
                                       {kTab, 0, 0, ""},
                                       {kBackspace, 0, kSend, "\x08"},
                                       {kF1, 0, kSend, "\x1bOP"},
                                       {11, 0, kSend, "\x1bOZ"},
                                       {kF12, 0, kSend, "\x1bOA"},
                                       {kInsert, 0, kSend, "\x1b[@"},
                                       {kHome, 0, kSend, "\x1b[H"},
                                       {kPageUp, 0, kSend, "\x1b[V"},
                                       {kDelete, 0, kSend, "\x1b[P"},
                                       {kEnd, 0, kSend, "\x1b[Y"},
                                       {kPageDown, 0, kSend, "\x1b[U"},
                                   });
}

TEST(KeyMapTemplateTest, Wyse60) {
    ExpectLookups(WithTemplate(4), {
                                       {kF1, 0, kSend, "\x01@\r"},
                                       {kF12, 0, kSend, "\x01K\r"},
                                       {kF1, kShift, kSend, "\x01`\r"},
                                       {kF12, kShift, kSend, "\x01k\r"},
                                       {kAdd, kCtrl, 105, ""},
                                   });
}

TEST(KeyMapTemplateTest, TemplatesStartFromTheDefault) {
    KeyMap map;
    // This mapping must vanish when a template is applied, because applying one starts from the
    // default.
    ASSERT_TRUE(map.SetValued(kA, kCtrl, kSend, "junk"));
    ASSERT_TRUE(map.ApplyTemplate(1));
    ASSERT_TRUE(map.ApplyTemplate(2));  // Linux after SCO: Num Lock and Ctrl+Add come back
    // Applying templates one after another gives the same map as applying only the last one.
    EXPECT_EQ(map, WithTemplate(2));
    ExpectLookups(map,
                  {{kA, kCtrl, 0, ""}, {kNumLock, 0, 91, ""}, {kAdd, kCtrl, 105, ""}, {kF12, 0, 12, ""}});
    ASSERT_TRUE(map.ApplyTemplate(0));
    EXPECT_EQ(map, KeyMap());
}

TEST(KeyMapTemplateTest, IndexOutOfRangeChangesNothing) {
    KeyMap map = WithTemplate(3);
    const KeyMap before = map;
    // Only indexes 0 to 4 are valid; any other returns false and changes nothing.
    EXPECT_FALSE(map.ApplyTemplate(5));
    EXPECT_FALSE(map.ApplyTemplate(-1));
    EXPECT_EQ(map, before);
}

}  // namespace
