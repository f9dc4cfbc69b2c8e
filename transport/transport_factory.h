// Creating the transport of a session by its connection type.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "transport/transport.h"

class CTapiDialer;

// Choices of the New Connection dialog's "Connection Type" list.
enum : int {
    kChoiceTelnet = 0,
    kChoiceSerial = 1,
    kChoiceLocal = 2,
    kChoiceModem = 3,
    kChoiceTelnetProxy = 4,
    kChoiceSsh = 5,
};

// By the New Connection choice (0 and 4 Telnet, 1 Serial, 2 Local, 3 Modem,
// 5 SSH).
// Null when the choice is unknown or its transport is not available: a modem
// session needs the application's dialer, which it uses for its whole life.
std::unique_ptr<CTransport> CreateTransportForChoice(int choice, IPlatform& platform,
                                                     CTapiDialer* dialer = nullptr);
// By the HostType setting of an opened session file (0 Telnet, 1 Serial, 2 Local,
// 3 Modem, 4 SSH). Null for any other value or an unavailable transport.
std::unique_ptr<CTransport> CreateTransportForHostType(int hostType, IPlatform& platform,
                                                       CTapiDialer* dialer = nullptr);
