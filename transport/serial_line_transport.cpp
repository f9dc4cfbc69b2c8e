/*
 * Runs the reader side and the writers of a session on an open serial line. ReadStep loops over
 * PollOnce, which waits in one poll on the stop descriptor, the line and the wake-up descriptor.
 * Received bytes go through ReceiveInto to Deliver and then to InspectReceived, whose verdict is
 * kept in lostAfterChunk_ and acted on at the start of the next ReadStep. The port sits in a
 * shared_ptr guarded by portLock_, and writers and SendBreak each take their own reference through
 * Port(). writeLock_ makes Write and SendBreak take turns.
 */
#include "transport/serial_line_transport.h"

#include <poll.h>

#include <cerrno>

bool CSerialLineTransport::SendBreak() {
    const std::shared_ptr<CSerialPort> port = Port();
    if (!port) {
        return false;
    }
    // Taking writeLock_ makes the break wait until a write in progress has finished, so a break
    // never lands inside a written unit.
    std::lock_guard guard(writeLock_);
    return port->SendBreak(kBreakDuration);
}

bool CSerialLineTransport::ReadStep() {
    const std::shared_ptr<CSerialPort> port = Port();
    // A chunk that InspectReceived flagged was already delivered during the previous step, so the
    // session ends here before anything more is read.
    if (!port || lostAfterChunk_) {
        ConnectionLost();
        return false;
    }
    // Idle passes repeat, with the state and LineLost checked after each one, so the supervision
    // runs about every 100 ms while nothing arrives.
    for (;;) {
        switch (PollOnce(*port)) {
            case Step::Data:
            case Step::Wakeup:
                return true;
            case Step::Stop:
                return false;
            case Step::Gone:
                DeviceGone();
                ConnectionLost();
                return false;
            case Step::Idle:
                break;
        }
        // Once the state is no longer Connected the reader returns without calling ConnectionLost.
        if (State() != TransportState::Connected) {
            return false;
        }
        if (LineLost()) {
            ConnectionLost();
            return false;
        }
    }
}

// One polling pass of at most 100 ms. Errors never repeat without a pause: an
// interrupted poll is retried, anything else the device reports ends the session.
CSerialLineTransport::Step CSerialLineTransport::PollOnce(CSerialPort& port) {
    // The stop descriptor comes first and wins over everything else. Data wins over a wake-up,
    // which stays readable and is handled on a later pass because it is not drained.
    pollfd fds[3] = {{StopSignal().Fd(), POLLIN, 0}, {port.Fd(), POLLIN, 0}, {Wakeup().Fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, static_cast<int>(kPollStep.count()));
    if (ready < 0) {
        // Only EINTR is treated as harmless: returning Idle makes ReadStep poll again. Any other
        // poll failure is handled like a device that went away.
        return errno == EINTR ? Step::Idle : Step::Gone;
    }
    if (fds[0].revents != 0) {
        return Step::Stop;
    }
    if (fds[1].revents != 0) {
        // POLLHUP or POLLERR with data still waiting: read it first; the next
        // read reports the end.
        const Step received = ReceiveInto(port);
        // Data or Gone ends the pass at once; Nothing falls through to the hang-up check.
        if (received != Step::Idle) {
            return received;
        }
        if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return Step::Gone;
        }
    }
    if (fds[2].revents != 0) {
        Wakeup().Drain();  // echoed bytes or a released hold: the reader drains the ring
        return Step::Wakeup;
    }
    return Step::Idle;
}

// Each read fills buffer_ with up to kReadChunk (1024) bytes and overwrites the previous chunk.
CSerialLineTransport::Step CSerialLineTransport::ReceiveInto(CSerialPort& port) {
    size_t count = 0;
    switch (port.Read(buffer_, sizeof buffer_, count)) {
        case CSerialPort::ReadResult::Data:
            Deliver(buffer_, count);
            // The chunk is delivered before it is inspected, so a chunk that signals the end is
            // still shown. The flag only takes effect at the next ReadStep.
            lostAfterChunk_ = InspectReceived(buffer_, count);
            return Step::Data;
        case CSerialPort::ReadResult::Gone:
            return Step::Gone;
        case CSerialPort::ReadResult::Nothing:
            break;
    }
    return Step::Idle;
}

bool CSerialLineTransport::Write(const uint8_t* data, size_t length) {
    const std::shared_ptr<CSerialPort> port = Port();
    if (!port) {
        return false;
    }
    std::lock_guard guard(writeLock_);
    size_t written = 0;
    // The count in `written` is not used; WriteAll's result already says whether every byte went
    // out. The stop descriptor cuts short a wait while the line is held off.
    return port->WriteAll(data, length, writeTimeout_, StopSignal().Fd(), written);
}

std::shared_ptr<CSerialPort> CSerialLineTransport::Port() const {
    std::lock_guard guard(portLock_);
    return port_;
}

void CSerialLineTransport::SetPort(std::shared_ptr<CSerialPort> port) {
    std::lock_guard guard(portLock_);
    port_ = std::move(port);
}

void CSerialLineTransport::ReleasePort() {
    // The port is swapped out under portLock_ and dropped only when `released` goes out of scope
    // after the lock. If this is the last reference, the destructor therefore runs outside the
    // lock. A writer holding its own reference keeps the port alive until that writer is done.
    std::shared_ptr<CSerialPort> released;
    {
        std::lock_guard guard(portLock_);
        released.swap(port_);
    }
}
