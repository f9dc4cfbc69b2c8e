/*
 * A transport that appends each write to a string under a mutex and never receives anything. Its
 * reader only waits for a wakeup or the stop signal. Its other steps report success without doing
 * anything.
 */
#include "tests/common/recording_transport.h"

#include <poll.h>

#include <cerrno>

#include "transport/transport_interfaces.h"

CRecordingTransport::CRecordingTransport(IPlatform& platform) : CTransport(kHostLocal, 1000, platform) {}

CRecordingTransport::~CRecordingTransport() {
    StopReader();
}

std::string CRecordingTransport::Written() const {
    std::lock_guard guard(lock_);
    return written_;
}

std::string CRecordingTransport::Take() {
    std::lock_guard guard(lock_);
    std::string all;
    // Swapping hands over the text and leaves written_ empty in one locked step.
    all.swap(written_);
    return all;
}

bool CRecordingTransport::Write(const uint8_t* data, size_t length) {
    std::lock_guard guard(lock_);
    written_.append(reinterpret_cast<const char*>(data), length);
    return true;
}

// Waits for the stop signal or an echo; echoed bytes go through the ring.
bool CRecordingTransport::ReadStep() {
    pollfd fds[2] = {{StopSignal().Fd(), POLLIN, 0}, {Wakeup().Fd(), POLLIN, 0}};
    // Waits with no time limit; a signal interrupting poll is retried, and any other error ends
    // reading as a lost connection.
    while (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR) {
            ConnectionLost();
            return false;
        }
    }
    if (fds[0].revents != 0) {
        return false;
    }
    Wakeup().Drain();
    return true;
}
