// Loopback addresses and ports for the test services (telnetd, sshd).
#pragma once

#include <netinet/in.h>

sockaddr_in LoopbackAddress(int port);
// A port that was free a moment ago (bound to 0, read back, closed); 0 when
// none could be had.
int FreeLoopbackPort();
