/*
 * Adapts the terminal engine and a transport to each other. The constructor registers the link as
 * the transport's sink and settings source and as the engine's transport; the destructor unhooks
 * it only from the engine. Received bytes pass straight to the engine, and transport settings are
 * mapped through a table to schema indexes of the engine's settings store. Engine replies and
 * settings changes are forwarded to the transport. The title and capture file are set on one
 * thread and read on the reader thread, so only they sit behind the mutex.
 */
#include "transport/engine_link.h"

#include "settings/session_schema.h"

namespace {

// Where each transport setting lives in the session schema.
constexpr struct {
    TransportSetting which;
    int index;
} kSettingIndexes[] = {
    {TransportSetting::HostName, setting::HostName},
    {TransportSetting::Proxy, setting::Proxy},
    {TransportSetting::HostType, setting::HostType},
    {TransportSetting::Port, setting::Port},
    {TransportSetting::Speed, setting::Speed},
    {TransportSetting::Parity, setting::Parity},
    {TransportSetting::StopBits, setting::StopBits},
    {TransportSetting::DataLength, setting::DataLength},
    {TransportSetting::LocalEcho, setting::LocalEcho},
    {TransportSetting::Local, setting::Local},
    {TransportSetting::FlowControl, setting::FlowControl},
    {TransportSetting::TermID, setting::TermID},
    {TransportSetting::CaptureDebug, setting::CaptureDebug},
    {TransportSetting::UserID, setting::UserID},
    {TransportSetting::Password, setting::Password},
    {TransportSetting::Columns, setting::Columns},
    {TransportSetting::Lines, setting::Lines},
    {TransportSetting::SshKeyFile, setting::SshKeyFile},
};

// Does a linear search of the table. A setting not in the table yields -1, which every accessor
// treats as absent.
int IndexOf(TransportSetting which) {
    for (const auto& entry : kSettingIndexes) {
        if (entry.which == which) {
            return entry.index;
        }
    }
    return -1;
}

// Text settings belong to GetString, and GetInt and SetInt refuse them. A wrong-typed call gives 0
// or an empty string and writes nothing.
bool IsText(TransportSetting which) {
    return which == TransportSetting::HostName || which == TransportSetting::Proxy ||
           which == TransportSetting::UserID || which == TransportSetting::Password ||
           which == TransportSetting::SshKeyFile;
}

}  // namespace

CEngineLink::CEngineLink(CVT420Terminal& terminal, CTransport& transport)
    : terminal_(terminal), transport_(transport) {
    transport_.SetSink(this);
    transport_.SetSettings(this);
    terminal_.SetTransport(this);
}

CEngineLink::~CEngineLink() {
    // The transport still holds pointers to this link as sink and settings source, so it must be
    // gone before this runs.
    terminal_.SetTransport(nullptr);
}

void CEngineLink::SetTitle(const std::string& title) {
    std::lock_guard guard(lock_);
    title_ = title;
}

void CEngineLink::SetCaptureFile(ICaptureFile* file) {
    std::lock_guard guard(lock_);
    capture_ = file;
}

void CEngineLink::Receive(const uint8_t* data, size_t length) {
    terminal_.Receive(data, length);
}

void CEngineLink::WriteCaptureDebug(const std::string& text) {
    std::lock_guard guard(lock_);
    if (capture_ != nullptr) {
        capture_->Write(text.data(), text.size());
    }
}

std::string CEngineLink::Title() const {
    std::lock_guard guard(lock_);
    return title_;
}

int CEngineLink::GetInt(TransportSetting which) const {
    const int index = IndexOf(which);
    return index < 0 || IsText(which) ? 0 : terminal_.Settings().GetInt(index);
}

std::string CEngineLink::GetString(TransportSetting which) const {
    const int index = IndexOf(which);
    return index < 0 || !IsText(which) ? std::string() : terminal_.Settings().GetString(index);
}

void CEngineLink::SetInt(TransportSetting which, int value) {
    const int index = IndexOf(which);
    if (index >= 0 && !IsText(which)) {
        terminal_.Settings().SetInt(index, value);
    }
}

bool CEngineLink::Send(const uint8_t* data, size_t length) {
    return transport_.Send(data, length);
}

void CEngineLink::ApplySettings() {
    transport_.ApplySettings(*this);
}
