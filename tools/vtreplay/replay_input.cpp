/*
 * Reads every input as a stream through one shared 256 KiB buffer and hands the bytes to a
 * CChunkFeeder, which regroups them into pieces of exactly the chunk size before calling the
 * session's Feed. CReplayInputs::Open opens and inspects all inputs before anything is fed.
 * FeedPass then walks them in order, using FirstPass on its first call and NextPass on every later
 * one. Regular files remember their starting offset and are read again with lseek; other inputs
 * keep their bytes in memory during the first pass, only when more than one pass was asked for,
 * within kMaxKeptBytes over all inputs. A piece may span the end of one input and the start of the
 * next; only Flush cuts one short.
 */
#include "tools/vtreplay/replay_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Bytes asked of read() at a time.
constexpr size_t kReadSize = size_t{256} << 10;

// Builds "name: what: reason" from the errno text, e.g. "log.bin: cannot open: No such file or
// directory".
std::string ErrnoText(const std::string& name, const char* what, int error) {
    return name + ": " + what + ": " + std::strerror(error);
}

}  // namespace

// bytes_ counts each byte on arrival, including those still pending. Example with chunk 2048, 2000
// pending and 5000 added: 48 complete the pending piece, which is flushed; of the 4952 left, 4096
// are fed straight away and 856 become the new pending piece.
void CChunkFeeder::Add(const uint8_t* data, size_t length) {
    bytes_ += length;
    // The pending bytes came first, so they must be completed and fed before any of the new data.
    if (!pending_.empty()) {
        const size_t take = std::min(chunk_ - pending_.size(), length);
        pending_.insert(pending_.end(), data, data + take);
        data += take;
        length -= take;
        // Still short means `take` was all of `length`, so nothing is left to handle.
        if (pending_.size() < chunk_) {
            return;
        }
        Flush();
    }
    // Whole pieces are fed straight from the caller's buffer, with no copy; the session cuts them
    // into pieces of `chunk` bytes itself.
    const size_t whole = length - length % chunk_;
    Feed(data, whole);
    // pending_ is empty here (it was already, or Flush just cleared it), so only the tail shorter
    // than one chunk is stored.
    pending_.assign(data + whole, data + length);
}

// With nothing pending this does nothing, since Feed skips empty input.
void CChunkFeeder::Flush() {
    Feed(pending_.data(), pending_.size());
    pending_.clear();
}

// Zero-length pieces never reach the session, so they add no time to seconds_.
void CChunkFeeder::Feed(const uint8_t* data, size_t length) {
    if (length > 0) {
        seconds_ += session_.Feed(data, length, chunk_);
    }
}

