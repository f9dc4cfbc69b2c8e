// The key rectangles of the two keyboard pictures: the PC keyboard of the Key
// Map page and the VT keyboard of the "Map to VT Key" dialog and the VT
// keyboard window. The pictures are drawn by the GUI; these tables say where
// each key lies and which key a point hits, so every picture agrees.
#pragma once

#include <span>

struct CKeyRect {
    int code;  // PC key code (1 to 101) or VT key code (1 to 108)
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int kPcPictureWidth = 440;
inline constexpr int kPcPictureHeight = 130;
inline constexpr int kVtPictureWidth = 480;
inline constexpr int kVtPictureHeight = 130;

// The rectangles in their listed order (the hit test depends on it): 101 for
// the PC keyboard, 109 for the VT keyboard (Return has two).
std::span<const CKeyRect> PcKeyRects();
std::span<const CKeyRect> VtKeyRects();

// The key at (x, y) in picture coordinates, or 0. Edges count as inside; the
// table is searched from its last rectangle back and the first hit wins, so a
// line shared by two keys belongs to the one listed later.
int HitTestKey(std::span<const CKeyRect> rects, int x, int y);

// The rectangle that stands for a key when it is coloured: the first listed
// one, except Return of the VT keyboard, which uses its lower rectangle.
// Null when the code has none.
const CKeyRect* PcKeyRect(int pcCode);
const CKeyRect* VtKeyRect(int vtCode);
// Every rectangle of a key (Return of the VT keyboard has two).
int KeyRectsOf(std::span<const CKeyRect> rects, int code, const CKeyRect* out[2]);
