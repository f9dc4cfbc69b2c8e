// A private OpenSSH daemon for tests: its own host key, configuration, pid
// file and authorised keys in a scratch folder, listening on a free loopback
// port. It touches neither the system's sshd configuration nor its keys; it
// does create the test account (kUser, with kPassword) when it is missing.
#pragma once

#include <sys/types.h>

#include <string>

class CTestSshDaemon {
public:
    static constexpr const char* kUser = "zvssh";
    static constexpr const char* kPassword = "Zv-ssh-Test-7";

    CTestSshDaemon();
    ~CTestSshDaemon();
    CTestSshDaemon(const CTestSshDaemon&) = delete;
    CTestSshDaemon& operator=(const CTestSshDaemon&) = delete;

    // Whether sshd and the tools it needs exist here (a test skips otherwise).
    static bool Available();

    // True once the daemon answered with its "SSH-" greeting.
    bool Running() const { return pid_ > 0 && port_ > 0; }
    int Port() const { return port_; }
    // Why it is not running, for the test's message.
    const std::string& Problem() const { return problem_; }
    const std::string& Folder() const { return folder_; }

    // A fresh folder to serve as a client's HOME; with `withKey` its
    // .ssh/id_ed25519 is a key the daemon accepts for kUser.
    std::string MakeClientHome(bool withKey);
    // The host key's "SHA256:..." fingerprint, as ssh-keygen -l shows it.
    std::string HostKeyFingerprint() const;
    // A known_hosts line for this daemon with a different key than its own.
    std::string ForeignKnownHostsLine();
    // Kills every process the daemon started for its connections (by their
    // ids); the daemon itself keeps listening. Returns how many were killed.
    int KillConnections();

private:
    bool Prepare();
    bool Fail(std::string why);

    std::string folder_;
    std::string problem_;
    pid_t pid_ = -1;
    int port_ = 0;
    int homes_ = 0;
};
