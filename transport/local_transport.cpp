/*
 * Implements the loop-back connection. Write queues outgoing bytes in the transport's ring and
 * signals the wakeup. ReadStep sleeps until that wakeup or the stop signal. Opening and closing
 * need no device.
 */
#include "transport/local_transport.h"

#include <poll.h>

#include <cerrno>

namespace {
const char kTypeChanged[] =
    "Connection type changed. You need to save the settings and restart the connection for new "
    "settings to be effective.";
}

CLocalTransport::CLocalTransport(IPlatform& platform) : CTransport(kHostLocal, kRingCapacity, platform) {}

CLocalTransport::~CLocalTransport() {
    StopReader();
}

// When the ring cannot take the whole write, nothing is queued and false is returned.
bool CLocalTransport::Write(const uint8_t* data, size_t length) {
    if (!Ring().Put(data, length)) {
        return false;
    }
    Wakeup().Signal();
    return true;
}

// Sleeps until something was written (or echoed) or the session disconnects.
bool CLocalTransport::ReadStep() {
    pollfd fds[2] = {{StopSignal().Fd(), POLLIN, 0}, {Wakeup().Fd(), POLLIN, 0}};
    // Interrupted polls retry; any other poll error counts as a lost connection.
    while (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR) {
            ConnectionLost();
            return false;
        }
    }
    // Stop wins over a pending wakeup, so a disconnect ends the step even when data is waiting.
    if (fds[0].revents != 0) {
        return false;
    }
    Wakeup().Drain();
    return true;
}

bool CLocalTransport::ApplySettings(const ITransportSettings& settings) {
    if (settings.GetInt(TransportSetting::HostType) != kHostLocal) {
        ShowMessage(kTypeChanged, kAppCaption);
    }
    return true;
}

std::string CLocalTransport::Describe(const ITransportSettings&) const {
    return "Echo";
}
