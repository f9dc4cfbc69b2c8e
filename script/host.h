// What the built-in objects `term` and `sys` ask of the session and of the
// local system. The terminal implements it for a live session; tests use a
// fake that records every call.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"

// A file opened by `sys.OpenFile`.
class IScriptFile {
public:
    virtual ~IScriptFile() = default;
    // Writes the bytes as they are; false when they could not be written.
    virtual bool Write(std::string_view bytes) = 0;
    virtual void Close() = 0;
};

// Outcome of assigning a setting.
enum class ScriptSettingResult {
    Stored,        // stored (or equal to the present value) and applied
    NotFound,      // unknown key, a kind that cannot be set, or an index out of range
    InvalidValue,  // a value the settings pages could not produce
};

// Called for every character the host displays while a wait with a callback
// is pending. It may raise a CScriptException.
using ScriptCharacterCallback = std::function<void(char character)>;

// A time limit: no value means no limit.
using ScriptTimeLimit = std::optional<std::chrono::milliseconds>;

// The session and system services the built-in objects use, apart from
// waiting: the terminal's session implements these.
class IScriptSession {
public:
    virtual ~IScriptSession() = default;

    // --- term ---
    // Reads a setting by key, with an element index for array settings.
    // No value when the key, its kind or the index does not allow it.
    virtual std::optional<ScriptValue> GetSetting(const std::string& key, std::optional<int> index) = 0;
    // Converts the value to the setting's type (ScriptValue::ToNumber or
    // ToString) and, when it differs, stores it and applies the change to the
    // live session. Integer values go through CheckScriptSettingValue
    // (setting_rules.h) first.
    virtual ScriptSettingResult SetSetting(const std::string& key, std::optional<int> index,
                                           const ScriptValue& value) = 0;
    // Sends script text; the session decodes the key sequence notation
    // ("<CR>") and hands the bytes to its transport.
    virtual void Send(const std::string& text) = 0;
    // Looks up a menu path and posts its command; false when it names nothing.
    virtual bool DoMenu(const std::string& path) = 0;

    // --- sys ---
    virtual void PlaySound(const std::string& file) = 0;
    virtual void MessageBox(const std::string& text) = 0;
    // Null when the file cannot be opened with that mode.
    virtual std::unique_ptr<IScriptFile> OpenFile(const std::string& name, const std::string& mode) = 0;
};

// Everything a running script asks of its surroundings: the session's
// services, and what must end when the script is stopped: waiting for host
// text, sleeping and running commands.
class IScriptHost : public IScriptSession {
public:
    // Waits until the host displays one of the patterns (empty patterns never
    // match) and returns the one that matched, or "" when the time ran out.
    // A callback sees every displayed character first. An error that the
    // callback raises ends the wait and is raised again from here.
    virtual std::string Wait(const std::vector<std::string>& patterns, ScriptTimeLimit limit,
                             const ScriptCharacterCallback& callback) = 0;
    // The next count displayed characters, or those that came before the time ran out.
    virtual std::string Get(int count, ScriptTimeLimit limit) = 0;
    virtual void Sleep(std::chrono::milliseconds time) = 0;
    // Runs a command through the shell and gives its result as C's system()
    // does; a stop request ends the command and everything it started.
    virtual int System(const std::string& command) = 0;
    // Polled before every statement and every round of a loop: true asks the
    // script to end quietly (its session is closing).
    virtual bool StopRequested() = 0;
};
