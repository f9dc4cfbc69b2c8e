/*
 * Emulates a Hayes modem behind a pseudo-terminal for the modem tests. One thread owns the master
 * side: it polls the master and a wakeup descriptor, sends bytes to either the command parser or
 * the online data path, and runs actions that test threads queue through Post. Configuration and
 * recorded results sit under `lock_` and are announced through `changed_`. The line buffer, echo,
 * dialling and escape timing are touched only on that thread.
 */
#include "tests/modem/scripted_modem.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace modem_test {

using Clock = std::chrono::steady_clock;

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

// If openpty fails, `valid_` stays false and no thread starts. If the symlink fails, the
// descriptors are kept but the modem is not valid and never answers.
CScriptedModem::CScriptedModem(std::string devicePath) : devicePath_(std::move(devicePath)) {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        return;
    }
    master_.Reset(master);
    slave_.Reset(slave);
    ::unlink(devicePath_.c_str());
    valid_ = ::symlink(name, devicePath_.c_str()) == 0;
    if (valid_) {
        thread_ = std::thread([this] { Run(); });
    }
}

// `stop_` is set under the lock and the wakeup is signalled so that a poll blocked with no timeout
// returns and the loop sees the flag before join.
CScriptedModem::~CScriptedModem() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.Signal();
    if (thread_.joinable()) {
        thread_.join();
    }
    ::unlink(devicePath_.c_str());
}

void CScriptedModem::SetAnswer(const std::string& number, Answer answer) {
    std::lock_guard guard(lock_);
    answers_[number] = answer;
}

void CScriptedModem::SetGreeting(const std::string& text) {
    std::lock_guard guard(lock_);
    greeting_ = text;
}

void CScriptedModem::SetMuted(bool muted) {
    std::lock_guard guard(lock_);
    muted_ = muted;
}

void CScriptedModem::Refuse(const std::string& command) {
    std::lock_guard guard(lock_);
    refused_.insert(command);
}

void CScriptedModem::SetGuard(std::chrono::milliseconds guard) {
    std::lock_guard lock(lock_);
    guard_ = guard;
}

void CScriptedModem::ReleaseHold() {
    // Runs on the modem thread because `dialling_` belongs to it. It connects whichever dial is
    // waiting, whether its number was Hold or Silence, and does nothing if no dial is pending.
    Post([this] {
        if (dialling_) {
            dialling_ = false;
            Reply("CONNECT 9600");
            std::lock_guard guard(lock_);
            online_ = true;
        }
    });
}

void CScriptedModem::SendData(const std::string& bytes) {
    Post([this, bytes] { WriteLine(bytes); });
}

void CScriptedModem::HangUpWithNoCarrier() {
    Post([this] {
        {
            std::lock_guard guard(lock_);
            online_ = false;
        }
        Reply("NO CARRIER");
    });
}

void CScriptedModem::CloseLine() {
    Post([this] {
        slave_.Reset();
        master_.Reset();
        std::lock_guard guard(lock_);
        online_ = false;
    });
}

std::vector<std::string> CScriptedModem::Commands() const {
    std::lock_guard guard(lock_);
    return commands_;
}

bool CScriptedModem::WaitForCommand(const std::string& command, std::chrono::milliseconds guard) const {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, guard, [&] {
        return std::find(commands_.begin(), commands_.end(), command) != commands_.end();
    });
}

std::string CScriptedModem::Data() const {
    std::lock_guard guard(lock_);
    return data_;
}

bool CScriptedModem::WaitForData(const std::string& text, std::chrono::milliseconds guard) const {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, guard, [&] { return data_.find(text) != std::string::npos; });
}

bool CScriptedModem::Online() const {
    std::lock_guard guard(lock_);
    return online_;
}

void CScriptedModem::Post(std::function<void()> action) {
    {
        std::lock_guard guard(lock_);
        posted_.push_back(std::move(action));
    }
    wake_.Signal();
}

// The queue is swapped out under the lock and run outside it, because actions such as ReleaseHold
// take `lock_` themselves and a std::mutex cannot be locked twice.
void CScriptedModem::RunPosted() {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard guard(lock_);
        actions.swap(posted_);
    }
    for (const auto& action : actions) {
        action();
    }
}

void CScriptedModem::Run() {
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (stop_) {
                return;
            }
        }
        // After CloseLine resets the master, only the wakeup descriptor is polled.
        pollfd fds[2] = {{wake_.Fd(), POLLIN, 0}, {master_.Get(), POLLIN, 0}};
        // While an escape is pending, poll wakes every 5 ms so CheckEscape can finish it once the
        // guard has passed with no further data.
        const int timeout = escapePending_ ? 5 : -1;
        // A poll error other than EINTR ends the thread for good.
        if (::poll(fds, master_.Valid() ? 2 : 1, timeout) < 0 && errno != EINTR) {
            return;
        }
        if (fds[0].revents != 0) {
            wake_.Drain();
            RunPosted();
        }
        if (master_.Valid() && (fds[1].revents & POLLIN) != 0) {
            char buffer[1024];
            const ssize_t got = ::read(master_.Get(), buffer, sizeof buffer);
            if (got > 0) {
                Receive(buffer, static_cast<size_t>(got));
            }
        }
        CheckEscape();
    }
}

