// streamgen: writes a deterministic synthetic host byte stream of one traffic class.
//
//   streamgen [--seed N] [--mb N | --bytes N] [--columns N] [--lines N] [-o FILE] CLASS
//   streamgen --help
//
// CLASS is plain, colour, cursor, scroll or vt420. The size defaults to 1 MB
// (1 MB = 1048576 bytes here). Without -o the stream goes to standard output.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "settings/page_layout.h"
#include "tools/streamgen/stream_generator.h"

namespace {

// Printed after every failure message and at the start of the help text.
constexpr char kUsage[] =
    "usage: streamgen [--seed N] [--mb N | --bytes N] [--columns N] [--lines N] [-o FILE] "
    "plain|colour|cursor|scroll|vt420\n";

constexpr char kHelp[] =
    "Writes a deterministic stream of synthetic host output of one traffic class.\n"
    "  --seed N       seed of the generator (default 1)\n"
    "  --mb N         size in MB of 1048576 bytes (default 1)\n"
    "  --bytes N      size in bytes\n"
    "  --columns N    page width the stream is made for, 40 to 132 (default 80)\n"
    "  --lines N      page height, 12 to 144 (default 24)\n"
    "  -o FILE        write to FILE instead of standard output\n"
    "  --help         print this text\n";

// Defaults match kHelp; haveClass records that the one positional class has been seen.
struct Options {
    EStreamClass streamClass = EStreamClass::Plain;
    bool haveClass = false;
    uint64_t seed = 1;
    size_t bytes = 1u << 20;
    int columns = 80;
    int lines = 24;
    std::string output;
};

// Every command-line and write error ends here with status 2, so main itself only returns success.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "streamgen: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Decimal only. Empty text, a leading minus (strtoull would otherwise accept a negative value),
// trailing characters and values above `max` all fail; for example "12x" leaves `end` at 'x'.
unsigned long long ParseNumber(std::string_view option, const char* text, unsigned long long max) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*text == '\0' || *text == '-' || *end != '\0' || value > max) {
        Fail("bad value for " + std::string(option) + ": " + text);
    }
    return value;
}

// Exits 0 only if standard output was written out; otherwise Fail exits 2.
[[noreturn]] void PrintHelp() {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    if (std::fflush(stdout) != 0) {
        Fail("write failed");
    }
    std::exit(0);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Acts where it is met, so a bad option before it has already failed.
        if (arg == "--help") {
            PrintHelp();
        }
        const bool takesValue = arg == "--seed" || arg == "--mb" || arg == "--bytes" || arg == "--columns" ||
                                arg == "--lines" || arg == "-o";
        // A value option as the last argument fails instead of reading past argv.
        if (takesValue && i + 1 >= argc) {
            Fail("missing value for " + std::string(arg));
        }
        if (arg == "--seed") {
            options.seed = ParseNumber(arg, argv[++i], ~0ull);
        } else if (arg == "--mb") {
            // At most 4096 MB, the same cap in bytes that --bytes allows.
            options.bytes = static_cast<size_t>(ParseNumber(arg, argv[++i], 4096)) << 20;
        } else if (arg == "--bytes") {
            options.bytes = static_cast<size_t>(ParseNumber(arg, argv[++i], 4096ull << 20));
        } else if (arg == "--columns") {
            // The upper bounds come from the page layout limits; the lower bounds are checked
            // after all options, at the end of parsing.
            options.columns = static_cast<int>(ParseNumber(arg, argv[++i], kWideColumns));
        } else if (arg == "--lines") {
            options.lines = static_cast<int>(ParseNumber(arg, argv[++i], kPageMemoryLines));
        } else if (arg == "-o") {
            options.output = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            Fail("unknown option " + std::string(arg));
        } else if (options.haveClass || !ParseStreamClass(arg, options.streamClass)) {
            Fail("unknown or repeated stream class " + std::string(arg));
        } else {
            options.haveClass = true;
        }
    }
    if (!options.haveClass) {
        Fail("no stream class given");
    }
    // The generator relies on this minimum page, for example for the column range up to columns_ -
    // 16.
    if (options.columns < 40 || options.lines < 12) {
        Fail("the page must be at least 40 columns by 12 lines");
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    std::unique_ptr<FILE, int (*)(FILE*)> file(nullptr, &std::fclose);
    if (!options.output.empty()) {
        file.reset(std::fopen(options.output.c_str(), "wb"));
        if (!file) {
            Fail("cannot write " + options.output);
        }
    }
    // Standard output is used when -o was not given.
    FILE* out = file ? file.get() : stdout;
    CStreamGenerator generator(options.streamClass, options.seed, options.columns, options.lines);
    std::string piece;
    size_t written = 0;
    while (written < options.bytes) {
        piece.clear();
        // Batches whole pieces up to at least 64 KiB per write; only the final batch is cut, so
        // the output is the same as Generate gives for the same class, seed and page, and it may
        // end inside a sequence.
        while (piece.size() < 65536) {
            generator.AppendPiece(piece);
        }
        const size_t take = std::min(piece.size(), options.bytes - written);
        if (std::fwrite(piece.data(), 1, take, out) != take) {
            Fail("write failed");
        }
        written += take;
    }
    // release() hands the file to fclose so it is closed once and its error is seen; on a failed
    // flush fclose is not reached here.
    if (std::fflush(out) != 0 || (file && std::fclose(file.release()) != 0)) {
        Fail("write failed");
    }
    return 0;
}
