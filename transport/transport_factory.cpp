#include "transport/transport_factory.h"

#include "transport/local_transport.h"
#include "transport/telnet_transport.h"

namespace {

using Creator = std::unique_ptr<CTransport> (*)(IPlatform&);

std::unique_ptr<CTransport> MakeTelnet(IPlatform& platform) {
    return std::make_unique<CTelnetTransport>(platform);
}
std::unique_ptr<CTransport> MakeLocal(IPlatform& platform) {
    return std::make_unique<CLocalTransport>(platform);
}

struct HostTypeEntry {
    int hostType;
    Creator create;
};

// The serial and modem transports join this table when they are built.
constexpr HostTypeEntry kCreators[] = {
    {kHostTelnet, MakeTelnet},
    {kHostLocal, MakeLocal},
};

}  // namespace

std::unique_ptr<CTransport> CreateTransportForHostType(int hostType, IPlatform& platform) {
    for (const HostTypeEntry& entry : kCreators) {
        if (entry.hostType == hostType) {
            return entry.create(platform);
        }
    }
    return nullptr;
}

std::unique_ptr<CTransport> CreateTransportForChoice(int choice, IPlatform& platform) {
    // "Telnet Proxy" is a Telnet session with a proxy host; the other choices
    // are the connection type codes themselves.
    return CreateTransportForHostType(choice == kChoiceTelnetProxy ? kHostTelnet : choice, platform);
}
