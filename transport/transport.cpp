#include "transport/transport.h"

#include <algorithm>
#include <system_error>

namespace {
const char kCannotConnect[] = "Cannot connect to remote host";
}

CTransport::CTransport(int type, size_t ringCapacity, IPlatform& platform)
    : type_(type), platform_(platform) {
    ring_.Init(ringCapacity);
}

CTransport::~CTransport() {
    // Concrete transports have already stopped their reader; this only covers
    // a reader that is somehow still running, without calling virtual members.
    if (reader_.joinable()) {
        stop_.Signal();
        gate_.Interrupt();
        reader_.join();
    }
}

bool CTransport::Start() {
    const bool ready = wake_.Valid() && stop_.Valid() && ring_.Capacity() > 0;
    if (!ready || reader_.joinable() || !ChangeState(TransportState::Idle, TransportState::Connecting)) {
        return false;
    }
    try {
        reader_ = std::thread([this] { ReaderMain(); });
    } catch (const std::system_error&) {
        SetState(TransportState::Idle);
        return false;
    }
    return true;
}

bool CTransport::Send(const uint8_t* data, size_t length) {
    if (length == 0) {
        return true;
    }
    if (IntSetting(TransportSetting::LocalEcho) != 0 && ring_.Put(data, length)) {
        wake_.Signal();
    }
    return Write(data, length);
}

bool CTransport::Disconnect(const DispatchWait& wait) {
    if (!BeginClosing()) {
        return true;
    }
    stop_.Signal();
    gate_.Interrupt();
    Abort();
    if (std::this_thread::get_id() == reader_.get_id()) {
        return true;  // asked from inside the reader: it ends once this call returns
    }
    auto closed = [this] { return state_.load() == TransportState::Closed; };
    if (wait) {
        wait(closed);
    } else {
        std::unique_lock guard(stateLock_);
        stateChanged_.wait(guard, closed);
    }
    return true;
}

void CTransport::SetHold(bool on) {
    if (on) {
        gate_.Close();
    } else {
        gate_.Open();
        wake_.Signal();
    }
}

void CTransport::WaitWhileHeld() {
    gate_.Wait();
}

void CTransport::StopReader() {
    if (!reader_.joinable()) {
        return;
    }
    RequestStop();
    reader_.join();
}

void CTransport::RequestStop() {
    BeginClosing();
    stop_.Signal();
    gate_.Interrupt();
    Abort();
}

// Moves any live state to Closing; false when Idle or Closed (nothing to end).
bool CTransport::BeginClosing() {
    for (;;) {
        const TransportState current = state_.load();
        if (current == TransportState::Idle || current == TransportState::Closed) {
            return false;
        }
        if (current == TransportState::Closing || ChangeState(current, TransportState::Closing)) {
            return true;
        }
    }
}

// The views hear of each change under the state lock, so they see the states in
// the order they were entered (their handler only posts, it never waits).
bool CTransport::ChangeState(TransportState from, TransportState to) {
    {
        std::lock_guard guard(stateLock_);
        if (state_.load() != from) {
            return false;
        }
        StoreStateLocked(to);
    }
    stateChanged_.notify_all();
    return true;
}

void CTransport::SetState(TransportState state) {
    {
        std::lock_guard guard(stateLock_);
        StoreStateLocked(state);
    }
    stateChanged_.notify_all();
}

void CTransport::StoreStateLocked(TransportState state) {
    state_.store(state);
    if (views_ != nullptr) {
        views_->ConnectionStateChanged(state);
    }
}

bool CTransport::ConnectionLost() {
    return ChangeState(TransportState::Connected, TransportState::Closing);
}

void CTransport::ReaderMain() {
    const CReaderThreadScope readerThread;
    Initialize();
    const bool opened = Open();
    if (opened && ChangeState(TransportState::Connecting, TransportState::Connected)) {
        RunConnected();
    } else if (!opened && state_.load() != TransportState::Closing) {
        ShowMessage(kCannotConnect, sink_ != nullptr ? sink_->Title() : std::string());
    }
    Close();
    SetState(TransportState::Closed);
    if (views_ != nullptr) {
        views_->ConnectionClosed();
    }
}

// Reads until the connection ends: each step may put bytes into the ring, which
// is handed to the sink only while the hold gate is open.
void CTransport::RunConnected() {
    for (;;) {
        ReadStep();
        WaitWhileHeld();
        if (state_.load() != TransportState::Connected) {
            return;
        }
        DrainRing();
    }
}

void CTransport::DrainRing() {
    while (const size_t count = ring_.Get(drain_, sizeof drain_)) {
        if (sink_ != nullptr) {
            sink_->Receive(drain_, count);
        }
    }
}

void CTransport::Deliver(const uint8_t* data, size_t length) {
    size_t done = 0;
    while (done < length && sink_ != nullptr && state_.load() == TransportState::Connected &&
           gate_.IsOpen() && ring_.Used() == 0) {
        const size_t count = std::min(kDrainChunk, length - done);
        sink_->Receive(data + done, count);
        done += count;
    }
    ring_.Put(data + done, length - done);
}

int CTransport::IntSetting(TransportSetting which) const {
    return settings_ != nullptr ? settings_->GetInt(which) : 0;
}

std::string CTransport::StringSetting(TransportSetting which) const {
    return settings_ != nullptr ? settings_->GetString(which) : std::string();
}

void CTransport::ShowMessage(const std::string& text, const std::string& caption) const {
    platform_.MessageBox(text, caption, MB_OK);
}
