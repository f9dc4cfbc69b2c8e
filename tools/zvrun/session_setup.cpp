/*
 * Builds the session's settings from zvrun's options and renders the current page as text.
 * LoadSessionSource loads the named session file, or else the default template followed by the
 * type, host, port and user that --host, --ssh or --local ask for. ApplySetOption must run after
 * it for --set values to win. Session files are read once and parsed through a quiet platform
 * whose captured message becomes the error.
 */
#include "tools/zvrun/session_setup.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <sstream>

#include "platform/headless_platform.h"
#include "settings/session_file.h"
#include "settings/setting_values.h"
#include "settings/templates.h"
#include "tools/common/screen_text.h"
#include "tools/zvrun/zvrun_io.h"
#include "transport/transport_interfaces.h"

namespace {

// A message box text (which may span lines) as one line.
std::string OneLine(std::string text) {
    // Line ends become blanks and runs of blanks shrink to one: "a\n\nb" becomes "a  b", then "a
    // b"; the ends are not trimmed.
    std::replace(text.begin(), text.end(), '\n', ' ');
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
               text.end());
    return text;
}

// Session files larger than this are not loaded.
constexpr size_t kMaxSessionFileSize = size_t{64} << 20;

// Loads a session file, read once (it may be a pipe), without showing
// anything: a message that the loader would show (an old file version)
// becomes the error.
bool LoadFile(const std::string& path, CSessionSettings& settings, KeyMap& keys, std::string& error) {
    const std::optional<std::string> bytes = ReadInputOnce(path, kMaxSessionFileSize, error);
    if (!bytes) {
        error = "cannot read " + path + ": " + error;
        return false;
    }
    std::ostringstream shown;
    // Messages the loader would show are caught in `shown`, so nothing is printed.
    CHeadlessPlatform quiet(shown);
    try {
        CArchiveReader archive(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
        LoadSession(settings, keys, archive, quiet);
    } catch (const CFormatError& e) {
        std::string message = shown.str();
        if (!message.empty()) {
            message.pop_back();  // the line end the platform puts after each message
        }
        // The loader's own message is preferred to the exception text whenever one was shown.
        error = path + ": " + (message.empty() ? std::string(e.what()) : OneLine(message));
        return false;
    }
    return true;
}

// Like ParseInt without bounds: empty text, a '+', blanks, trailing text or overflow give nothing.
std::optional<int32_t> ParseDecimal(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

// "Key[3]" gives ("Key", 3); a plain key gives no index; a malformed index gives -1.
std::pair<std::string, std::optional<int>> SplitIndex(const std::string& key) {
    // Only a key ending in "]" carries an index: "Key[3]" gives 3, while "Key[]", "Key[-2]" and
    // "K[1][2]" give -1, which SetElement reports as a missing element.
    const size_t open = key.find('[');
    if (open == std::string::npos || key.back() != ']') {
        return {key, std::nullopt};
    }
    const std::optional<int32_t> index = ParseDecimal(key.substr(open + 1, key.size() - open - 2));
    return {key.substr(0, open), index && *index >= 0 ? *index : -1};
}

bool SetElement(CSessionSettings& settings, int row, int element, const std::string& value,
                std::string& error) {
    const SettingDescriptor& descriptor = settings.Row(row);
    // Only array and blob settings take an index, and it must lie in 0 to Size() - 1.
    const bool elements = descriptor.Kind() == SK_ARRAY || descriptor.Kind() == SK_BLOB;
    if (!elements || element < 0 || element >= descriptor.Size()) {
        error = std::string("no element ") + std::to_string(element) + " in setting " + descriptor.key;
        return false;
    }
    // Text array elements are stored as given; any other element must be a decimal, and a blob
    // element must be one from 0 to 255.
    if (descriptor.Kind() == SK_ARRAY && descriptor.ElementKind() == SE_TEXT) {
        settings.SetElementString(row, element, value);
        return true;
    }
    const std::optional<int32_t> number = ParseDecimal(value);
    if (!number || (descriptor.Kind() == SK_BLOB && (*number < 0 || *number > 255))) {
        error =
            std::string("bad value for ") + descriptor.key + "[" + std::to_string(element) + "]: " + value;
        return false;
    }
    if (descriptor.Kind() == SK_BLOB) {
        settings.GetBlob(row)[element] = static_cast<uint8_t>(*number);
    } else {
        // Integer array elements go in as plain decimals, not through ParseSettingValue as whole
        // integer settings do.
        settings.SetElement(row, element, *number);
    }
    return true;
}

bool SetWhole(CSessionSettings& settings, int row, const std::string& value, std::string& error) {
    const SettingDescriptor& descriptor = settings.Row(row);
    switch (descriptor.Kind()) {
        case SK_INT: {
            const std::optional<int32_t> number = ParseSettingValue(row, value);
            if (!number) {
                error = std::string("bad value for ") + descriptor.key + ": " + value;
                return false;
            }
            settings.SetInt(row, *number);
            return true;
        }
        case SK_STRING:
            settings.SetString(row, value);
            return true;
        // Arrays and blobs cannot be set whole; the message names the indexed form.
        default:
            error = std::string("setting ") + descriptor.key + " is set element by element (" +
                    descriptor.key + "[i]=VALUE)";
            return false;
    }
}

void SetInt(CSessionSettings& settings, const char* key, int value) {
    settings.SetInt(settings.FindIndexByKey(key), value);
}

void SetText(CSessionSettings& settings, const char* key, const std::string& value) {
    settings.SetString(settings.FindIndexByKey(key), value);
}

}  // namespace

bool LoadSessionSource(const RunOptions& options, CSessionSettings& settings, KeyMap& keys,
                       std::string& error) {
    if (options.source == SessionSource::SessionFile) {
        // A session file is used as it stands: no host, port or type is written over it.
        return LoadFile(options.sessionFile, settings, keys, error);
    }
    // An empty path skips loading, and the settings keep their current values before the overrides
    // below.
    const std::string file = FindTemplateFile(DefaultTemplateFolders(ProgramFolder()), kDefaultTemplateName);
    if (!file.empty() && !LoadFile(file, settings, keys, error)) {
        return false;
    }
    if (options.source == SessionSource::Host) {
        SetInt(settings, "HostType", kHostTelnet);
        SetText(settings, "HostName", options.hostName);
        // The proxy is emptied so that a proxy from the template does not carry over.
        SetText(settings, "Proxy", "");
        // The port is 23 unless the argument gave one.
        SetInt(settings, "Port", options.port);
    } else if (options.source == SessionSource::Ssh) {
        SetInt(settings, "HostType", kHostSsh);
        SetText(settings, "HostName", options.hostName);
        SetText(settings, "Proxy", "");
        // The port is 22 unless the argument gave one, as ParseSshTarget presets it.
        SetInt(settings, "Port", options.port);
        // The template's UserID stays unless a user was given.
        if (!options.userName.empty()) {
            SetText(settings, "UserID", options.userName);
        }
    } else if (options.source == SessionSource::Local) {
        // Local only changes the type; the host name and port stay as loaded.
        SetInt(settings, "HostType", kHostLocal);
    }
    return true;
}

bool ApplySetOption(CSessionSettings& settings, const std::string& key, const std::string& value,
                    std::string& error) {
    const auto [name, index] = SplitIndex(key);
    const int row = settings.FindIndexByKey(name);
    if (row < 0) {
        error = "unknown setting key: " + name;
        return false;
    }
    return index ? SetElement(settings, row, *index, value, error) : SetWhole(settings, row, value, error);
}

std::string CurrentPageText(const CVT420Terminal& terminal) {
    // The screen lock is held across all rows rather than taken per row, so the rows are read
    // together.
    std::lock_guard lock(terminal.ScreenLock());
    const CScreenBuffer& screen = terminal.Screen();
    std::string text;
    for (int row = 0; row < screen.LinesPerPage(); ++row) {
        const ScreenLine line = screen.GetPageLine(row);
        // A row with no characters still gives its '\n', so the text always has LinesPerPage
        // lines.
        if (line.characters != nullptr) {
            text +=
                RowText(std::span<const char16_t>(line.characters, static_cast<size_t>(terminal.Columns())));
        }
        text += '\n';
    }
    return text;
}
