#include "transport/ssh_transport.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "transport/net_connect.h"
#include "transport/telnet_filter.h"

namespace {

const char kHostChanged[] =
    "Connection host changed. You need to save the settings and restart the connection for new "
    "settings to be effective.";

// The longest piece of typed output handed to the channel at once.
constexpr size_t kWriteSlice = 32 * 1024;
// How long the reader sleeps in poll at most while connected: it then checks
// the page size and the keep-alive.
constexpr int kPollTickMs = 1000;
// A peer that takes no sent byte for this long (or answers no TCP keep-alive
// probe) is gone.
constexpr unsigned kDeadPeerMs = 60'000;

struct SessionDeleter {
    void operator()(ssh_session session) const { ssh_free(session); }
};
struct ChannelDeleter {
    void operator()(ssh_channel channel) const { ssh_channel_free(channel); }
};
struct KeyDeleter {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using SessionPtr = std::unique_ptr<ssh_session_struct, SessionDeleter>;
using ChannelPtr = std::unique_ptr<ssh_channel_struct, ChannelDeleter>;
using KeyPtr = std::unique_ptr<ssh_key_struct, KeyDeleter>;

// The folder whose known_hosts and default keys are used: $HOME/.ssh, or the
// account's home when HOME is not set.
std::string SshFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* account = ::getpwuid(::getuid());
        home = account != nullptr ? account->pw_dir : "";
    }
    return std::string(home) + "/.ssh";
}

std::string LocalUserName() {
    const passwd* account = ::getpwuid(::getuid());
    if (account != nullptr && account->pw_name != nullptr) {
        return account->pw_name;
    }
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}

// Keep-alive probes after 30 s of silence and a bound on unacknowledged data,
// so that a peer that vanished without a close is noticed.
void WatchForDeadPeer(int socket) {
    const int on = 1;
    const int idle = 30;
    const int interval = 10;
    const int count = 3;
    const unsigned userTimeout = kDeadPeerMs;
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    ::setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

struct CSshTransport::Ssh {
    SessionPtr session;
    ChannelPtr channel;
    std::string knownHosts;
    std::string user;
};

CSshTransport::CSshTransport(IPlatform& platform) : CTransport(kHostSsh, kRingCapacity, platform) {}

CSshTransport::~CSshTransport() {
    StopReader();
}

std::string CSshTransport::TerminalName(int termId) {
    std::string name = CTelnetFilter::TerminalName(termId);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The host cannot change under a live connection; a page-size change is sent
// by the reader once it wakes.
bool CSshTransport::ApplySettings(const ITransportSettings&) {
    Wakeup().Signal();
    ShowMessage(kHostChanged, kAppCaption);
    return true;
}

std::string CSshTransport::Describe(const ITransportSettings& settings) const {
    return settings.GetString(TransportSetting::HostName);
}

std::optional<ConnectAttempt> CSshTransport::LastConnectAttempt() const {
    std::lock_guard guard(attemptLock_);
    return attempt_;
}

// Keeps the reason of a failed attempt; always false.
bool CSshTransport::Failed(std::string why) {
    std::lock_guard guard(attemptLock_);
    if (attempt_.failure.empty()) {
        attempt_.failure = std::move(why);
    }
    return false;
}

std::string CSshTransport::UserName() const {
    const std::string user = StringSetting(TransportSetting::UserID);
    return user.empty() ? LocalUserName() : user;
}

bool CSshTransport::Open() {
    host_ = StringSetting(TransportSetting::HostName);
    port_ = IntSetting(TransportSetting::Port);
    if (port_ <= 0) {
        port_ = 22;
    }
    {
        std::lock_guard guard(attemptLock_);
        attempt_ = ConnectAttempt{host_, port_, {}};
    }
    return ConnectSocket() && CreateSession() && Handshake() && CheckHostKey() && Login() && OpenShell();
}

// The TCP connection. libssh gets a descriptor of its own for it; ours stays
// for Abort, which shuts the connection down under any wait of libssh.
bool CSshTransport::ConnectSocket() {
    ConnectResult result = ConnectTcp(host_, port_, StopSignal().Fd(), connectTimeout_);
    if (result.outcome != ConnectOutcome::Connected) {
        return Failed(std::move(result.failure));
    }
    WatchForDeadPeer(result.socket.Get());
    const int forLibssh = ::fcntl(result.socket.Get(), F_DUPFD_CLOEXEC, 0);
    if (forLibssh < 0) {
        return Failed("cannot duplicate the socket");
    }
    std::lock_guard guard(socketLock_);
    socket_ = result.socket.Release();
    libsshSocket_ = forLibssh;
    return true;
}

// A libssh session on the connected socket: the user, the known_hosts file and
// default keys of $HOME/.ssh, no ssh_config, no logging (nothing of a login
// ever reaches a log), and the handshake's time limit.
bool CSshTransport::CreateSession() {
    ssh_ = std::make_unique<Ssh>();
    ssh_->session.reset(ssh_new());
    if (!ssh_->session) {
        return Failed("cannot create an SSH session");
    }
    ssh_->user = UserName();
    const std::string folder = SshFolder();
    ssh_->knownHosts = folder + "/known_hosts";
    const long timeout = connectTimeout_.count() > 0
                             ? std::max<long>(1, static_cast<long>((connectTimeout_.count() + 999) / 1000))
                             : static_cast<long>(kDefaultHandshakeTimeout.count());
    const int noConfig = 0;
    const int logLevel = SSH_LOG_NOLOG;
    ssh_session session = ssh_->session.get();
    ssh_options_set(session, SSH_OPTIONS_LOG_VERBOSITY, &logLevel);
    ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
    ssh_options_set(session, SSH_OPTIONS_HOST, host_.c_str());
    ssh_options_set(session, SSH_OPTIONS_PORT, &port_);
    ssh_options_set(session, SSH_OPTIONS_USER, ssh_->user.c_str());
    ssh_options_set(session, SSH_OPTIONS_SSH_DIR, folder.c_str());
    ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, ssh_->knownHosts.c_str());
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout);
    socket_t fd = libsshSocket_;
    if (ssh_options_set(session, SSH_OPTIONS_FD, &fd) != SSH_OK) {
        return Failed("cannot hand the socket to libssh");
    }
    return true;
}