void CScriptedModem::Receive(const char* bytes, size_t count) {
    if (Online()) {
        ReceiveOnline(bytes, count);
        return;
    }
    // The Silence and Hold answers end this way. Any bytes from the session break off the dial,
    // and the bytes themselves are dropped.
    if (dialling_) {
        // Any character ends a dial in progress.
        dialling_ = false;
        Reply("NO CARRIER");
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        ReceiveCommand(bytes[i]);
    }
}

// "+++" alone after a guard time of silence is the escape once another guard
// time passes without data; anything else is data for the host.
void CScriptedModem::ReceiveOnline(const char* bytes, size_t count) {
    const std::string text(bytes, count);
    const Clock::time_point now = Clock::now();
    std::chrono::milliseconds guard;
    {
        std::lock_guard lock(lock_);
        guard = guard_;
    }
    // For example, with a 20 ms guard and the last data at t=0, "+++" read at t=30 counts as quiet
    // and becomes due at t=50. Data read before t=50 puts the three characters back into the data
    // stream ahead of it.
    const bool quietBefore = now - lastData_ >= guard;
    lastData_ = now;
    // The escape is seen only when one read returns exactly "+++". If the characters arrive spread
    // over several reads, or mixed with other bytes, they are data.
    if (text == "+++" && quietBefore && !escapePending_) {
        escapePending_ = true;
        escapeAt_ = now + guard;
        return;
    }
    std::lock_guard lock(lock_);
    if (escapePending_) {
        data_ += "+++";
        escapePending_ = false;
    }
    data_ += text;
    changed_.notify_all();
}

void CScriptedModem::CheckEscape() {
    if (!escapePending_ || Clock::now() < escapeAt_) {
        return;
    }
    escapePending_ = false;
    bool muted = false;
    {
        std::lock_guard guard(lock_);
        // The escape ends online mode and is logged as the command "+++", so tests can check it
        // was not taken as data.
        online_ = false;
        commands_.push_back("+++");
        muted = muted_;
    }
    changed_.notify_all();
    if (!muted) {
        Reply("OK");
    }
}

void CScriptedModem::ReceiveCommand(char c) {
    if (echo_) {
        WriteLine(std::string(1, c));
    }
    if (c == '\r') {
        const std::string line = line_;
        line_.clear();
        if (!line.empty()) {
            Execute(line);
        }
    } else if (c != '\n' && line_.size() < 256) {
        line_.push_back(c);
    }
}

void CScriptedModem::Execute(const std::string& line) {
    // The command is logged before the muted and "AT" checks, so even unanswered lines show up in
    // Commands. Refuse matches against this upper-cased form.
    const std::string command = Upper(line);
    bool muted = false;
    bool refused = false;
    {
        std::lock_guard guard(lock_);
        commands_.push_back(command);
        muted = muted_;
        refused = refused_.count(command) != 0;
    }
    changed_.notify_all();
    if (muted || command.rfind("AT", 0) != 0) {
        return;
    }
    if (refused) {
        Reply("ERROR");
    } else if (command.rfind("ATDT", 0) == 0 || command.rfind("ATD", 0) == 0) {
        // For example, "atdt5551000" becomes the number "5551000", and "ATD5551000" gives the same
        // number. Text such as "555;ATH" stays a single number, which has no answer and gets NO
        // CARRIER.
        Dial(command.substr(command.rfind("ATDT", 0) == 0 ? 4 : 3));
    } else if (command == "ATE0" || command == "ATE1") {
        echo_ = command == "ATE1";
        Reply("OK");
    } else {
        Reply("OK");  // AT, ATZ, ATH and any other setting
    }
}

void CScriptedModem::Dial(const std::string& number) {
    Answer answer = Answer::NoCarrier;
    std::string greeting;
    {
        std::lock_guard guard(lock_);
        const auto found = answers_.find(number);
        if (found != answers_.end()) {
            answer = found->second;
        }
        greeting = greeting_;
    }
    switch (answer) {
        case Answer::Connect: {
            // CONNECT and the greeting go out in one write, so the session gets its first data in
            // the same read as the result code.
            WriteLine("\r\nCONNECT 9600\r\n" + greeting);
            // This counts as data, so a "+++" right after CONNECT is not quiet until one guard
            // time has passed.
            lastData_ = Clock::now();
            std::lock_guard guard(lock_);
            online_ = true;
            break;
        }
        case Answer::Busy:
            Reply("BUSY");
            break;
        case Answer::NoCarrier:
            Reply("NO CARRIER");
            break;
        case Answer::NoDialtone:
            Reply("NO DIALTONE");
            break;
        case Answer::Error:
            Reply("ERROR");
            break;
        case Answer::Silence:
        case Answer::Hold:
            // No result code is sent. The dial stays open until ReleaseHold or bytes from the
            // session end it.
            dialling_ = true;
            break;
    }
}

// Result codes are framed by CR LF on both sides, in the verbose Hayes form.
void CScriptedModem::Reply(const std::string& text) {
    WriteLine("\r\n" + text + "\r\n");
}

void CScriptedModem::WriteLine(const std::string& bytes) {
    // After CloseLine nothing is written.
    if (master_.Valid()) {
        [[maybe_unused]] const ssize_t written = ::write(master_.Get(), bytes.data(), bytes.size());
    }
}

}  // namespace modem_test
