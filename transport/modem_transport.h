// A session through a Hayes modem: the built-in dialer places the call, then the
// session works like a serial one on the modem's line, watching for the call's end.
#pragma once

#include <memory>
#include <string>

#include "transport/serial_line_transport.h"
#include "transport/tapi_dialer.h"

// Finds a "NO CARRIER" line in a byte stream, across chunk boundaries.
class CNoCarrierWatch {
public:
    // True when the text completed within these bytes.
    bool Feed(const uint8_t* data, size_t length);

private:
    size_t matched_ = 0;
    bool lineStart_ = true;
};

class CModemTransport final : public CSerialLineTransport {
public:
    CModemTransport(IPlatform& platform, CTapiDialer& dialer);
    ~CModemTransport() override;

    // A live call keeps its settings; only a changed connection type is reported.
    bool ApplySettings(const ITransportSettings& settings) override;
    // "Phone# %s" with HostName.
    std::string Describe(const ITransportSettings& settings) const override;

protected:
    bool Open() override;
    bool Close() override;
    // Loss of carrier (DCD that was present at connect drops).
    bool LineLost() override;
    // The modem's "NO CARRIER": the remote side hung up.
    bool InspectReceived(const uint8_t* data, size_t length) override;
    void DeviceGone() override;

private:
    void Show(const std::string& text);

    CTapiDialer& dialer_;
    std::unique_ptr<CModemCall> call_;  // reader thread only
    CNoCarrierWatch noCarrier_;
};