bool CSshTransport::Handshake() {
    if (ssh_connect(ssh_->session.get()) != SSH_OK) {
        return Failed(std::string("the SSH handshake failed: ") + ssh_get_error(ssh_->session.get()));
    }
    return true;
}

// A known key connects silently; an unknown one is asked about (or accepted
// or refused as set); a changed one is always refused and nothing is written.
bool CSshTransport::CheckHostKey() {
    ssh_session session = ssh_->session.get();
    const ssh_known_hosts_e known = ssh_session_is_known_server(session);
    if (known == SSH_KNOWN_HOSTS_OK) {
        return true;
    }
    if (known == SSH_KNOWN_HOSTS_CHANGED || known == SSH_KNOWN_HOSTS_OTHER) {
        const std::string text = "The host key of " + host_ + " has changed: it does not match the key in " +
                                 ssh_->knownHosts +
                                 ". Someone may be intercepting the connection; not connecting.";
        ShowMessage(text, Sink() != nullptr ? Sink()->Title() : std::string(kAppCaption));
        return Failed("the host key of " + host_ + " does not match the one in " + ssh_->knownHosts);
    }
    if (known == SSH_KNOWN_HOSTS_ERROR) {
        return Failed("cannot check the host key: " + std::string(ssh_get_error(session)));
    }
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) != SSH_OK) {
        return Failed("the host sent no host key");
    }
    const KeyPtr key(raw);
    unsigned char* hash = nullptr;
    size_t hashLength = 0;
    if (ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) != SSH_OK) {
        return Failed("cannot hash the host key");
    }
    char* fingerprint = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength);
    ssh_clean_pubkey_hash(&hash);
    SshHostKey shown{host_, port_, ssh_key_type_to_char(ssh_key_type(key.get())),
                     fingerprint != nullptr ? fingerprint : ""};
    ssh_string_free_char(fingerprint);
    HostKeyDecision decision =
        acceptNewHostKeys_ ? HostKeyDecision::ConnectAndRemember : HostKeyDecision::Cancel;
    if (prompts_ != nullptr) {
        decision = prompts_->AskUnknownHostKey(shown);
    }
    switch (decision) {
        case HostKeyDecision::Cancel:
            return Failed("the host key of " + host_ + " is not known (" + shown.type + " " +
                          shown.fingerprint + ")");
        case HostKeyDecision::ConnectOnce:
            return true;
        case HostKeyDecision::ConnectAndRemember:
            if (ssh_session_update_known_hosts(session) != SSH_OK) {
                ShowMessage("Cannot add the host key of " + host_ + " to " + ssh_->knownHosts + ".",
                            Sink() != nullptr ? Sink()->Title() : std::string(kAppCaption));
            }
            return true;
    }
    return false;
}

