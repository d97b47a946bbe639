// Checks of the built-in 8 x 8 font: which codes have glyphs, that each printable glyph is its own,
// and that rows read with bit 7 as the leftmost pixel, as text drawing expects.

#include "machine/screen/font.h"

#include <gtest/gtest.h>

#include <string>

#include "support/glyph_pixels.h"

namespace {

constexpr int firstPrintable = 32;
constexpr int lastPrintable = 126;

// The glyph as art, one line per row, so a failing check shows the shape.
std::string glyphPicture(uint8_t code) {
    std::string picture;
    for (uint8_t row : fontGlyph(code)) {
        for (int bit = 7; bit >= 0; --bit) {
            picture += ((row >> bit) & 1) != 0 ? 'X' : '.';
        }
        picture += '\n';
    }
    return picture;
}

bool isBlank(const GlyphRows& glyph) {
    for (uint8_t row : glyph) {
        if (row != 0) {
            return false;
        }
    }
    return true;
}

TEST(FontTest, SpaceIsBlank) { EXPECT_TRUE(isBlank(fontGlyph(' '))) << glyphPicture(' '); }

TEST(FontTest, EveryPrintableGlyphButSpaceHasPixels) {
    for (int code = firstPrintable + 1; code <= lastPrintable; ++code) {
        EXPECT_FALSE(isBlank(fontGlyph(static_cast<uint8_t>(code))))
            << "code " << code << " '" << static_cast<char>(code) << "'";
    }
}

TEST(FontTest, CodesOutsidePrintableRangeAreBlank) {
    for (int code = 0; code <= 255; ++code) {
        if (code >= firstPrintable && code <= lastPrintable) {
            continue;
        }
        EXPECT_TRUE(isBlank(fontGlyph(static_cast<uint8_t>(code))))
            << "code " << code << "\n"
            << glyphPicture(static_cast<uint8_t>(code));
    }
}

TEST(FontTest, NoTwoPrintableGlyphsAreAlike) {
    for (int first = firstPrintable; first <= lastPrintable; ++first) {
        for (int second = first + 1; second <= lastPrintable; ++second) {
            EXPECT_NE(fontGlyph(static_cast<uint8_t>(first)), fontGlyph(static_cast<uint8_t>(second)))
                << "'" << static_cast<char>(first) << "' and '" << static_cast<char>(second)
                << "' share the glyph\n"
                << glyphPicture(static_cast<uint8_t>(first));
        }
    }
}

// L has its stem on the left and its foot on the lowest drawn row; with the bits read the other
// way round, or the rows upside down, these pixels move.
TEST(FontTest, BitSevenIsTheLeftmostPixelAndRowZeroTheTop) {
    EXPECT_TRUE(glyphPixel('L', 0, 1)) << glyphPicture('L');
    EXPECT_FALSE(glyphPixel('L', 0, 6)) << glyphPicture('L');
    EXPECT_TRUE(glyphPixel('L', 6, 6)) << glyphPicture('L');
    EXPECT_EQ(fontGlyph('L')[7], 0) << glyphPicture('L');
    EXPECT_EQ(fontGlyph('L')[6] & 0x80, 0x80) << glyphPicture('L');
}

// The column past the glyph stays clear in capitals and digits so that neighbours in a line do not touch,
// and their bottom row stays clear so that lines stay apart.
TEST(FontTest, CapitalsAndDigitsLeaveTheLastColumnAndRowClear) {
    const std::string characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (char character : characters) {
        const GlyphRows& glyph = fontGlyph(static_cast<uint8_t>(character));
        EXPECT_EQ(glyph[7], 0) << glyphPicture(static_cast<uint8_t>(character));
        for (uint8_t row : glyph) {
            EXPECT_EQ(row & 1, 0) << glyphPicture(static_cast<uint8_t>(character));
        }
    }
}

TEST(FontTest, DescendersReachTheBottomRow) {
    const std::string characters = "gjpqy";
    for (char character : characters) {
        EXPECT_NE(fontGlyph(static_cast<uint8_t>(character))[7], 0)
            << glyphPicture(static_cast<uint8_t>(character));
    }
}

} // namespace
