/*
 * Drives an AT-command modem on a serial device. Modem entries are read from and written to the
 * "Modems" profile section. Dial lets one dial run at a time; it opens the device, sends the init
 * string and then ATDT, and reads reply lines until a result code. On CONNECT it hands the open
 * port, with any bytes read past the reply, to a CModemCall. Every wait also polls an optional
 * cancel descriptor. HangUp drops DTR, or else uses the +++ escape and ATH.
 */
#include "transport/tapi_dialer.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char kSection[] = "Modems";
const char kNotAvailable[] = "Modem not available.";
const char kLineNotAvailable[] = "Line not available or functional.";
const char kBusy[] = "Disconnected or busy.";
const char kConnected[] = "Connected.";
const char kCanceled[] = "Canceled.";

// Characters past this length are dropped from the line being collected, so an overlong line
// matches no code.
constexpr size_t kMaxReplyLine = 256;  // longer "lines" are not result codes

// Each result is listed in both its word and its digit form. Textual CONNECT lines with a suffix
// are matched in ClassifyModemLine before this table is searched.
constexpr struct {
    const char* text;
    ModemResult result;
} kResultCodes[] = {
    {"OK", ModemResult::Ok},
    {"0", ModemResult::Ok},
    {"RING", ModemResult::Ring},
    {"2", ModemResult::Ring},
    {"NO CARRIER", ModemResult::NoCarrier},
    {"3", ModemResult::NoCarrier},
    {"ERROR", ModemResult::Error},
    {"4", ModemResult::Error},
    {"NO DIALTONE", ModemResult::NoDialtone},
    {"NO DIAL TONE", ModemResult::NoDialtone},
    {"6", ModemResult::NoDialtone},
    {"BUSY", ModemResult::Busy},
    {"7", ModemResult::Busy},
    {"NO ANSWER", ModemResult::NoAnswer},
    {"8", ModemResult::NoAnswer},
    {"1", ModemResult::Connect},
};

// What the screen says for a reply to ATDT.
constexpr struct {
    // Any non-CONNECT reply not listed here, including a time-out, keeps the kBusy message that
    // DialLocked starts from.
    ModemResult result;
    const char* message;
} kDialMessages[] = {
    {ModemResult::NoDialtone, kLineNotAvailable},
    {ModemResult::Busy, kBusy},
    {ModemResult::NoCarrier, kBusy},
    {ModemResult::NoAnswer, kBusy},
    {ModemResult::Ok, kBusy},
};

// Only spaces and tabs are stripped, for example "  OK\t" becomes "OK". An all-blank string gives
// an empty one.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A negative descriptor means no cancelling, and poll is then skipped. The descriptor is not
// drained, so once it is readable, every later check reports a cancel.
bool IsCancelled(int cancelFd) {
    pollfd entry{cancelFd, POLLIN, 0};
    return cancelFd >= 0 && ::poll(&entry, 1, 0) > 0;
}

// Clamps a passed deadline to 0, which WaitForResult takes as its time-out.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ModemResult ClassifyModemLine(const std::string& line) {
    const std::string text = Trim(line);
    // "CONNECT", "CONNECT 9600" and "CONNECT/ARQ" all count, but "CONNECTED" does not, because its
    // eighth character is 'E'.
    if (text.rfind("CONNECT", 0) == 0 && (text.size() == 7 || text[7] == ' ' || text[7] == '/')) {
        return ModemResult::Connect;
    }
    for (const auto& code : kResultCodes) {
        if (text == code.text) {
            return code.result;
        }
    }
    return ModemResult::None;
}