// Public keys first (the agent and the default keys), then passwords.
bool CSshTransport::Login() {
    ssh_session session = ssh_->session.get();
    int rc = ssh_userauth_none(session, nullptr);
    if (rc == SSH_AUTH_SUCCESS) {
        return true;
    }
    if (rc == SSH_AUTH_ERROR) {
        return Failed(std::string("the login failed: ") + ssh_get_error(session));
    }
    const int methods = ssh_userauth_list(session, nullptr);
    if ((methods & SSH_AUTH_METHOD_PUBLICKEY) != 0) {
        if (LoginWithKeyFile()) {
            return true;
        }
        rc = ssh_userauth_publickey_auto(session, nullptr, nullptr);
        if (rc == SSH_AUTH_SUCCESS) {
            return true;
        }
        if (rc == SSH_AUTH_ERROR) {
            return Failed(std::string("the login failed: ") + ssh_get_error(session));
        }
    }
    if (LoginWithPasswords(methods)) {
        return true;
    }
    const std::string text = "The host " + host_ + " refused the login of " + ssh_->user + ".";
    ShowMessage(text, Sink() != nullptr ? Sink()->Title() : std::string(kAppCaption));
    return Failed("the login of " + ssh_->user + " was refused");
}

// The session's own key file, when it names one (a key with a passphrase is
// skipped: the agent serves those).
bool CSshTransport::LoginWithKeyFile() {
    const std::string path = StringSetting(TransportSetting::SshKeyFile);
    if (path.empty()) {
        return false;
    }
    ssh_key raw = nullptr;
    if (ssh_pki_import_privkey_file(path.c_str(), nullptr, nullptr, nullptr, &raw) != SSH_OK) {
        ShowMessage("Cannot read the key file " + path + ".",
                    Sink() != nullptr ? Sink()->Title() : std::string(kAppCaption));
        return false;
    }
    const KeyPtr key(raw);
    return ssh_userauth_publickey(ssh_->session.get(), nullptr, key.get()) == SSH_AUTH_SUCCESS;
}

// The session's Password first when it has one, then what the user types.
bool CSshTransport::LoginWithPasswords(int methods) {
    if ((methods & (SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_INTERACTIVE)) == 0) {
        return false;
    }
    const std::string stored = StringSetting(TransportSetting::Password);
    if (!stored.empty() && TryPassword(methods, stored)) {
        return true;
    }
    if (prompts_ == nullptr) {
        return false;
    }
    for (int attempt = 0; attempt < kPasswordTries && !StopRequested(); ++attempt) {
        std::optional<std::string> typed =
            prompts_->AskPassword(ssh_->user, host_, ssh_->user + "@" + host_ + "'s password:");
        if (!typed) {
            return false;
        }
        const bool accepted = TryPassword(methods, *typed);
        std::fill(typed->begin(), typed->end(), '\0');
        if (accepted) {
            return true;
        }
    }
    return false;
}

// One password by the password method, or as the answer to each hidden
// keyboard-interactive prompt.
bool CSshTransport::TryPassword(int methods, const std::string& password) {
    ssh_session session = ssh_->session.get();
    if ((methods & SSH_AUTH_METHOD_PASSWORD) != 0) {
        return ssh_userauth_password(session, nullptr, password.c_str()) == SSH_AUTH_SUCCESS;
    }
    int rc = ssh_userauth_kbdint(session, nullptr, nullptr);
    // A server may send several rounds (and empty ones); a bounded number.
    for (int round = 0; rc == SSH_AUTH_INFO && round < 8; ++round) {
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            ssh_userauth_kbdint_getprompt(session, static_cast<unsigned>(i), &echo);
            ssh_userauth_kbdint_setanswer(session, static_cast<unsigned>(i),
                                          echo != 0 ? "" : password.c_str());
        }
        rc = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    return rc == SSH_AUTH_SUCCESS;
}

