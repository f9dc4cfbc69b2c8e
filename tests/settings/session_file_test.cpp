/*
 * Tests reading and writing of the binary session file: a length-prefixed header string, tagged
 * records of id, kind and value ended by a zero id, then a key map block. CFileBuilder assembles
 * such files record by record through CArchiveWriter, so tests can craft unknown, mismatched,
 * short, oversized or truncated records. Load sends bytes through LoadSession and counts a thrown
 * CFormatError as failure. Round trips compare the settings schema row by row and the key maps
 * with operator==. The save tests go through SaveSessionFile and check that a failed save leaves
 * the old file and no temporary file.
 */
#include "settings/session_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/common/test_platform.h"

using namespace setting;
namespace fs = std::filesystem;

namespace {

// A scratch folder removed after each test.
class CScratch {
public:
    // Each test gets its own folder, so saves and leftover-file counts cannot collide.
    CScratch() {
        char pattern[] = "/tmp/zv-settings-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~CScratch() {
        std::error_code ec;
        // The error_code overload keeps cleanup in the destructor from throwing.
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds session files record by record.
class CFileBuilder {
public:
    // The header goes through WriteString like any string, so tests can pass the header of another
    // version.
    explicit CFileBuilder(const char* header = kSessionHeader) { w.WriteString(header); }
    CFileBuilder& Int(uint16_t id, int32_t value) {
        Tag(id, SK_INT);
        w.WriteI32(value);
        return *this;
    }
    CFileBuilder& Text(uint16_t id, const std::string& text) {
        Tag(id, SK_STRING);
        w.WriteString(text);
        return *this;
    }
    CFileBuilder& Block(uint16_t id, const std::vector<uint8_t>& bytes) {
        Tag(id, SK_BLOB);
        // Block layout: id, kind, a 16-bit byte count, then the bytes.
        w.WriteU16(static_cast<uint16_t>(bytes.size()));
        w.WriteBytes(bytes.data(), bytes.size());
        return *this;
    }
    CFileBuilder& Texts(uint16_t id, const std::vector<std::string>& texts) {
        // Array layout: id, kind, a 16-bit element count, one element-kind byte, then the
        // elements.
        Tag(id, SK_ARRAY);
        w.WriteU16(static_cast<uint16_t>(texts.size()));
        w.WriteU8(SE_TEXT);
        for (const auto& text : texts) {
            w.WriteString(text);
        }
        return *this;
    }
    CFileBuilder& Tag(uint16_t id, uint8_t kind) {
        w.WriteU16(id);
        w.WriteU8(kind);
        return *this;
    }
    // The terminator and a key map block.
    CFileBuilder& End(const KeyMap& keys = KeyMap()) {
        // A zero id ends the records; the key map block follows at once.
        w.WriteU16(0);
        keys.Serialize(w);
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return w.Bytes(); }

    CArchiveWriter w;
};

// Loads bytes into a fresh store and key map; true when it succeeded.
bool Load(const std::vector<uint8_t>& bytes, CSessionSettings& settings, KeyMap& keys,
          CTestPlatform& platform) {
    CArchiveReader archive(bytes);
    // Only CFormatError counts as a failed load; any other exception escapes and fails the test.
    try {
        LoadSession(settings, keys, archive, platform);
    } catch (const CFormatError&) {
        return false;
    }
    return true;
}

bool Load(const std::vector<uint8_t>& bytes, CSessionSettings& settings) {
    // For tests that check only the settings; the key map and platform messages are dropped.
    KeyMap keys;
    CTestPlatform platform;
    return Load(bytes, settings, keys, platform);
}

void ExpectSameSettings(const CSessionSettings& a, const CSessionSettings& b) {
    // Walks a's rows and names the schema key of any row that differs.
    for (int i = 0; i < a.RowCount(); ++i) {
        EXPECT_TRUE(a.SameValue(b, i)) << kSessionSchema[i].key;
    }
}

// Settings that differ from the defaults in every kind, with strings of all three length forms.
CSessionSettings ChangedSettings() {
    CSessionSettings s;
    s.SetInt(TermID, 0);
    s.SetInt(FlowControl, 2);
    s.SetInt(Speed, -1);
    // The embedded NUL checks that strings are kept by length and not cut at the first zero.
    s.SetString(HostName, std::string("host\0name", 9));
    // Strings at each edge of the three length forms.
    s.SetString(AnswerBack, std::string(255, 'a'));
    s.SetString(Password, std::string(254, 'p'));
    s.SetString(Title, std::string(65533, 't'));
    s.SetString(UserID, std::string(65534, 'u'));
    s.SetString(Script, std::string(70000, 's'));
    s.SetPaletteColor(15, 0x00010203);
    s.SetTabStop(3, true);
    // 148 distinct bytes, 255 down to 108, so a shifted or truncated printer block fails the
    // comparison.
    std::vector<uint8_t> param(148);
    for (size_t i = 0; i < param.size(); ++i) {
        param[i] = static_cast<uint8_t>(255 - i);
    }
    s.SetPrinter(0, "drv", "dev", param);
    for (int i = 0; i < kButtonCount; ++i) {
        // Each button gets its own caption, an action from 0 to 2 and a string of i*10 bytes, so a
        // mix-up of indexes shows.
        s.SetButton(i, "b" + std::to_string(i), i % 3, std::string(static_cast<size_t>(i) * 10, 'x'));
    }
    s.SetInt(ChatLine, 1);
    return s;
}

KeyMap ChangedKeys() {
    KeyMap keys;
    // A send sequence, a 400-byte script entry, a remapped VT key and a removal, so the key map
    // block differs from the default one.
    keys.SetValued(5, 0, KeyMap::kSendSequence, "\x1b[15~");
    keys.SetValued(6, 4, KeyMap::kRunScript, std::string(400, 'q'));
    keys.SetVtKey(30, 2, 40);
    keys.Remove(1, 0);
    return keys;
}

TEST(SessionFile, SaveAndLoadGiveIdenticalSettingsAndKeyMap) {
    CScratch dir;
    CSessionSettings saved = ChangedSettings();
    KeyMap savedKeys = ChangedKeys();
    std::string error;
    // nullptr means no callback stamps the window state before saving.
    ASSERT_TRUE(SaveSessionFile(dir / "s.zvq", saved, savedKeys, nullptr, error)) << error;

    CSessionSettings loaded;
    KeyMap loadedKeys;
    CTestPlatform platform;
    ASSERT_TRUE(LoadSessionFile(dir / "s.zvq", loaded, loadedKeys, platform, error)) << error;
    ExpectSameSettings(saved, loaded);
    EXPECT_TRUE(loadedKeys == savedKeys);
    EXPECT_FALSE(loadedKeys == KeyMap());
    // A clean load shows no message box.
    EXPECT_TRUE(platform.messages.empty());
}

// Writes the body to memory only, so output can be compared byte for byte with corpus files.
std::vector<uint8_t> Save(const CSessionSettings& settings, const KeyMap& keys) {
    CArchiveWriter w;
    WriteSessionBody(settings, keys, w);
    return w.Bytes();
}

// Files written before the SSH settings existed load and save byte for byte;
// the SSH records are written only while they differ from their defaults,
// and then survive a reload.
TEST(SessionFile, SshRecordsAreSavedOnlyWhenChanged) {
    const char* source = std::getenv("ZV_SOURCE_DIR");
    // The corpus files are in the source tree, found through this variable.
    ASSERT_NE(source, nullptr) << "ZV_SOURCE_DIR names the source tree (ctest sets it)";
    const std::string corpus = std::string(source) + "/fuzz/session_file/corpus/";
    for (const char* name : {"default.zvq", "changed.zvq"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> original = ReadFile(corpus + name);
        CSessionSettings settings;
        KeyMap keys;
        CTestPlatform platform;
        ASSERT_TRUE(Load(original, settings, keys, platform));
        // Loading and resaving must give the exact bytes, which needs the SSH records left out
        // while they hold defaults.
        EXPECT_EQ(Save(settings, keys), original);

        settings.SetString(SshKeyFile, "/home/u/.ssh/id_work");
        settings.SetInt(SshLoginScript, 1);
        CSessionSettings reloaded;
        KeyMap reloadedKeys;
        ASSERT_TRUE(Load(Save(settings, keys), reloaded, reloadedKeys, platform));
        EXPECT_EQ(reloaded.GetString(SshKeyFile), "/home/u/.ssh/id_work");
        EXPECT_EQ(reloaded.GetInt(SshLoginScript), 1);
        ExpectSameSettings(settings, reloaded);

        // Back at their defaults the SSH records are dropped again, so the output matches the
        // original once more.
        settings.SetString(SshKeyFile, "");
        settings.SetInt(SshLoginScript, 0);
        EXPECT_EQ(Save(settings, keys), original);
    }
}

TEST(SessionFile, LayoutOfAWrittenFile) {
    CSessionSettings settings;
    CArchiveWriter w;
    WriteSessionBody(settings, KeyMap(), w);
    const std::vector<uint8_t>& b = w.Bytes();
    // 21 bytes: one length byte (0x14, 20) and the 20 characters of the header.
    ASSERT_GT(b.size(), 21u);
    EXPECT_EQ(b[0], 0x14);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 21), "ZVQ V3.00 Setup File");
    // The first record: CursorType, kind 0, value 0.
    const uint8_t first[] = {0x01, 0x01, 0x00, 0, 0, 0, 0};
    // Id 0x0101 is stored low byte first, then the kind byte and a four-byte int.
    EXPECT_EQ(0, std::memcmp(b.data() + 21, first, sizeof first));
    // The file ends with the key map block: 101, plain, count, entries, 8 zeros.
    CArchiveWriter keys;
    KeyMap().Serialize(keys);
    ASSERT_GT(b.size(), keys.Bytes().size() + 2);
    // The key map block is the tail of the file; the two bytes before it are the zero terminator
    // id.
    size_t keyStart = b.size() - keys.Bytes().size();
    EXPECT_TRUE(std::equal(keys.Bytes().begin(), keys.Bytes().end(), b.begin() + keyStart));
    EXPECT_EQ(b[keyStart - 2], 0);
    EXPECT_EQ(b[keyStart - 1], 0);
    EXPECT_EQ(b[keyStart], 101);
}

TEST(SessionFile, SaveStampsTheWindowStateFirst) {
    CScratch dir;
    CSessionSettings settings;
    std::string error;
    // The callback changes the caller's settings before writing, so the change stays in settings
    // and also reaches the file.
    auto stamp = [](CSessionSettings& s) {
        s.SetInt(Height, 600);
        s.SetInt(ToolBar, 1);
    };
    ASSERT_TRUE(SaveSessionFile(dir / "w.zvq", settings, KeyMap(), stamp, error));
    EXPECT_EQ(settings.GetInt(Height), 600);
    CSessionSettings loaded;
    ASSERT_TRUE(Load(ReadFile(dir / "w.zvq"), loaded));
    EXPECT_EQ(loaded.GetInt(Height), 600);
    EXPECT_EQ(loaded.GetInt(ToolBar), 1);
}

TEST(SessionFile, HeadersOfOtherVersions) {
    struct Case {
        const char* header;
        bool message;
    };
    // Only headers of older versions bring up the converter message; a header that differs in
    // case, has a trailing space or is empty fails without a message.
    const Case cases[] = {
        {"ZVQ V2.50 Setup File", true},
        {"ZVQ V2.01 Setup File", true},
        {"zvq v3.00 setup file", false},
        {"ZVQ V3.00 Setup File ", false},
        {"", false},
    };
    for (const Case& c : cases) {
        CSessionSettings settings;
        KeyMap keys;
        CTestPlatform platform;
        EXPECT_FALSE(Load(CFileBuilder(c.header).End().Bytes(), settings, keys, platform)) << c.header;
        ASSERT_EQ(platform.messages.size(), c.message ? 1u : 0u) << c.header;
        if (c.message) {
            EXPECT_EQ(platform.messages[0].text,
                      "The file you are loading is saved by a previous version of Zorvane, and its format "
                      "isn't supported by this version of Zorvane. Please use session file converter to "
                      "convert it to new format.\n\nThe converter (zvqfile.exe) should be with the package "
                      "you've downloaded, or is available at https://zorvane.example.org/zvqfile.");
            // The message is a plain OK box.
            EXPECT_EQ(platform.messages[0].style & MB_TYPEMASK, MB_OK);
        }
    }
}

TEST(SessionFile, UnknownRecordsAreSkipped) {
    CFileBuilder file;
    // Unknown ids are skipped by their encoded size: a text array with one string over 255 bytes,
    // then an int, a string, a block and an int array.
    file.Tag(0x0E01, SK_ARRAY);
    file.w.WriteU16(2);
    file.w.WriteU8(SE_TEXT);
    file.w.WriteString("one");
    file.w.WriteString(std::string(300, 't'));
    file.Int(0x0E02, 5).Text(0x0E03, "x").Block(0x0E04, {1, 2, 3});
    file.Tag(0x0E05, SK_ARRAY);
    file.w.WriteU16(3);
    file.w.WriteU8(SE_INT);
    for (int i = 0; i < 3; ++i) {
        file.w.WriteI32(i);
    }
    file.Tag(0x0E06, SK_ARRAY);  // an element kind of 9 has nothing to skip
    file.w.WriteU16(1000);
    file.w.WriteU8(9);
    file.Tag(0x0E07, 4);  // a kind above 3: the next id follows at once
    // 0x307 is Columns; reading 132 after every unknown record shows the stream stayed in step.
    file.Int(0x307, 132).End();
    CSessionSettings settings;
    ASSERT_TRUE(Load(file.Bytes(), settings));
    EXPECT_EQ(settings.GetInt(Columns), 132);
}

TEST(SessionFile, ShortBlocksAndArraysFillTheirStart) {
    CSessionSettings settings;
    settings.SetButton(10, "keep", 0, "");
    // 16 bytes cover four 4-byte palette colours, so colour 4 keeps its default and 0xb01 fills
    // only captions 0 and 1.
    std::vector<uint8_t> four(16, 0x11);
    ASSERT_TRUE(Load(CFileBuilder().Block(0x801, four).Texts(0xb01, {"a", "b"}).End().Bytes(), settings));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(settings.GetPaletteColor(i), 0x11111111u) << i;
    }
    EXPECT_EQ(settings.GetPaletteColor(4), 0x008080u);
    EXPECT_EQ(settings.GetButtonCaption(1), "b");
    // Button 10 lies beyond the two-element array, so the value set before loading survives.
    EXPECT_EQ(settings.GetButtonCaption(10), "keep");
}

TEST(SessionFile, OversizedBlocksAndArraysReadWhatFitsAndSkipTheRest) {
    // 200 bytes against a 64-byte palette of 16 colours: bytes 0 to 63 are read and the other 136
    // are skipped.
    std::vector<uint8_t> block(200);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i);
    }
    std::vector<std::string> captions;
    // 40 captions and 34 actions, more than the buttons hold; the reader keeps what fits and skips
    // the extra elements.
    for (int i = 0; i < 40; ++i) {
        captions.push_back("c" + std::to_string(i));
    }
    CFileBuilder file;
    file.Block(0x801, block).Texts(0xb01, captions);
    file.Tag(0xb03, SK_ARRAY);
    file.w.WriteU16(34);
    file.w.WriteU8(SE_INT);
    for (int i = 0; i < 34; ++i) {
        file.w.WriteI32(i);
    }
    file.Int(0x308, 48).End();
    CSessionSettings settings;
    ASSERT_TRUE(Load(file.Bytes(), settings));
    EXPECT_EQ(settings.GetBlob(Palette)[63], 63);
    EXPECT_EQ(settings.GetButtonCaption(31), "c31");
    EXPECT_EQ(settings.GetButton(31).action, 31);
    EXPECT_EQ(settings.GetInt(Lines), 48);  // the stream stayed in step
}

