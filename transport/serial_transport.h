// A session on a local serial line: COMn is /dev/ttyS(n-1) or the device the
// profile's "Ports" section names for it.
#pragma once

#include <atomic>
#include <string>

#include "transport/serial_line_transport.h"

class CSerialTransport final : public CSerialLineTransport {
public:
    explicit CSerialTransport(IPlatform& platform);
    ~CSerialTransport() override;

    // With the same connection type and port, applies the line parameters
    // (flow control included) to the open line at once; otherwise asks for a
    // restart. A speed the driver cannot set is reported in a message box.
    bool ApplySettings(const ITransportSettings& settings) override;
    // "COM%d" with Port + 1.
    std::string Describe(const ITransportSettings& settings) const override;

    // The line parameters the settings ask for.
    static CLineSettings LineFrom(const ITransportSettings& settings);

protected:
    bool Open() override;
    bool Close() override;

private:
    bool ApplyLine(CSerialPort& port, const CLineSettings& line, const std::string& caption) const;

    std::atomic<int> openPort_{-1};
};