// A session channel with a pseudo-terminal of the session's type and page
// size, and a shell on it. From here on libssh never blocks the reader.
bool CSshTransport::OpenShell() {
    ssh_session session = ssh_->session.get();
    ssh_->channel.reset(ssh_channel_new(session));
    ssh_channel channel = ssh_->channel.get();
    if (channel == nullptr || ssh_channel_open_session(channel) != SSH_OK) {
        return Failed(std::string("cannot open a channel: ") + ssh_get_error(session));
    }
    columns_ = IntSetting(TransportSetting::Columns);
    lines_ = IntSetting(TransportSetting::Lines);
    const std::string term = TerminalName(IntSetting(TransportSetting::TermID));
    if (ssh_channel_request_pty_size(channel, term.c_str(), columns_, lines_) != SSH_OK) {
        return Failed(std::string("the host refused a terminal: ") + ssh_get_error(session));
    }
    if (ssh_channel_request_shell(channel) != SSH_OK) {
        return Failed(std::string("the host refused a shell: ") + ssh_get_error(session));
    }
    ssh_set_blocking(session, 0);
    lastTraffic_ = std::chrono::steady_clock::now();
    std::lock_guard guard(sendLock_);
    connected_ = true;
    return true;
}

bool CSshTransport::Abort() {
    std::lock_guard guard(socketLock_);
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RDWR);
    }
    return true;
}

bool CSshTransport::Close() {
    {
        std::lock_guard guard(sendLock_);
        connected_ = false;
        pending_.clear();
    }
    if (ssh_ && ssh_->session) {
        if (ssh_->channel) {
            ssh_channel_close(ssh_->channel.get());
            ssh_->channel.reset();
        }
        ssh_disconnect(ssh_->session.get());
    }
    ssh_.reset();
    std::lock_guard guard(socketLock_);
    CloseLeftLibsshSocket();
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    return true;
}

// libssh does not close the descriptor it was given on every path (one that
// saw the connection fail may stay open). While ours is still open no other
// socket can have its identity, so a descriptor of that number that is the same
// socket is the one left behind.
void CSshTransport::CloseLeftLibsshSocket() {
    if (libsshSocket_ < 0 || socket_ < 0) {
        return;
    }
    struct stat left {};
    struct stat ours {};
    if (::fstat(libsshSocket_, &left) == 0 && ::fstat(socket_, &ours) == 0 && left.st_dev == ours.st_dev &&
        left.st_ino == ours.st_ino) {
        ::close(libsshSocket_);
    }
    libsshSocket_ = -1;
}

bool CSshTransport::ReadStep() {
    for (;;) {
        if (!Pump()) {
            ConnectionLost();
            return false;
        }
        if (const Received received = ReceiveChunk(); received != Received::Nothing) {
            return received == Received::Data;
        }
        switch (WaitForSession(true)) {
            case Wait::Stop:
                return false;
            case Wait::Failed:
                ConnectionLost();
                return false;
            case Wait::Wakeup:
                // Echoed bytes (or a released hold): the reader drains the ring next.
                Wakeup().Drain();
                if (!Pump()) {
                    ConnectionLost();
                    return false;
                }
                return true;
            case Wait::Ready:
                break;
        }
    }
}

// Typed output, the page size and the keep-alive; false when the connection
// is gone.
bool CSshTransport::Pump() {
    if (!SendPageSize() || !FlushOutput()) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTraffic_ >= kKeepAliveInterval) {
        lastTraffic_ = now;
        if (ssh_send_ignore(ssh_->session.get(), "") != SSH_OK) {
            return false;
        }
    }
    return true;
}

