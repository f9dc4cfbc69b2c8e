// Creating the transport of a session by its connection type.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "transport/transport.h"

// Choices of the New Connection dialog's "Connection Type" list.
enum : int {
    kChoiceTelnet = 0,
    kChoiceSerial = 1,
    kChoiceLocal = 2,
    kChoiceModem = 3,
    kChoiceTelnetProxy = 4,
};

// By the New Connection choice (0 and 4 Telnet, 2 Local, ...). Null when the
// choice is unknown or its transport is not available in this build.
std::unique_ptr<CTransport> CreateTransportForChoice(int choice, IPlatform& platform);
// By the HostType setting of an opened session file (0 Telnet, 1 Serial, 2 Local,
// 3 Modem). Null for any other value or an unavailable transport.
std::unique_ptr<CTransport> CreateTransportForHostType(int hostType, IPlatform& platform);
