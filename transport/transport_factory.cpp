/*
 * Builds a session's transport from its connection type. CreateTransportForChoice turns a dialog
 * choice into a host type code and hands it to CreateTransportForHostType, which scans a fixed
 * table for that code and calls the matching creator. An unmatched code, or a modem with no
 * dialer, gives null. Every creator gets the dialer pointer, but only the modem one uses it.
 */
#include "transport/transport_factory.h"

#include "transport/local_transport.h"
#include "transport/modem_transport.h"
#include "transport/serial_transport.h"
#include "transport/ssh_transport.h"
#include "transport/telnet_transport.h"

namespace {

using Creator = std::unique_ptr<CTransport> (*)(IPlatform&, CTapiDialer*);

std::unique_ptr<CTransport> MakeTelnet(IPlatform& platform, CTapiDialer*) {
    return std::make_unique<CTelnetTransport>(platform);
}
std::unique_ptr<CTransport> MakeSerial(IPlatform& platform, CTapiDialer*) {
    return std::make_unique<CSerialTransport>(platform);
}
std::unique_ptr<CTransport> MakeLocal(IPlatform& platform, CTapiDialer*) {
    return std::make_unique<CLocalTransport>(platform);
}
std::unique_ptr<CTransport> MakeSsh(IPlatform& platform, CTapiDialer*) {
    return std::make_unique<CSshTransport>(platform);
}
// With no dialer this returns null, so a modem session counts as unavailable rather than failing
// later.
std::unique_ptr<CTransport> MakeModem(IPlatform& platform, CTapiDialer* dialer) {
    if (dialer == nullptr) {
        return nullptr;
    }
    return std::make_unique<CModemTransport>(platform, *dialer);
}

struct HostTypeEntry {
    int hostType;
    Creator create;
};

// Each host type code appears once, so the first match in the scan is the only one.
constexpr HostTypeEntry kCreators[] = {
    {kHostTelnet, MakeTelnet}, {kHostSerial, MakeSerial}, {kHostLocal, MakeLocal},
    {kHostModem, MakeModem},   {kHostSsh, MakeSsh},
};

}  // namespace

std::unique_ptr<CTransport> CreateTransportForHostType(int hostType, IPlatform& platform,
                                                       CTapiDialer* dialer) {
    for (const HostTypeEntry& entry : kCreators) {
        if (entry.hostType == hostType) {
            return entry.create(platform, dialer);
        }
    }
    // Any code with no entry ends here, for example a HostType of 7 read from a session file.
    return nullptr;
}

std::unique_ptr<CTransport> CreateTransportForChoice(int choice, IPlatform& platform, CTapiDialer* dialer) {
    // "Telnet Proxy" is a Telnet session with a proxy host and SSH follows it in
    // the list; the other choices are the connection type codes themselves.
    const int hostType = choice == kChoiceTelnetProxy ? kHostTelnet
                         : choice == kChoiceSsh       ? kHostSsh
                                                      : choice;
    // For example, choice 4 becomes 0 (Telnet), choice 5 becomes 4 (SSH), and choice 3 stays 3
    // (Modem).
    return CreateTransportForHostType(hostType, platform, dialer);
}
