// A real Telnet daemon for tests: socat listening on a free loopback port and
// starting /usr/sbin/telnetd for each connection, stopped with its process
// group when the object goes.
#pragma once

#include <sys/types.h>

class CTestTelnetDaemon {
public:
    // Shell: a shell prompt at once. Login: the daemon asks "login:" and "Password:".
    enum class Mode { Shell, Login };

    explicit CTestTelnetDaemon(Mode mode);
    ~CTestTelnetDaemon();
    CTestTelnetDaemon(const CTestTelnetDaemon&) = delete;
    CTestTelnetDaemon& operator=(const CTestTelnetDaemon&) = delete;

    // True once the daemon accepted a connection.
    bool Running() const { return pid_ > 0 && port_ > 0; }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};
