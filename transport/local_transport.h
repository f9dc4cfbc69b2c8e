// The "Local" connection: a loop-back with no host, everything sent is displayed.
#pragma once

#include "transport/transport.h"

// Needs no device or host, so initializing, opening, closing and aborting always succeed. Only
// reading and writing do work.
class CLocalTransport final : public CTransport {
public:
    // The starting size of the loop-back ring, handed to the base transport.
    static constexpr size_t kRingCapacity = 1000;

    explicit CLocalTransport(IPlatform& platform);
    ~CLocalTransport() override;

    bool ApplySettings(const ITransportSettings& settings) override;
    std::string Describe(const ITransportSettings& settings) const override;

protected:
    bool Initialize() override { return true; }
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool Abort() override { return true; }
    bool ReadStep() override;
    bool Write(const uint8_t* data, size_t length) override;
};
