// A script host for tests: settings in maps, host text from a string, and a
// record of every call the built-in objects make.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "script/host.h"
#include "script/matcher.h"
#include "script/stdio_file.h"

struct FakeFileRecord {
    std::string content;
    bool closed = false;
};

class CFakeScriptHost : public IScriptHost {
public:
    // Plain settings and array settings; assigning converts to the stored kind.
    std::map<std::string, ScriptValue> settings;
    std::map<std::string, std::vector<ScriptValue>> arrays;
    // Keys whose assignments are recorded as given, whatever their kind.
    std::map<std::string, ScriptValue> captured;
    // Refuses values as the settings pages would; true means acceptable.
    std::function<bool(const std::string&, const ScriptValue&)> validate;
    // The text the host "displays", consumed by Wait and Get.
    std::string incoming;
    std::set<std::string> menuPaths;
    std::map<std::string, std::shared_ptr<FakeFileRecord>> files;
    int systemResult = 0;
    // StopRequested answers true once it has been asked this often (-1: never).
    long stopAfterPolls = -1;
    long polls = 0;
    // Every call, in order: "Send:text", "Wait:a|b:limit", "Get:3:limit",
    // "DoMenu:path", "PlaySound:f", "Sleep:ms", "MessageBox:text",
    // "OpenFile:name:mode", "System:cmd".
    std::vector<std::string> calls;
    // Every stored setting, in order: "Key=value" or "Key[i]=value".
    std::vector<std::string> setLog;

    std::optional<ScriptValue> GetSetting(const std::string& key, std::optional<int> index) override {
        if (auto it = arrays.find(key); it != arrays.end()) {
            if (!index || *index >= static_cast<int>(it->second.size())) {
                return std::nullopt;
            }
            return it->second[*index];
        }
        auto it = settings.find(key);
        if (it == settings.end() || index) {
            return std::nullopt;
        }
        return it->second;
    }

    ScriptSettingResult SetSetting(const std::string& key, std::optional<int> index,
                                   const ScriptValue& value) override {
        if (captured.count(key) != 0) {
            captured[key] = value;
            return ScriptSettingResult::Stored;
        }
        ScriptValue* slot = Slot(key, index);
        if (slot == nullptr) {
            return ScriptSettingResult::NotFound;
        }
        ScriptValue converted = slot->Kind() == ScriptValueKind::Number
                                    ? ScriptValue::Number(value.ToNumber())
                                    : ScriptValue::String(value.ToString());
        if (validate && !validate(key, converted)) {
            return ScriptSettingResult::InvalidValue;
        }
        *slot = converted;
        setLog.push_back(key + (index ? "[" + std::to_string(*index) + "]" : "") + "=" +
                         converted.ToString());
        return ScriptSettingResult::Stored;
    }

    void Send(const std::string& text) override { calls.push_back("Send:" + text); }

    std::string Wait(const std::vector<std::string>& patterns, ScriptTimeLimit limit,
                     const ScriptCharacterCallback& callback) override {
        std::string joined;
        for (const std::string& pattern : patterns) {
            joined += (joined.empty() ? "" : "|") + pattern;
        }
        calls.push_back("Wait:" + joined + ":" + Limit(limit));
        CScriptMatcher matcher;
        matcher.SetPatterns(patterns);
        return Consume(matcher, callback);
    }

    std::string Get(int count, ScriptTimeLimit limit) override {
        calls.push_back("Get:" + std::to_string(count) + ":" + Limit(limit));
        CScriptMatcher matcher;
        matcher.SetCount(count);
        return Consume(matcher, {});
    }

    bool DoMenu(const std::string& path) override {
        calls.push_back("DoMenu:" + path);
        return menuPaths.count(path) != 0;
    }

    void PlaySound(const std::string& file) override { calls.push_back("PlaySound:" + file); }
    void Sleep(std::chrono::milliseconds time) override {
        calls.push_back("Sleep:" + std::to_string(time.count()));
    }
    void MessageBox(const std::string& text) override { calls.push_back("MessageBox:" + text); }

    std::unique_ptr<IScriptFile> OpenFile(const std::string& name, const std::string& mode) override {
        calls.push_back("OpenFile:" + name + ":" + mode);
        if (!IsValidFileMode(mode) || name.empty()) {
            return nullptr;
        }
        auto record = std::make_shared<FakeFileRecord>();
        files[name] = record;
        return std::make_unique<CFile>(record);
    }

    int System(const std::string& command) override {
        calls.push_back("System:" + command);
        return systemResult;
    }

    bool StopRequested() override { return stopAfterPolls >= 0 && ++polls > stopAfterPolls; }

private:
    class CFile : public IScriptFile {
    public:
        explicit CFile(std::shared_ptr<FakeFileRecord> record) : m_record(std::move(record)) {}
        ~CFile() override { Close(); }
        bool Write(std::string_view bytes) override {
            m_record->content.append(bytes);
            return true;
        }
        void Close() override { m_record->closed = true; }

    private:
        std::shared_ptr<FakeFileRecord> m_record;
    };

    ScriptValue* Slot(const std::string& key, std::optional<int> index) {
        if (auto it = arrays.find(key); it != arrays.end()) {
            return index && *index < static_cast<int>(it->second.size()) ? &it->second[*index] : nullptr;
        }
        auto it = settings.find(key);
        return it == settings.end() || index ? nullptr : &it->second;
    }

    static std::string Limit(ScriptTimeLimit limit) {
        return limit ? std::to_string(limit->count()) : "none";
    }

    // Displays the incoming text character by character until the matcher
    // is satisfied; running out of text is a time-out.
    std::string Consume(CScriptMatcher& matcher, const ScriptCharacterCallback& callback) {
        size_t used = 0;
        while (used < incoming.size()) {
            const char c = incoming[used++];
            if (callback) {
                callback(c);
            }
            if (matcher.Feed(static_cast<unsigned char>(c))) {
                incoming.erase(0, used);
                return matcher.Result();
            }
        }
        // Out of text: a time-out. A Get gives what it collected, a Wait "".
        incoming.clear();
        return matcher.Result();
    }
};
