// The built-in dialer for Hayes-compatible modems on a serial device: it lists
// the modems of the profile's "Modems" section, places calls with the modem's
// init string and ATDT, and hangs them up. One object serves the whole process
// (the application owns it and hands it to every modem session).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "transport/serial_port.h"

// Result codes of a Hayes modem, verbose or numeric (ATV0).
enum class ModemResult { None, Ok, Connect, Ring, NoCarrier, Error, NoDialtone, Busy, NoAnswer };
// The result code a reply line carries (None for echoes and other text).
ModemResult ClassifyModemLine(const std::string& line);
// Parses a "Modems" entry "name,device,init" (the init string may hold commas).
ModemEntry ParseModemEntry(const std::string& value);
// Digits and the Hayes dial modifiers; anything else (a CR or ';' would start a
// new command) is refused before it reaches the modem.
bool IsDialableNumber(const std::string& number);

// One call placed by the dialer; the session works on its port.
class CModemCall {
public:
    CModemCall(std::shared_ptr<CSerialPort> port, std::string leftover);

    const std::shared_ptr<CSerialPort>& Port() const { return port_; }
    // Bytes that followed the CONNECT line in the same read (the host's first output).
    const std::string& Leftover() const { return leftover_; }
    // Whether DCD was present when the call connected (only then is its loss a hang-up).
    bool CarrierAtConnect() const { return carrierAtConnect_; }
    // The modem said NO CARRIER (it is back in command mode) or the device went away.
    void MarkCarrierLost() { carrierLost_ = true; }
    void MarkDeviceGone() { deviceGone_ = true; }
    bool CarrierLost() const { return carrierLost_; }
    bool DeviceGone() const { return deviceGone_; }
    void ReleasePort() { port_.reset(); }

private:
    std::shared_ptr<CSerialPort> port_;
    std::string leftover_;
    bool carrierAtConnect_ = false;
    std::atomic<bool> carrierLost_{false};
    std::atomic<bool> deviceGone_{false};
};

struct CDialerTimings {
    std::chrono::milliseconds command{5000};  // reply to the init string, to ATH, to +++
    std::chrono::milliseconds dial{120000};   // reply to ATDT (the modem's own S7 is shorter)
    std::chrono::milliseconds guard{1000};    // silence around the +++ escape
    std::chrono::milliseconds dtrDrop{500};   // DTR held low to hang up
};

class CTapiDialer {
public:
    static constexpr const char* kNoModemText =
        "No modem installed. Please add your modem to the \"Modems\" section of Zorvane.conf.";
    // The "Failed to make a call. (Err# %d)" number for a refused dial command:
    // the Hayes numeric code of ERROR.
    static constexpr int kErrorCode = 4;

    explicit CTapiDialer(IPlatform& platform) : platform_(platform) {}

    void SetTimings(const CDialerTimings& timings);

    // The dialer is built in: always available.
    bool EnsureTapi();
    // Names of the modems "Modem1", "Modem2", ... of the "Modems" section, up
    // to the first missing one; the list position is the device identifier.
    std::vector<std::string> ListModems() const;
    std::optional<ModemEntry> Modem(int device) const;
    // The platform's configuration dialog for the modem; accepted values are
    // written back to the profile. False when cancelled or not storable.
    bool ConfigureModem(int device);

    // Places a call; one dialling at a time (a second waits, and can be cancelled
    // while it waits). `cancelFd` readable ends the attempt ("Canceled.").
    // `message` receives the text for the session screen.
    bool Dial(int device, const std::string& number, std::string& message, int cancelFd,
              std::unique_ptr<CModemCall>& call);
    // The port of a connected call, or null.
    std::shared_ptr<CSerialPort> GetCommHandle(const CModemCall& call) const;
    // Ends the call: DTR dropped, or the +++ escape, then ATH; the device is closed.
    void HangUp(CModemCall& call);

private:
    enum class Wait { Result, Timeout, Cancelled, Gone };
    struct Reply {
        Wait wait = Wait::Timeout;
        ModemResult result = ModemResult::None;
        std::string leftover;
    };

    CDialerTimings Timings() const;
    // Takes the one dialling turn, waiting (cancellably) while another dials.
    bool BeginDialling(int cancelFd);
    void EndDialling();
    bool DialLocked(const ModemEntry& modem, const std::string& number, std::string& message, int cancelFd,
                    std::unique_ptr<CModemCall>& call);
    static bool SendCommand(CSerialPort& port, const std::string& command, int cancelFd);
    static Reply WaitForResult(CSerialPort& port, std::chrono::milliseconds timeout, int cancelFd);

    IPlatform& platform_;
    mutable std::mutex timingsLock_;
    CDialerTimings timings_;
    std::mutex dialLock_;
    std::condition_variable dialFree_;
    bool dialling_ = false;  // under dialLock_
};