TEST(SessionFile, FilesOfASmallerSchemaKeepTheOtherValues) {
    // Like a converted file: some settings missing, only 8 buttons.
    CFileBuilder file;
    // 0x101 is CursorType, 0x106 FontName and 0x304 TermID, as the checks below show.
    file.Int(0x101, 1).Text(0x106, "Mono").Int(0x304, 5);
    file.Texts(0xb01, {"1", "2", "3", "4", "5", "6", "7", "8"});
    file.End();
    CSessionSettings settings;
    ASSERT_TRUE(Load(file.Bytes(), settings));
    EXPECT_EQ(settings.GetInt(CursorType), 1);
    EXPECT_EQ(settings.GetString(FontName), "Mono");
    // Settings missing from the file keep the defaults of a fresh store.
    EXPECT_EQ(settings.GetString(FontName132), "Courier New");
    EXPECT_EQ(settings.GetInt(FlowControl), 0);
    EXPECT_EQ(settings.GetInt(HostScript), 0);
    EXPECT_EQ(settings.GetInt(TermID), 5);
    EXPECT_EQ(settings.GetButtonCaption(7), "8");
    // Only 8 captions came in, so button 8 keeps its empty default.
    EXPECT_EQ(settings.GetButtonCaption(8), "");
}

TEST(SessionFile, FormatErrors) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    KeyMap keys;
    CArchiveWriter keyBlock;
    keys.Serialize(keyBlock);
    std::vector<uint8_t> reservedSet = CFileBuilder().End().Bytes();
    // The last reserved byte of the key map block must be zero, so setting it to 1 makes the file
    // invalid.
    reservedSet.back() = 1;
    // Without End() only a zero terminator is appended, so the key map block is missing.
    std::vector<uint8_t> missingKeys = CFileBuilder().Int(0x307, 132).Bytes();
    missingKeys.push_back(0);
    missingKeys.push_back(0);
    CFileBuilder hugeString;
    hugeString.Tag(0x305, SK_STRING);
    // All-ones length bytes declare a string far longer than the rest of the file.
    const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    hugeString.w.WriteBytes(huge, sizeof huge);
    CFileBuilder hugeSkip;
    hugeSkip.Tag(0x0E01, SK_BLOB);
    // An unknown block declares 65535 bytes and none follow.
    hugeSkip.w.WriteU16(0xFFFF);
    CFileBuilder manyElements;
    manyElements.Tag(0x0E01, SK_ARRAY);
    // 65535 int elements are declared and none follow.
    manyElements.w.WriteU16(0xFFFF);
    manyElements.w.WriteU8(SE_INT);
    CFileBuilder manyKeys;
    // Records end at once; a full direct key block is followed by an entry count of 0xFFFFFFFF
    // with no entries.
    manyKeys.w.WriteU16(0);
    manyKeys.w.WriteU32(101);
    manyKeys.w.WriteBytes(keys.plain.data(), 101);
    manyKeys.w.WriteU32(0xFFFFFFFF);
    CFileBuilder manyDirect;
    manyDirect.w.WriteU16(0);
    // A direct byte count near 2^32 with no bytes after it.
    manyDirect.w.WriteU32(0xFFFFFFF0);

    const Case cases[] = {
        {"empty", {}},
        {"kind differs", CFileBuilder().Text(0x307, "80").End().Bytes()},
        {"block kind on an int", CFileBuilder().Block(0x307, {1, 2, 3, 4}).End().Bytes()},
        {"nonzero last reserved byte", reservedSet},
        {"no key map", missingKeys},
        {"string longer than the file", hugeString.End().Bytes()},
        {"skipped block longer than the file", hugeSkip.Bytes()},
        {"array count beyond the file", manyElements.Bytes()},
        {"entry count beyond the file", manyKeys.Bytes()},
        {"direct count beyond the file", manyDirect.Bytes()},
    };
    for (const Case& c : cases) {
        CSessionSettings settings;
        EXPECT_FALSE(Load(c.bytes, settings)) << c.name;
    }
}

