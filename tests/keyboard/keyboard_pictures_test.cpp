#include "keyboard/keyboard_pictures.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

struct Picture {
    const char* name;
    std::span<const CKeyRect> rects;
    int keys;
    int width;
    int height;
};

std::vector<Picture> Pictures() {
    return {{"PC", PcKeyRects(), 101, kPcPictureWidth, kPcPictureHeight},
            {"VT", VtKeyRects(), 108, kVtPictureWidth, kVtPictureHeight}};
}

TEST(KeyboardPictures, EveryKeyHasItsRectanglesInsideThePicture) {
    for (const Picture& p : Pictures()) {
        std::map<int, int> count;
        for (const CKeyRect& r : p.rects) {
            ++count[r.code];
            EXPECT_GE(r.left, 0) << p.name << " key " << r.code;
            EXPECT_LT(r.left + r.width, p.width) << p.name << " key " << r.code;
            EXPECT_LT(r.top + r.height, p.height) << p.name << " key " << r.code;
        }
        ASSERT_EQ(static_cast<int>(count.size()), p.keys) << p.name;
        EXPECT_EQ(count.begin()->first, 1) << p.name;
        EXPECT_EQ(count.rbegin()->first, p.keys) << p.name;
        for (auto [code, n] : count)
            EXPECT_EQ(n, code == 72 && p.keys == 108 ? 2 : 1) << p.name << " key " << code;
    }
    EXPECT_EQ(PcKeyRects().size(), 101u);
    EXPECT_EQ(VtKeyRects().size(), 109u);
}

// Edges belong to the key; where two keys share a line, the one listed later
// wins. The VT keyboard's Tab shares its bottom line with Ctrl and Caps Lock:
// those two corners are the only ones that hit another key.
TEST(KeyboardPictures, CornersHitTheirKeyExceptOnTheSharedLine) {
    const std::set<std::pair<int, int>> tabCornersTaken = {{17, 70}, {45, 70}};
    for (const Picture& p : Pictures()) {
        for (const CKeyRect& r : p.rects) {
            const int right = r.left + r.width;
            const int bottom = r.top + r.height;
            for (auto [x, y] :
                 {std::pair{r.left, r.top}, {right, r.top}, {r.left, bottom}, {right, bottom}}) {
                const int hit = HitTestKey(p.rects, x, y);
                if (p.keys == 108 && r.code == 34 && tabCornersTaken.contains({x, y})) {
                    EXPECT_NE(hit, 34) << "(" << x << ", " << y << ")";
                    continue;
                }
                EXPECT_EQ(hit, r.code) << p.name << " key " << r.code << " corner (" << x << ", " << y << ")";
            }
        }
    }
}

struct PointCase {
    bool vt;
    int x;
    int y;
    int key;
};

TEST(KeyboardPictures, PointsHitTheRightKeyOrNone) {
    const PointCase cases[] = {
        {false, 10, 10, 25},     // Esc
        {false, 30, 10, 0},      // the gap between Esc and F1
        {false, 10, 25, 0},      // between the function row and the digits
        {false, 290, 60, 0},     // between \ and Delete
        {false, 427, 88, 99},    // the lower end of the tall Add key
        {false, 427, 126, 101},  // the lower end of Numpad Enter
        {false, 100, 117, 74},   // Space
        {false, 439, 10, 0},     // right of the keys
        {false, 380, 70, 94},    // Numpad 5
        {true, 30, 70, 75},      // the line Tab and Caps Lock share is Caps Lock's
        {true, 30, 69, 34},      // just above it, Tab
        {true, 10, 60, 0},       // left of Tab
        {true, 290, 55, 72},     // Return, upper part
        {true, 290, 80, 72},     // Return, lower part
        {true, 279, 80, 65},     // \ ends where the lower part of Return begins
        {true, 300, 95, 0},      // between Right Shift and Up
        {true, 310, 10, 0},      // between F14 and Help
        {true, 360, 10, 16},     // Do is wide
        {true, 466, 120, 108},   // the lower end of Enter
        {true, 45, 95, 66},      // <
    };
    for (const PointCase& c : cases) {
        const auto rects = c.vt ? VtKeyRects() : PcKeyRects();
        EXPECT_EQ(HitTestKey(rects, c.x, c.y), c.key)
            << (c.vt ? "VT" : "PC") << " (" << c.x << ", " << c.y << ")";
    }
}

TEST(KeyboardPictures, ReturnIsColouredByItsLowerRectangleAndFilledByBoth) {
    const CKeyRect* r = VtKeyRect(72);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->left, 280);
    EXPECT_EQ(r->top, 69);
    const CKeyRect* both[2] = {};
    EXPECT_EQ(KeyRectsOf(VtKeyRects(), 72, both), 2);
    EXPECT_EQ(both[0]->top, 51);
    EXPECT_EQ(both[1]->top, 69);
    EXPECT_EQ(KeyRectsOf(PcKeyRects(), 23, both), 1);
    EXPECT_EQ(PcKeyRect(0), nullptr);
    EXPECT_EQ(VtKeyRect(109), nullptr);
}

}  // namespace
