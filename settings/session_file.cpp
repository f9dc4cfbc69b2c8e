/*
 * Serialises a setting store into the session file layout and reads it back. Writing emits the
 * header string, then one record per row (16-bit id, kind byte, value), leaving out
 * savedWhenChanged rows that hold their default, then a 16-bit 0 and the key map. Reading checks
 * the header and then walks the records by id: unknown ids are skipped according to their kind, a
 * known id with a different kind throws CFormatError, and known ones are stored. The file-level
 * functions wrap this with the whole-file read and the atomic write, and turn CFormatError into an
 * error string.
 */
#include "settings/session_file.h"

#include <algorithm>
#include <string_view>

const char kSessionHeader[] = "ZVQ V3.00 Setup File";
const char kSessionHeaderV201[] = "ZVQ V2.01 Setup File";
const char kSessionHeaderV250[] = "ZVQ V2.50 Setup File";
const char kConverterAddress[] = "https://zorvane.example.org/zvqfile";

namespace {

constexpr char kOldVersionText[] =
    "The file you are loading is saved by a previous version of Zorvane, and its format isn't supported "
    "by this version of Zorvane. Please use session file converter to convert it to new format.";
constexpr char kConverterText[] =
    "The converter (zvqfile.exe) should be with the package you've downloaded, or is available at ";
constexpr char kMessageCaption[] = "Zorvane";

// Only int and string rows can count as default; blobs and arrays always report a change, so a
// savedWhenChanged row of those kinds is always written.
bool HoldsDefault(const CSettingStore& settings, int index) {
    const SettingDescriptor& row = settings.Row(index);
    switch (row.Kind()) {
        case SK_INT:
            return settings.GetInt(index) == row.defaultInt;
        case SK_STRING:
            // A null default text compares as the empty string.
            return settings.GetString(index) == (row.defaultText != nullptr ? row.defaultText : "");
        default:
            return false;
    }
}

// Record layout, which ReadSettingRecords expects: the id as 16 bits, the kind byte, then the
// value in the kind's own form.
void WriteRecord(const CSettingStore& settings, int index, CArchiveWriter& archive) {
    const SettingDescriptor& row = settings.Row(index);
    archive.WriteU16(static_cast<uint16_t>(row.id));
    archive.WriteU8(row.Kind());
    switch (row.Kind()) {
        case SK_INT:
            archive.WriteI32(settings.GetInt(index));
            break;
        case SK_STRING:
            archive.WriteString(settings.GetString(index));
            break;
        case SK_BLOB:
            // A 16-bit length comes before the bytes, so a reader whose block has another size can
            // trim or pad it (see ReadBlock).
            archive.WriteU16(row.Size());
            archive.WriteBytes(settings.GetBlob(index), row.Size());
            break;
        case SK_ARRAY:
            archive.WriteU16(row.Size());
            // Arrays carry their count and element kind, which SkipUnknownValue needs to step over
            // arrays with unknown ids.
            archive.WriteU8(row.ElementKind());
            for (int e = 0; e < row.Size(); ++e) {
                if (row.ElementKind() == SE_TEXT) {
                    archive.WriteString(settings.GetElementString(index, e));
                } else {
                    archive.WriteI32(settings.GetElement(index, e));
                }
            }
            break;
    }
}

// Skips the value of a record whose id this schema does not know. A kind above
// 3 has no value that could be skipped: the next id follows the kind byte.
void SkipUnknownValue(uint8_t kind, CArchiveReader& archive) {
    switch (kind) {
        case SK_INT:
            archive.Skip(4);
            break;
        case SK_STRING:
            archive.SkipString();
            break;
        case SK_BLOB:
            // The length is read first and then that many bytes are skipped; Skip throws when the
            // file is shorter.
            archive.Skip(archive.ReadU16());
            break;
        case SK_ARRAY: {
            uint16_t count = archive.ReadU16();
            uint8_t elementKind = archive.ReadU8();
            // An element kind above SE_TEXT skips no elements, so the bytes that follow are read
            // as the next id.
            for (uint16_t i = 0; i < count && elementKind <= SE_TEXT; ++i) {
                elementKind == SE_INT ? archive.Skip(4) : archive.SkipString();
            }
            break;
        }
        default:
            break;
    }
}

// A stored block longer than the schema's block fills the block and the excess
// bytes are skipped; a shorter one fills the start and leaves the rest.
void ReadBlock(CSettingStore& settings, int index, CArchiveReader& archive) {
    size_t length = archive.ReadU16();
    // Example: a stored length of 10 with a row size of 8 copies 8 bytes and skips 2; a stored
    // length of 5 copies 5 and skips nothing.
    size_t fits = std::min<size_t>(length, settings.Row(index).Size());
    archive.ReadBytes(settings.GetBlob(index), fits);
    archive.Skip(length - fits);
}

// Elements beyond the schema's array size are read and dropped, so the stream
// stays in step; the element kind byte is read but the row's own kind decides.
void ReadArray(CSettingStore& settings, int index, CArchiveReader& archive) {
    const SettingDescriptor& row = settings.Row(index);
    uint16_t count = archive.ReadU16();
    archive.ReadU8();
    for (int e = 0; e < count; ++e) {
        bool fits = e < row.Size();
        if (row.ElementKind() == SE_TEXT) {
            std::string text = archive.ReadString();
            if (fits) {
                settings.SetElementString(index, e, text);
            }
        } else {
            int32_t value = archive.ReadI32();
            if (fits) {
                settings.SetElement(index, e, value);
            }
        }
    }
}

void ReadKnownValue(CSettingStore& settings, int index, CArchiveReader& archive) {
    switch (settings.Row(index).Kind()) {
        case SK_INT:
            settings.SetInt(index, archive.ReadI32());
            break;
        case SK_STRING:
            settings.SetString(index, archive.ReadString());
            break;
        case SK_BLOB:
            ReadBlock(settings, index, archive);
            break;
        case SK_ARRAY:
            ReadArray(settings, index, archive);
            break;
    }
}

void CheckHeader(CArchiveReader& archive, IPlatform& platform) {
    // A file too short for any string throws from ReadString before any comparison is made.
    std::string header = archive.ReadString();
    if (header == kSessionHeader) {
        return;
    }
    // Only the two older headers tell the user about the converter; any other header fails
    // silently, and both paths throw.
    if (header == kSessionHeaderV201 || header == kSessionHeaderV250) {
        std::string text = std::string(kOldVersionText) + "\n\n" + kConverterText + kConverterAddress + ".";
        platform.MessageBox(text, kMessageCaption, MB_OK);
    }
    throw CFormatError();
}

}  // namespace