TEST(SessionFile, ValuesReadBeforeAnErrorStay) {
    CSessionSettings settings;
    // Lines is read as 40, then Columns arrives tagged as a string; the load fails but the value
    // already read is not rolled back.
    EXPECT_FALSE(Load(CFileBuilder().Int(0x308, 40).Tag(0x307, SK_STRING).End().Bytes(), settings));
    EXPECT_EQ(settings.GetInt(Lines), 40);
}

TEST(SessionFile, EveryTruncationIsAFormatError) {
    CSessionSettings saved = ChangedSettings();
    CArchiveWriter w;
    WriteSessionBody(saved, ChangedKeys(), w);
    const std::vector<uint8_t>& whole = w.Bytes();
    // Every prefix shorter than the whole file must fail: steps of 1 up to 4000 bytes, then steps
    // of 97 (4000, 4097, ...) to keep the run short.
    for (size_t length = 0; length < whole.size(); length += (length < 4000 ? 1 : 97)) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(length));
        CSessionSettings settings;
        ASSERT_FALSE(Load(part, settings)) << length;
    }
}

TEST(SessionFile, KeyMapBlockVariants) {
    KeyMap keys;
    // Builds a file with no records and a key map block of `direct` plain bytes set to `fill`, one
    // send-sequence entry, and 8 trailing bytes of which only the seventh can be nonzero.
    auto build = [&](uint32_t direct, uint8_t fill, uint8_t seventh) {
        CFileBuilder file;
        file.w.WriteU16(0);
        file.w.WriteU32(direct);
        for (uint32_t i = 0; i < direct; ++i) {
            file.w.WriteU8(fill);
        }
        file.w.WriteU32(1);
        file.w.WriteU8(7);
        file.w.WriteU8(4);
        file.w.WriteU8(KeyMap::kSendSequence);
        file.w.WriteString("seq");
        for (int i = 0; i < 8; ++i) {
            file.w.WriteU8(i == 6 ? seventh : 0);
        }
        return file.Bytes();
    };
    struct Case {
        uint32_t direct;
        uint8_t seventh;
        int filled;
    };
    // 50 fills only keys 0 to 49; 101 fills all of them and shows that a nonzero seventh trailing
    // byte is accepted; 130 fills 101 and skips the rest; 0 keeps the defaults.
    const Case cases[] = {{50, 0, 50}, {101, 9, 101}, {130, 0, 101}, {0, 0, 0}};
    KeyMap defaults;
    for (const Case& c : cases) {
        CSessionSettings settings;
        KeyMap loaded;
        CTestPlatform platform;
        ASSERT_TRUE(Load(build(c.direct, 3, c.seventh), settings, loaded, platform)) << c.direct;
        for (int k = 0; k < KeyMap::kKeyCount; ++k) {
            EXPECT_EQ(loaded.plain[k], k < c.filled ? 3 : defaults.plain[k]) << c.direct << " key " << k;
        }
        ASSERT_EQ(loaded.entries.size(), 1u);
        EXPECT_EQ(loaded.entries[0].value, "seq");
    }
}