// Waits for the session's socket (readable, or writable while libssh holds
// unsent bytes), the wake-up or the stop descriptor, or one tick.
CSshTransport::Wait CSshTransport::WaitForSession(bool wantData) {
    ssh_session session = ssh_->session.get();
    const bool writing = (ssh_get_poll_flags(session) & SSH_WRITE_PENDING) != 0;
    const short events = static_cast<short>((wantData ? POLLIN : 0) | (writing ? POLLOUT : 0));
    pollfd fds[3] = {
        {StopSignal().Fd(), POLLIN, 0}, {ssh_get_fd(session), events, 0}, {Wakeup().Fd(), POLLIN, 0}};
    if (::poll(fds, 3, kPollTickMs) < 0) {
        return errno == EINTR ? Wait::Ready : Wait::Failed;
    }
    if (fds[0].revents != 0) {
        return Wait::Stop;
    }
    if ((fds[1].revents & (POLLERR | POLLNVAL)) != 0) {
        return Wait::Failed;
    }
    if ((fds[1].revents & POLLOUT) != 0 && ssh_blocking_flush(session, 0) == SSH_ERROR) {
        return Wait::Failed;
    }
    if (fds[2].revents != 0) {
        return Wait::Wakeup;
    }
    return Wait::Ready;
}

// One non-blocking channel read (which also lets libssh process what the
// socket holds and send what it still has), passed on.
CSshTransport::Received CSshTransport::ReceiveChunk() {
    ssh_channel channel = ssh_->channel.get();
    int count = ssh_channel_read_nonblocking(channel, receive_.get(), kReceiveChunk, 0);
    if (count == 0) {
        count = ssh_channel_read_nonblocking(channel, receive_.get(), kReceiveChunk, 1);
    }
    if (count > 0) {
        lastTraffic_ = std::chrono::steady_clock::now();
        Deliver(receive_.get(), static_cast<size_t>(count));
        return Received::Data;
    }
    if (count == SSH_ERROR || ssh_channel_is_eof(channel) != 0 || ssh_channel_is_closed(channel) != 0 ||
        ssh_is_connected(ssh_->session.get()) == 0) {
        ConnectionLost();
        return Received::Closed;
    }
    return Received::Nothing;
}

// Moves queued output into the channel as far as the host's window takes it;
// the rest waits for the next step.
bool CSshTransport::FlushOutput() {
    ssh_channel channel = ssh_->channel.get();
    std::lock_guard guard(sendLock_);
    size_t start = 0;
    while (start < pending_.size()) {
        const size_t window = ssh_channel_window_size(channel);
        const size_t slice = std::min({pending_.size() - start, window, kWriteSlice});
        if (slice == 0) {
            break;
        }
        const int written = ssh_channel_write(channel, pending_.data() + start, static_cast<uint32_t>(slice));
        if (written == SSH_ERROR) {
            pending_.clear();
            return false;
        }
        if (written == 0) {
            break;
        }
        start += static_cast<size_t>(written);
        lastTraffic_ = std::chrono::steady_clock::now();
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

// A page format changed by the host, the settings or the window reaches the
// host as a window change.
bool CSshTransport::SendPageSize() {
    const int columns = IntSetting(TransportSetting::Columns);
    const int lines = IntSetting(TransportSetting::Lines);
    if (columns == columns_ && lines == lines_) {
        return true;
    }
    columns_ = columns;
    lines_ = lines;
    return ssh_channel_change_pty_size(ssh_->channel.get(), columns, lines) != SSH_ERROR;
}

bool CSshTransport::HasPendingOutput() {
    std::lock_guard guard(sendLock_);
    return !pending_.empty();
}

// While held the channel is not read, so the host's window closes and it
// stops sending; typed output keeps flowing.
void CSshTransport::WaitWhileHeld() {
    while (!Gate().IsOpen() && !StopRequested()) {
        if (!Pump() || WaitForSession(false) == Wait::Failed) {
            CTransport::WaitWhileHeld();
            return;
        }
        Wakeup().Drain();
    }
}

// Queues typed bytes for the reader; never touches libssh. Refused whole when
// the queue would pass its limit.
bool CSshTransport::Write(const uint8_t* data, size_t length) {
    if (State() != TransportState::Connected) {
        return false;
    }
    if (IntSetting(TransportSetting::Local) != 0) {
        return true;  // offline: nothing is sent
    }
    {
        std::lock_guard guard(sendLock_);
        if (!connected_ || length > kMaxPendingOutput - pending_.size()) {
            return false;
        }
        pending_.insert(pending_.end(), data, data + length);
    }
    Wakeup().Signal();
    return true;
}
