// A transport that keeps every byte sent through it and receives nothing: a
// live session whose output a test reads back.
#pragma once

#include <mutex>
#include <string>

#include "transport/transport.h"

class CRecordingTransport final : public CTransport {
public:
    explicit CRecordingTransport(IPlatform& platform);
    ~CRecordingTransport() override;

    // Everything written so far; Take() also forgets it.
    std::string Written() const;
    std::string Take();

    bool ApplySettings(const ITransportSettings&) override { return true; }
    std::string Describe(const ITransportSettings&) const override { return "recording"; }

protected:
    bool Initialize() override { return true; }
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool Abort() override { return true; }
    bool ReadStep() override;
    bool Write(const uint8_t* data, size_t length) override;

private:
    mutable std::mutex lock_;
    std::string written_;
};
