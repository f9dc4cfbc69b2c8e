// An SSH connection: one interactive shell channel with a pseudo-terminal of
// the session's terminal type and page size. Host keys are checked against the
// user's ~/.ssh/known_hosts; the login tries public keys first, then the
// password.
//
// Threads: the libssh session is not thread-safe, so the reader thread alone
// touches it, from connecting to closing. Other threads queue typed bytes and
// signal the wake-up descriptor; the reader moves them into the channel as the
// host's window allows, and notices page-size changes on its own.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "transport/transport.h"

// What the user is shown of a host key that known_hosts does not hold.
struct SshHostKey {
    std::string host;
    int port = 0;
    std::string type;         // "ssh-ed25519", "ecdsa-sha2-nistp256", ...
    std::string fingerprint;  // "SHA256:..." as ssh-keygen -l shows it
};

enum class HostKeyDecision { ConnectAndRemember, ConnectOnce, Cancel };

// The questions a connection asks its user, on the reader thread. An
// implementation may wait for the answer (a window shows a dialog); it must
// never store or log a password.
class ISshPrompts {
public:
    virtual ~ISshPrompts() = default;
    virtual HostKeyDecision AskUnknownHostKey(const SshHostKey& key) = 0;
    // The password for `user` at `host`; none when the user cancels.
    virtual std::optional<std::string> AskPassword(const std::string& user, const std::string& host,
                                                   const std::string& prompt) = 0;
};

class CSshTransport final : public CTransport {
public:
    static constexpr size_t kRingCapacity = 8192;
    // One channel read takes up to this much.
    static constexpr size_t kReceiveChunk = size_t{256} << 10;
    // Typed output waiting for the host's window is kept up to this many bytes;
    // a Write that would pass it is refused whole.
    static constexpr size_t kMaxPendingOutput = CRingBuffer::kDefaultMaxCapacity;
    // Without a connect time-out of its own the handshake and the login are
    // bounded by this: a host that accepts and says nothing is given up.
    static constexpr std::chrono::seconds kDefaultHandshakeTimeout{30};
    // An idle connection sends an ignored message this often, so that a dead
    // peer is noticed by TCP and middle boxes keep the connection.
    static constexpr std::chrono::seconds kKeepAliveInterval{30};
    // How many passwords the user is asked for before the login is refused.
    static constexpr int kPasswordTries = 3;

    explicit CSshTransport(IPlatform& platform);
    ~CSshTransport() override;

    // Set before Start. A limit on resolving, connecting, the handshake and each
    // login step (zero, the default: the system's connect limit and
    // kDefaultHandshakeTimeout for the rest).
    void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    // Who answers the host-key and password questions (null: nobody; an
    // unknown key is then refused unless accepted below).
    void SetPrompts(ISshPrompts* prompts) { prompts_ = prompts; }
    // Without prompts: accept an unknown host key and add it to known_hosts.
    void SetAcceptNewHostKeys(bool accept) { acceptNewHostKeys_ = accept; }

    bool ApplySettings(const ITransportSettings& settings) override;
    std::string Describe(const ITransportSettings& settings) const override;
    std::optional<ConnectAttempt> LastConnectAttempt() const override;

    // The terminal name the pseudo-terminal request carries for a TermID value.
    static std::string TerminalName(int termId);

protected:
    bool Initialize() override { return true; }
    bool Open() override;
    bool Close() override;
    bool Abort() override;
    bool ReadStep() override;
    bool Write(const uint8_t* data, size_t length) override;
    void WaitWhileHeld() override;

private:
    struct Ssh;  // the libssh session and channel, reader thread only
    enum class Wait { Ready, Wakeup, Stop, Failed };
    enum class Received { Data, Nothing, Closed };

    bool Failed(std::string why);
    bool ConnectSocket();
    bool CreateSession();
    bool Handshake();
    bool CheckHostKey();
    bool Login();
    bool LoginWithKeyFile();
    bool LoginWithPasswords(int methods);
    bool TryPassword(int methods, const std::string& password);
    bool OpenShell();
    Wait WaitForSession(bool wantData);
    Received ReceiveChunk();
    bool Pump();
    bool FlushOutput();
    bool SendPageSize();
    bool HasPendingOutput();
    std::string UserName() const;
    void CloseLeftLibsshSocket();

    std::unique_ptr<Ssh> ssh_;
    ISshPrompts* prompts_ = nullptr;
    bool acceptNewHostKeys_ = false;
    std::chrono::milliseconds connectTimeout_{0};
    std::string host_;
    int port_ = 0;
    int columns_ = 0;  // the page size last sent to the host
    int lines_ = 0;
    std::chrono::steady_clock::time_point lastTraffic_;

    // Written by the reader while it connects, read by anyone.
    mutable std::mutex attemptLock_;
    ConnectAttempt attempt_;

    // The socket, shut down by Abort to end a blocking handshake at once.
    std::mutex socketLock_;
    int socket_ = -1;
    int libsshSocket_ = -1;  // the number libssh was given, reader thread only

    // Typed output not yet taken by the channel.
    std::mutex sendLock_;
    std::vector<uint8_t> pending_;
    bool connected_ = false;

    std::unique_ptr<uint8_t[]> receive_ = std::make_unique_for_overwrite<uint8_t[]>(kReceiveChunk);
};
