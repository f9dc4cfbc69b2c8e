// The session file (.zvq): a version header, one id-tagged record per setting,
// a 16-bit 0 and the key map block. Records of unknown ids are skipped, so files
// written by other schemas load, and settings without a record keep their values.
#pragma once

#include <functional>
#include <string>

#include "keyboard/key_map.h"
#include "platform/platform.h"
#include "settings/archive.h"
#include "settings/session_settings.h"
#include "settings/setting_store.h"

// The header of the current format and of the two older ones this program refuses.
extern const char kSessionHeader[];
extern const char kSessionHeaderV201[];
extern const char kSessionHeaderV250[];
// Where the converter for old files can be downloaded; named in the old-version message.
extern const char kConverterAddress[];

// Stamps the main window's state (Height, Width, Maximized, ButtonBar, ToolBar,
// StatusBar, ChatLine) into the settings before they are written. May be empty.
using WindowStateHook = std::function<void(CSessionSettings&)>;

// Writes the header, every row of the store's schema in order, a 16-bit 0 and
// the key map block. Works for any schema.
void WriteSessionBody(const CSettingStore& settings, const KeyMap& keys, CArchiveWriter& archive);

// Reads a session file from `archive` into `settings` and `keys`. Throws
// CFormatError for a damaged, truncated or foreign file; for a file of an older
// version it first tells the user about the converter. What was read before the
// error stays in the store.
void LoadSession(CSettingStore& settings, KeyMap& keys, CArchiveReader& archive, IPlatform& platform);

// Reads the settings records up to their terminating 0 (after the header).
void ReadSettingRecords(CSettingStore& settings, CArchiveReader& archive);

// Saves to `path` without ever leaving a damaged file behind: on failure the old
// file is untouched and `error` says why.
bool SaveSessionFile(const std::string& path, CSessionSettings& settings, const KeyMap& keys,
                     const WindowStateHook& stampWindowState, std::string& error);

// Loads `path`. On failure returns false with `error` set; a format problem of
// any kind gives "Unexpected file format.".
bool LoadSessionFile(const std::string& path, CSessionSettings& settings, KeyMap& keys, IPlatform& platform,
                     std::string& error);
