// A hostile SSH server: the input is everything the peer sends after the
// connection is accepted, then it closes. Whatever the bytes, the session must
// end (a failed connection, or a lost one) without a crash, a hang or a
// connection left open, and disconnecting must return.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/common/transport_test_support.h"
#include "transport/ssh_transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace transport_test;
    CPeerListener listener;
    if (!listener.Valid()) {
        std::abort();
    }
    CSession session;
    session.settings.SetString(TransportSetting::HostName, "127.0.0.1");
    session.settings.SetInt(TransportSetting::Port, listener.Port());
    session.settings.SetString(TransportSetting::UserID, "nobody");
    auto transport = std::make_unique<CSshTransport>(session.platform);
    // The peer closes after its bytes, so only a stalled handshake meets this.
    transport->SetConnectTimeout(std::chrono::milliseconds(2000));
    session.Attach(std::move(transport));
    if (!session.transport->Start()) {
        std::abort();
    }
    CPeerConnection peer = listener.Accept();
    if (!peer.Valid()) {
        std::abort();
    }
    peer.Send(std::string(reinterpret_cast<const char*>(data), size));
    peer.Close();
    if (!session.views.WaitForClosed()) {
        std::abort();  // the session never ended
    }
    session.transport->Disconnect();
    if (session.transport->State() != TransportState::Closed) {
        std::abort();
    }
    return 0;
}