// One input: its descriptor (closed here unless it is standard input), whether
// it can be read again from where it started, and what was kept of it otherwise.
class CReplayInputs::CInput {
public:
    // owned is false for standard input, so the destructor leaves descriptor 0 open.
    CInput(std::string name, int fd, bool owned) : name_(std::move(name)), fd_(fd), owned_(owned) {}
    ~CInput() {
        if (owned_) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor twice.
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;

    // Refuses a folder; notes whether the input is a regular file.
    bool Inspect(std::string& error) {
        // A failing fstat is reported as "cannot read".
        struct stat info {};
        if (::fstat(fd_, &info) != 0) {
            error = ErrnoText(name_, "cannot read", errno);
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            error = name_ + ": is a folder";
            return false;
        }
        // FIFOs, pipes and devices such as /dev/null count as not regular, so their bytes are kept
        // for later passes.
        regular_ = S_ISREG(info.st_mode);
        return true;
    }

    // Reads the input to its end; with `keep` (and unless it is a regular file,
    // which can be read again) its bytes are kept too, within `keptTotal`.
    bool FirstPass(CChunkFeeder& feeder, std::vector<uint8_t>& buffer, bool keep, size_t& keptTotal,
                   std::string& error) {
        if (regular_) {
            // The current offset rather than 0, so standard input redirected from a partly read
            // file is replayed from where it stood.
            start_ = ::lseek(fd_, 0, SEEK_CUR);
            return Stream(feeder, buffer, nullptr, error);
        }
        return Stream(feeder, buffer, keep ? &keptTotal : nullptr, error);
    }

    bool NextPass(CChunkFeeder& feeder, std::vector<uint8_t>& buffer, std::string& error) {
        if (!regular_) {
            // The kept bytes go in one call; the feeder cuts them into pieces.
            feeder.Add(kept_.data(), kept_.size());
            return true;
        }
        if (::lseek(fd_, start_, SEEK_SET) < 0) {
            error = ErrnoText(name_, "cannot read again", errno);
            return false;
        }
        return Stream(feeder, buffer, nullptr, error);
    }

private:
    bool Stream(CChunkFeeder& feeder, std::vector<uint8_t>& buffer, size_t* keptTotal, std::string& error) {
        for (;;) {
            const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
            // A read interrupted by a signal is retried.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                error = ErrnoText(name_, "cannot read", errno);
                return false;
            }
            // Zero means end of input; on a pipe or terminal the read blocks until the writer
            // closes.
            if (got == 0) {
                return true;
            }
            const size_t count = static_cast<size_t>(got);
            // Keeping comes before feeding, so a block over the limit is never fed.
            if (keptTotal != nullptr && !Keep(buffer.data(), count, *keptTotal, error)) {
                return false;
            }
            feeder.Add(buffer.data(), count);
        }
    }

    bool Keep(const uint8_t* data, size_t count, size_t& keptTotal, std::string& error) {
        // Compared as count > limit - keptTotal so the sum cannot overflow; keptTotal never passes
        // the limit. Example: with 63 MiB kept, a 2 MiB block is refused.
        if (count > kMaxKeptBytes - keptTotal) {
            error = name_ + ": over " + std::to_string(kMaxKeptBytes >> 20) +
                    " MiB cannot be kept to be read again for --repeat; give a regular file instead";
            return false;
        }
        kept_.insert(kept_.end(), data, data + count);
        keptTotal += count;
        return true;
    }

    const std::string name_;
    const int fd_;
    const bool owned_;
    bool regular_ = false;
    off_t start_ = 0;
    std::vector<uint8_t> kept_;
};

// The one read buffer is shared by all inputs and passes.
CReplayInputs::CReplayInputs() : buffer_(kReadSize) {}

CReplayInputs::~CReplayInputs() = default;

bool CReplayInputs::Open(const std::vector<std::string>& names, long passes, std::string& error) {
    // A single pass never reads anything twice, so nothing needs keeping.
    keep_ = passes > 1;
    const std::vector<std::string> all = names.empty() ? std::vector<std::string>{"-"} : names;
    for (const std::string& name : all) {
        const bool standardInput = name == "-";
        // O_NOCTTY keeps a terminal device named as input from becoming the controlling terminal.
        const int fd = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            error = ErrnoText(name, "cannot open", errno);
            return false;
        }
        // Stored before Inspect, so a refused input's descriptor is still closed by its
        // destructor.
        inputs_.push_back(
            std::make_unique<CInput>(standardInput ? "standard input" : name, fd, !standardInput));
        if (!inputs_.back()->Inspect(error)) {
            return false;
        }
    }
    return true;
}

bool CReplayInputs::FeedPass(CChunkFeeder& feeder, std::string& error) {
    const bool first = firstPass_;
    firstPass_ = false;
    for (const std::unique_ptr<CInput>& input : inputs_) {
        // kept_ is the running total shared by all inputs, so the limit applies to their sum.
        const bool ok = first ? input->FirstPass(feeder, buffer_, keep_, kept_, error)
                              : input->NextPass(feeder, buffer_, error);
        if (!ok) {
            return false;
        }
    }
    return true;
}
