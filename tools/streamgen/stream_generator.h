// Deterministic synthetic host traffic for throughput measurements and fuzz seeds.
//
// Five classes of byte streams stand for what a VT420 session typically receives:
// plain text, text with frequent colour changes (SGR), cursor-addressed full-screen
// updates, scrolling regions with line insertion and deletion, and VT420 traffic
// (left/right margins, rectangular-area operations, DEC Special Graphics line drawing).
// The same class, seed and size always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class EStreamClass { Plain, Colour, Cursor, Scroll, Vt420 };

struct StreamClassName {
    EStreamClass streamClass;
    const char* name;
};

// Every class with its command-line name, in a fixed order.
const std::vector<StreamClassName>& StreamClassNames();

// Looks up a class by name ("plain", "colour", "cursor", "scroll", "vt420").
bool ParseStreamClass(std::string_view name, EStreamClass& out);

// A small fast pseudo-random generator (splitmix64); its sequence does not depend
// on the standard library, so streams are identical on every platform.
class CStreamRandom {
public:
    explicit CStreamRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next();
    // A value from 0 to bound - 1 (bound > 0).
    int Below(int bound) { return static_cast<int>(Next() % static_cast<uint64_t>(bound)); }
    // A value from low to high inclusive.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    uint64_t state_;
};

// Produces a stream of one class piece by piece; each piece is a complete line or
// screen operation, so the stream never ends inside a sequence unless truncated.
class CStreamGenerator {
public:
    CStreamGenerator(EStreamClass streamClass, uint64_t seed, int columns = 80, int lines = 24);

    // Appends the next piece of the stream to `out`.
    void AppendPiece(std::string& out);

    // Generates exactly `size` bytes (the last piece is cut at the size).
    std::vector<uint8_t> Generate(size_t size);

private:
    void AppendPlain(std::string& out);
    void AppendColour(std::string& out);
    void AppendCursor(std::string& out);
    void AppendScroll(std::string& out);
    void AppendVt420(std::string& out);

    // Pieces of the VT420 class.
    void AppendMarginText(std::string& out);
    void AppendRectangleOps(std::string& out);
    void AppendLineDrawingBox(std::string& out);

    // Words of text of at most `width` columns.
    void AppendWords(std::string& out, int width);
    void AppendSgr(std::string& out);
    void AppendCup(std::string& out, int row, int column);

    EStreamClass class_;
    CStreamRandom random_;
    int columns_;
    int lines_;
    int frame_ = 0;
};