TEST(SessionFile, LoadingAMissingFileFails) {
    CScratch dir;
    CSessionSettings settings;
    KeyMap keys;
    CTestPlatform platform;
    std::string error;
    // A missing file fails with a nonempty error.
    EXPECT_FALSE(LoadSessionFile(dir / "none.zvq", settings, keys, platform, error));
    EXPECT_FALSE(error.empty());
    std::ofstream(dir / "bad.zvq") << "not a session";
    EXPECT_FALSE(LoadSessionFile(dir / "bad.zvq", settings, keys, platform, error));
    // A file that is not a session file fails with this fixed text.
    EXPECT_EQ(error, "Unexpected file format.");
}

TEST(SessionFile, AFailedSaveLeavesTheOldFile) {
    CScratch dir;
    std::string error;
    CSessionSettings settings;
    // Folders that do not exist and a target that is a folder.
    EXPECT_FALSE(SaveSessionFile(dir / "missing/s.zvq", settings, KeyMap(), nullptr, error));
    EXPECT_FALSE(error.empty());
    fs::create_directory(dir / "folder.zvq");
    EXPECT_FALSE(SaveSessionFile(dir / "folder.zvq", settings, KeyMap(), nullptr, error));
    EXPECT_TRUE(fs::is_directory(dir / "folder.zvq"));

    // A write that runs out of room half way (a file size limit) keeps the old file.
    ASSERT_TRUE(SaveSessionFile(dir / "s.zvq", settings, KeyMap(), nullptr, error));
    std::vector<uint8_t> old = ReadFile(dir / "s.zvq");
    CSessionSettings bigger = ChangedSettings();
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring it makes
    // the write fail with an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // 1000 bytes is far below ChangedSettings, whose strings alone exceed 65000 bytes, so the
    // write fails part way.
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool ok = SaveSessionFile(dir / "s.zvq", bigger, KeyMap(), nullptr, error);
    // Limit and handler are put back before any check, so later tests run without them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadFile(dir / "s.zvq"), old);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 2u);  // s.zvq and folder.zvq: no temporary file left
}

}  // namespace
