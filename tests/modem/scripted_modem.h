// A small Hayes modem of our own for tests. It holds the master side of a
// pseudo-terminal (and keeps the slave open), links the slave to the path the
// test gives as the modem's device, and answers AT commands on a thread of its
// own: AT, ATZ, ATE0/ATE1, ATDT<number> with the answer chosen for that number,
// the +++ escape after its guard time, ATH. Closing its side of the line is the
// remote hang-up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "transport/sync.h"

namespace modem_test {

class CScriptedModem {
public:
    enum class Answer { Connect, Busy, NoCarrier, NoDialtone, Error, Silence, Hold };

    // Links the slave to `devicePath` (replacing an old link) and starts answering.
    explicit CScriptedModem(std::string devicePath);
    ~CScriptedModem();
    CScriptedModem(const CScriptedModem&) = delete;
    CScriptedModem& operator=(const CScriptedModem&) = delete;

    bool Valid() const { return valid_; }
    const std::string& Device() const { return devicePath_; }

    // Configuration, before the session dials. Numbers without an answer get NO CARRIER.
    void SetAnswer(const std::string& number, Answer answer);
    void SetGreeting(const std::string& text);  // sent right after CONNECT, in the same write
    void SetMuted(bool muted);                  // answers nothing at all
    void Refuse(const std::string& command);    // this command line is answered ERROR
    void SetGuard(std::chrono::milliseconds guard);

    // A dial whose number is Held connects now.
    void ReleaseHold();
    // Online: bytes to the session.
    void SendData(const std::string& bytes);
    // The remote side hangs up: NO CARRIER (the modem stays, in command mode),
    // or the whole line closes.
    void HangUpWithNoCarrier();
    void CloseLine();

    // Every command line received ("ATZ", "ATDT555", "+++", "ATH").
    std::vector<std::string> Commands() const;
    bool WaitForCommand(const std::string& command, std::chrono::milliseconds guard) const;
    // Bytes received while online.
    std::string Data() const;
    bool WaitForData(const std::string& text, std::chrono::milliseconds guard) const;
    bool Online() const;

private:
    void Run();
    void Post(std::function<void()> action);
    void RunPosted();
    void Receive(const char* bytes, size_t count);
    void ReceiveOnline(const char* bytes, size_t count);
    void ReceiveCommand(char c);
    void Execute(const std::string& line);
    void Dial(const std::string& number);
    void CheckEscape();
    void Reply(const std::string& text);
    void WriteLine(const std::string& bytes);

    std::string devicePath_;
    bool valid_ = false;
    CUniqueFd master_;
    CUniqueFd slave_;
    CWakeup wake_;
    bool stop_ = false;  // under lock_

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::function<void()>> posted_;
    std::map<std::string, Answer> answers_;
    std::set<std::string> refused_;
    std::string greeting_;
    bool muted_ = false;
    std::chrono::milliseconds guard_{50};
    std::vector<std::string> commands_;
    std::string data_;
    bool online_ = false;

    // Modem thread only.
    bool echo_ = true;
    bool dialling_ = false;  // waiting on a Silence or Hold number
    std::string line_;
    std::chrono::steady_clock::time_point lastData_{};
    bool escapePending_ = false;
    std::chrono::steady_clock::time_point escapeAt_{};

    std::thread thread_;
};

}  // namespace modem_test
