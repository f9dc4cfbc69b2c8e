// Name resolution and non-blocking TCP connection that a stop descriptor can
// abort at any moment.
#pragma once

#include <chrono>
#include <string>

#include "transport/sync.h"

enum class ConnectOutcome { Connected, Failed, Aborted };

struct ConnectResult {
    ConnectOutcome outcome = ConnectOutcome::Failed;
    CUniqueFd socket;     // non-blocking, valid when Connected
    std::string failure;  // why it Failed, in words ("Connection refused")
};

// Resolves `host` (a name, an IPv4 or an IPv6 address) with getaddrinfo and tries
// each address in turn. Waits until connected, failed, `stopFd` readable
// (Aborted) or `timeout` passed (Failed; zero = no limit of our own). When
// every address fails, the failure is that of the last one tried.
// Resolution runs on a helper thread so that the stop descriptor interrupts it
// too; an abandoned helper finishes on its own and frees its result.
ConnectResult ConnectTcp(const std::string& host, int port, int stopFd, std::chrono::milliseconds timeout);
