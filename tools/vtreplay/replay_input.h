// The inputs of vtreplay, read as streams: any readable file (regular files,
// /dev/null, FIFOs, pipes given by name, process substitution) or standard
// input, in pieces, so that an input of any size passes through a small buffer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/headless_session/headless_session.h"

// Hands bytes to a headless session in pieces of exactly `chunk` bytes, whatever
// sizes they arrive in; the piece before Flush may be shorter. Holds at most one
// piece that is not yet complete.
class CChunkFeeder {
public:
    CChunkFeeder(CHeadlessSession& session, size_t chunk) : session_(session), chunk_(chunk) {}

    void Add(const uint8_t* data, size_t length);
    // Feeds the incomplete piece, if any.
    void Flush();

    // Bytes fed, and seconds spent inside the engine's Receive.
    uint64_t Bytes() const { return bytes_; }
    double Seconds() const { return seconds_; }

private:
    void Feed(const uint8_t* data, size_t length);

    CHeadlessSession& session_;
    const size_t chunk_;
    std::vector<uint8_t> pending_;
    uint64_t bytes_ = 0;
    double seconds_ = 0;
};

// Most bytes kept in memory, over all inputs, to repeat inputs that cannot be
// read twice (pipes, FIFOs, devices). Regular files are read again instead.
inline constexpr size_t kMaxKeptBytes = size_t{64} << 20;

// Every input of one run, opened before anything is fed, and read in order once
// per pass.
class CReplayInputs {
public:
    CReplayInputs();
    ~CReplayInputs();
    CReplayInputs(const CReplayInputs&) = delete;
    CReplayInputs& operator=(const CReplayInputs&) = delete;

    // Opens the named inputs ("-" is standard input; none means standard input).
    // With more than one pass, what cannot be read again is kept while the first
    // pass reads it. False with a one-line `error`: an input cannot be opened or
    // is a folder.
    bool Open(const std::vector<std::string>& names, long passes, std::string& error);

    // Reads every input once, in order, into `feeder`; the first call reads the
    // files, later calls read regular files again from where the first started
    // and replay the kept bytes of the others. False with a one-line `error`: a
    // read failed, or more than kMaxKeptBytes would have to be kept.
    bool FeedPass(CChunkFeeder& feeder, std::string& error);

private:
    class CInput;

    std::vector<std::unique_ptr<CInput>> inputs_;
    std::vector<uint8_t> buffer_;
    bool keep_ = false;
    bool firstPass_ = true;
    size_t kept_ = 0;
};