// Splits at the first two commas only, so the init string may keep its own commas. For example,
// "Modem A, /dev/ttyS0, ATZ,E0" gives the name "Modem A", the device "/dev/ttyS0" and the init
// "ATZ,E0". With no comma, only the name is set.
ModemEntry ParseModemEntry(const std::string& value) {
    ModemEntry entry;
    const size_t first = value.find(',');
    entry.name = Trim(value.substr(0, first));
    if (first == std::string::npos) {
        return entry;
    }
    const size_t second = value.find(',', first + 1);
    entry.device =
        Trim(value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    if (second != std::string::npos) {
        entry.init = Trim(value.substr(second + 1));
    }
    return entry;
}

bool IsDialableNumber(const std::string& number) {
    static constexpr char kDialable[] = "0123456789*#,()-. WwPpTt!@ABCDabcd";
    // The check for '\0' is needed because strchr finds the terminator of kDialable. Without it, a
    // NUL byte would pass as dialable. Neither ';' nor a carriage return is in the set, so the
    // number cannot end the ATDT line early.
    return !number.empty() && number.size() <= 64 && std::all_of(number.begin(), number.end(), [](char c) {
        return c != '\0' && std::strchr(kDialable, c);
    });
}

CModemCall::CModemCall(std::shared_ptr<CSerialPort> port, std::string leftover)
    : port_(std::move(port)), leftover_(std::move(leftover)) {
    // Records whether carrier was present when the call began.
    carrierAtConnect_ = port_ && port_->CarrierState() == CSerialPort::Carrier::Present;
}

void CTapiDialer::SetTimings(const CDialerTimings& timings) {
    std::lock_guard guard(timingsLock_);
    timings_ = timings;
}

CDialerTimings CTapiDialer::Timings() const {
    std::lock_guard guard(timingsLock_);
    return timings_;
}

bool CTapiDialer::EnsureTapi() {
    return true;
}

std::vector<std::string> CTapiDialer::ListModems() const {
    std::vector<std::string> names;
    // Counts up from Modem1 and stops at the first missing entry, so a gap in the numbering ends
    // the list.
    for (int device = 0;; ++device) {
        const std::optional<ModemEntry> modem = Modem(device);
        if (!modem) {
            return names;
        }
        names.push_back(modem->name);
    }
}

std::optional<ModemEntry> CTapiDialer::Modem(int device) const {
    if (device < 0 || device >= 1000) {
        return std::nullopt;
    }
    // Device 0 reads key "Modem1". A blank value counts as no modem.
    const std::string key = "Modem" + std::to_string(device + 1);
    const std::string value = platform_.Profile().GetString(kSection, key, "");
    if (Trim(value).empty()) {
        return std::nullopt;
    }
    return ParseModemEntry(value);
}

bool CTapiDialer::ConfigureModem(int device) {
    std::optional<ModemEntry> modem = Modem(device);
    // The platform may edit the entry before it is written back.
    if (!modem || !platform_.ConfigureModem(*modem)) {
        return false;
    }
    // The name and device are comma-separated fields; only the init string may hold commas.
    if (modem->name.empty() || modem->name.find(',') != std::string::npos ||
        modem->device.find(',') != std::string::npos) {
        return false;
    }
    const std::string value = modem->name + "," + modem->device + "," + modem->init;
    return platform_.Profile().WriteString(kSection, "Modem" + std::to_string(device + 1), value);
}

bool CTapiDialer::BeginDialling(int cancelFd) {
    std::unique_lock lock(dialLock_);
    // Waits in 100 ms steps so that the cancel descriptor is checked even when no EndDialling
    // notifies.
    while (dialling_) {
        if (IsCancelled(cancelFd)) {
            return false;
        }
        dialFree_.wait_for(lock, 100ms);
    }
    dialling_ = true;
    return true;
}

void CTapiDialer::EndDialling() {
    {
        std::lock_guard lock(dialLock_);
        dialling_ = false;
    }
    dialFree_.notify_all();
}

bool CTapiDialer::Dial(int device, const std::string& number, std::string& message, int cancelFd,
                       std::unique_ptr<CModemCall>& call) {
    // Cleared first so that every failing path leaves the caller with no call.
    call.reset();
    if (!BeginDialling(cancelFd)) {
        message = kCanceled;
        return false;
    }
    const std::optional<ModemEntry> modem = Modem(device);
    bool connected = false;
    if (!modem) {
        message = kNotAvailable;
    } else {
        connected = DialLocked(*modem, number, message, cancelFd, call);
    }
    // Reached on every path once BeginDialling has succeeded, which frees the next dialler.
    EndDialling();
    return connected;
}

bool CTapiDialer::DialLocked(const ModemEntry& modem, const std::string& number, std::string& message,
                             int cancelFd, std::unique_ptr<CModemCall>& call) {
    const CDialerTimings timings = Timings();
    std::shared_ptr<CSerialPort> port = CSerialPort::Open(modem.device);
    // Carrier is ignored while dialling (it is absent until the call connects);
    // closing the device drops DTR, which hangs a call up.
    if (!port || !port->ConfigureRaw(true, true)) {
        message = kNotAvailable;
        return false;
    }
    port->SetDtr(true);
    // Discards stale bytes so that an old reply is not taken as the answer to the init string.
    port->FlushInput();
    // With no init string, a bare "AT" still checks that the modem answers OK.
    const std::string init = modem.init.empty() ? "AT" : modem.init;
    if (!SendCommand(*port, init, cancelFd)) {
        message = IsCancelled(cancelFd) ? kCanceled : kNotAvailable;
        return false;
    }
    const Reply ready = WaitForResult(*port, timings.command, cancelFd);
    if (ready.wait == Wait::Cancelled) {
        message = kCanceled;
        return false;
    }
    if (ready.wait != Wait::Result || ready.result != ModemResult::Ok) {
        message = kNotAvailable;  // silent, gone, or refusing its init string
        return false;
    }
    if (!IsDialableNumber(number) || !SendCommand(*port, "ATDT" + number, cancelFd)) {
        message = "Failed to make a call. (Err# " + std::to_string(kErrorCode) + ")";
        return false;
    }
    const Reply reply = WaitForResult(*port, timings.dial, cancelFd);
    if (reply.wait == Wait::Result && reply.result == ModemResult::Connect) {
        call = std::make_unique<CModemCall>(std::move(port), reply.leftover);
        message = kConnected;
        return true;
    }
    if (reply.wait == Wait::Cancelled || reply.wait == Wait::Timeout) {
        // Sends a lone carriage return. A cancel descriptor of -1 is passed so that an already
        // signalled cancel cannot stop this write.
        SendCommand(*port, "", -1);  // any character ends the dialling
    }
    if (reply.wait == Wait::Cancelled) {
        message = kCanceled;
    } else if (reply.wait == Wait::Result && reply.result == ModemResult::Error) {
        message = "Failed to make a call. (Err# " + std::to_string(kErrorCode) + ")";
    } else {
        message = kBusy;
        // Only a real result selects an entry; a time-out or a vanished device keeps kBusy.
        for (const auto& entry : kDialMessages) {
            if (reply.wait == Wait::Result && entry.result == reply.result) {
                message = entry.message;
            }
        }
    }
    return false;
}

std::shared_ptr<CSerialPort> CTapiDialer::GetCommHandle(const CModemCall& call) const {
    return call.Port();
}

void CTapiDialer::HangUp(CModemCall& call) {
    std::shared_ptr<CSerialPort> port = call.Port();
    // The call gives up its port before any hang-up step.
    call.ReleasePort();
    if (!port || call.DeviceGone()) {
        return;
    }
    const CDialerTimings timings = Timings();
    if (port->SetDtr(false)) {
        std::this_thread::sleep_for(timings.dtrDrop);  // the modem hangs up on DTR loss
        return;                                        // closing keeps it low (HUPCL)
    }
    // Skipped when the call reports the carrier as lost.
    if (!call.CarrierLost()) {
        // No modem control lines: leave data mode by the escape sequence, with
        // the guard time of silence before and after it.
        std::this_thread::sleep_for(timings.guard);
        SendCommand(*port, "+++", -1);
        // Also covers the guard time of silence that follows the escape, before the modem replies.
        WaitForResult(*port, timings.guard + timings.command, -1);
    }
    if (SendCommand(*port, "ATH", -1)) {
        WaitForResult(*port, timings.command, -1);
    }
}  // the device closes here

// Writes a command line ("+++" goes out without a carriage return).
bool CTapiDialer::SendCommand(CSerialPort& port, const std::string& command, int cancelFd) {
    const std::string line = command == "+++" ? command : command + "\r";
    size_t written = 0;
    // Each command is allowed two seconds to be written.
    return port.WriteAll(reinterpret_cast<const uint8_t*>(line.data()), line.size(), std::chrono::seconds(2),
                         cancelFd, written);
}

// Reads reply lines until one carries a result code (RING and echoes are
// skipped). Bytes after a CONNECT line are kept: they are the host's.
CTapiDialer::Reply CTapiDialer::WaitForResult(CSerialPort& port, std::chrono::milliseconds timeout,
                                              int cancelFd) {
    // Polls in slices of at most 100 ms until the deadline. The cancel descriptor is checked
    // before the port, and an EINTR poll is retried. Only bytes from the read that held the result
    // line are returned. For example, reading "CONNECT 9600\r\nlogin:" gives Connect with the
    // leftover "login:".
    const Clock::time_point deadline = Clock::now() + timeout;
    std::string line;
    uint8_t buffer[256];
    for (;;) {
        pollfd fds[2] = {{port.Fd(), POLLIN, 0}, {cancelFd, POLLIN, 0}};
        const int left = MillisecondsLeft(deadline);
        if (left == 0) {
            return {Wait::Timeout, ModemResult::None, {}};
        }
        const int ready = ::poll(fds, cancelFd >= 0 ? 2 : 1, std::min(left, 100));
        if (ready < 0 && errno != EINTR) {
            return {Wait::Gone, ModemResult::None, {}};
        }
        if (cancelFd >= 0 && fds[1].revents != 0) {
            return {Wait::Cancelled, ModemResult::None, {}};
        }
        // A slice that timed out or was interrupted just loops back to check the deadline.
        if (ready <= 0 || fds[0].revents == 0) {
            continue;
        }
        size_t count = 0;
        const CSerialPort::ReadResult got = port.Read(buffer, sizeof buffer, count);
        if (got == CSerialPort::ReadResult::Gone) {
            return {Wait::Gone, ModemResult::None, {}};
        }
        for (size_t i = 0; i < count; ++i) {
            const char c = static_cast<char>(buffer[i]);
            if (c != '\r' && c != '\n') {
                if (line.size() < kMaxReplyLine) {
                    line.push_back(c);
                }
                continue;
            }
            // The empty line between CR and LF classifies as None and is skipped, as is any echo
            // of a command.
            const ModemResult result = ClassifyModemLine(line);
            line.clear();
            if (result == ModemResult::None || result == ModemResult::Ring) {
                continue;
            }
            size_t rest = i + 1;
            // Line endings after the result line are skipped, so that the leftover starts with the
            // host's first byte.
            while (rest < count && (buffer[rest] == '\r' || buffer[rest] == '\n')) {
                ++rest;
            }
            return {Wait::Result, result,
                    std::string(reinterpret_cast<const char*>(buffer + rest), count - rest)};
        }
    }
}
