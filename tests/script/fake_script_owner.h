// A session for scripts on their own threads: records what they ask of it.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "script/script.h"

// Records what the scripts ask of their session; tests wait for calls with
// a deadline instead of sleeping.
class CFakeOwner : public IScriptOwner {
public:
    // Only the two unindexed keys below have fixed answers; any index or other key gives nullopt.
    std::optional<ScriptValue> GetSetting(const std::string& key, std::optional<int> index) override {
        if (index) {
            return std::nullopt;
        }
        if (key == "UserID") {
            return ScriptValue::String("alice");
        }
        if (key == "Password") {
            return ScriptValue::String("secret");
        }
        return std::nullopt;
    }
    // Every write is refused with NotFound, so scripts cannot change this session.
    ScriptSettingResult SetSetting(const std::string&, std::optional<int>, const ScriptValue&) override {
        return ScriptSettingResult::NotFound;
    }
    void Send(const std::string& text) override { Record("Send:" + text); }
    bool DoMenu(const std::string& path) override {
        Record("DoMenu:" + path);
        return true;
    }
    void PlaySound(const std::string& file) override { Record("PlaySound:" + file); }
    // A box whose text starts with "hold" stays open until ReleaseBoxes().
    void MessageBox(const std::string& text) override {
        Record("MessageBox:" + text);
        // rfind at position 0 is a prefix test. The call is recorded before blocking, so a test
        // can see the box is open while the script thread waits.
        if (text.rfind("hold", 0) == 0) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_boxesReleased; });
        }
    }
    std::unique_ptr<IScriptFile> OpenFile(const std::string&, const std::string&) override { return nullptr; }
    void ShowScriptError(const std::string& report) override { Record("Error:" + report); }
    void ShowMessage(const std::string& text) override { Record("Message:" + text); }
    void WriteDebugLog(const std::string& text) override { Record("Debug:" + text); }

    // Waits on the condition variable that Record notifies and searches the whole history, so a
    // call made before the wait still counts. Returns false if the call is not seen within limit.
    bool WaitForCall(const std::string& call, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(
            lock, limit, [&] { return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end(); });
    }
    // Returns a copy taken under the lock so callers can inspect it while script threads keep
    // recording.
    std::vector<std::string> Calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void ReleaseBoxes() {
        std::lock_guard lock(m_mutex);
        m_boxesReleased = true;
        // notify_all wakes both held MessageBox calls and WaitForCall waiters. The flag is never
        // cleared, so later "hold" boxes return at once.
        m_changed.notify_all();
    }

private:
    void Record(std::string call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    // Guarded by m_mutex, as are m_calls and every wait on m_changed.
    bool m_boxesReleased = false;
};