void WriteSessionBody(const CSettingStore& settings, const KeyMap& keys, CArchiveWriter& archive) {
    archive.WriteString(kSessionHeader);
    for (int i = 0; i < settings.RowCount(); ++i) {
        // Rows not marked savedWhenChanged are written every time; marked rows are written only
        // when they differ from their default.
        if (!settings.Row(i).savedWhenChanged || !HoldsDefault(settings, i)) {
            WriteRecord(settings, i, archive);
        }
    }
    // This 0 ends the record loop, since ReadSettingRecords stops on id 0.
    archive.WriteU16(0);
    keys.Serialize(archive);
}

void ReadSettingRecords(CSettingStore& settings, CArchiveReader& archive) {
    // Every record takes at least three bytes, so the loop ends with the data.
    for (uint16_t id = archive.ReadU16(); id != 0; id = archive.ReadU16()) {
        uint8_t kind = archive.ReadU8();
        // FindIndexById gives a negative index for an id this schema lacks.
        int index = settings.FindIndexById(id);
        if (index < 0) {
            SkipUnknownValue(kind, archive);
        } else if (settings.Row(index).Kind() != kind) {
            // A known id with another kind cannot be read with the row's layout, so the load stops
            // here, and rows read earlier keep their new values.
            throw CFormatError();
        } else {
            ReadKnownValue(settings, index, archive);
        }
    }
}

void LoadSession(CSettingStore& settings, KeyMap& keys, CArchiveReader& archive, IPlatform& platform) {
    // The order matches WriteSessionBody: the header, the records up to the 0, then the key map.
    CheckHeader(archive, platform);
    ReadSettingRecords(settings, archive);
    keys.Deserialize(archive);
}

bool SaveSessionFile(const std::string& path, CSessionSettings& settings, const KeyMap& keys,
                     const WindowStateHook& stampWindowState, std::string& error) {
    if (stampWindowState) {
        // The hook changes the settings before they are serialised, and they stay changed even
        // when the write below fails.
        stampWindowState(settings);
    }
    CArchiveWriter archive;
    WriteSessionBody(settings, keys, archive);
    // The default options apply, so a new file gets 0666 less the umask and a replaced file keeps
    // its mode.
    return WriteFileAtomically(path, archive.Bytes(), error);
}

bool LoadSessionFile(const std::string& path, CSessionSettings& settings, KeyMap& keys, IPlatform& platform,
                     std::string& error) {
    std::vector<uint8_t> bytes;
    // ReadWholeFile's default size limit applies here.
    if (!ReadWholeFile(path, bytes, error)) {
        return false;
    }
    try {
        CArchiveReader archive(bytes);
        LoadSession(settings, keys, archive, platform);
    } catch (const CFormatError& e) {
        error = e.what();
        return false;
    }
    return true;
}
