// Checks the encoding and the geometry of the viewer's two bitmap fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "fonts.h"

namespace {

struct Font {
    const char *name;
    const char *const *rows;
    int count;               // row strings in the table
    int w, h;                // cell size in pixels
    std::set<int> guides;    // rows whose background is written '='
    bool dash_on_guides;     // whether '-' may also stand for background on a guide row
    int top, baseline;       // rows of the top and the foot of capitals and digits
    std::set<int> descent;   // rows below the baseline that descenders reach
    std::set<int> empty;     // rows no glyph inks
    std::string gap_ink;     // glyphs that ink their last column
};

const Font fonts[] = {
    {"font8x16", font8x16, 192, 8, 16, {0, 2, 10, 15}, false, 2, 10, {11, 12}, {0, 13, 14, 15},
     "TYq~"},
    {"font6x8", font6x8, 96, 6, 8, {0, 6}, true, 1, 6, {7}, {0}, "q"},
};

// Character of column c, pixel row r of the glyph of code: row string
// (code - 32) / 8 * h + r, position (code - 32) % 8 * w + c.
char cell(const Font &f, int code, int r, int c) {
    int g = (code - 32) / 8, s = (code - 32) % 8;
    return f.rows[g * f.h + r][s * f.w + c];
}

bool ink(const Font &f, int code, int r, int c) { return cell(f, code, r, c) == '0'; }

bool row_has_ink(const Font &f, int code, int r) {
    for (int c = 0; c < f.w; c++)
        if (ink(f, code, r, c)) return true;
    return false;
}

TEST(FontGeometry, TellingRows) {
    EXPECT_STREQ(font8x16[2 * 16 + 2],
                 "=00000= ===00== =00000= =00000= ====00= 0000000 =00000= 0000000 ");
    EXPECT_STREQ(font8x16[2 * 16 + 7],
                 "00-0-00 ---00-- -000--- -----00 0000000 -----00 00---00 ---00-- ");
    EXPECT_STREQ(font6x8[2 * 8 + 1], "-000- --0-- -000- -000- ---0- 00000 -000- 00000 ");
}

TEST(FontGeometry, RowStringsHaveTheirLengthAndOnlyTheFourMarks) {
    for (const Font &f : fonts) {
        for (int i = 0; i < f.count; i++) {
            SCOPED_TRACE(std::string(f.name) + " row string " + std::to_string(i));
            ASSERT_NE(f.rows[i], nullptr);
            EXPECT_EQ(std::strlen(f.rows[i]), size_t(8 * f.w));
            EXPECT_EQ(std::strspn(f.rows[i], "0-= "), std::strlen(f.rows[i]));
        }
    }
}

// Background is ' ' in the last column, '=' on guide rows (in the 6x8 font '-' too)
// and '-' elsewhere.
TEST(FontGeometry, BackgroundMarksFollowColumnAndRow) {
    for (const Font &f : fonts) {
        for (int code = 32; code < 128; code++) {
            for (int r = 0; r < f.h; r++) {
                bool guide = f.guides.count(r) > 0;
                for (int c = 0; c < f.w; c++) {
                    char ch = cell(f, code, r, c);
                    if (ch == '0') continue;
                    SCOPED_TRACE(std::string(f.name) + " code " + std::to_string(code) + " row " +
                                 std::to_string(r) + " column " + std::to_string(c));
                    if (c == f.w - 1)
                        EXPECT_EQ(ch, ' ');
                    else if (guide)
                        EXPECT_TRUE(ch == '=' || (f.dash_on_guides && ch == '-')) << ch;
                    else
                        EXPECT_EQ(ch, '-');
                }
            }
        }
    }
}

TEST(FontGeometry, OnlyTheNamedGlyphsInkTheGapColumn) {
    for (const Font &f : fonts) {
        for (int code = 32; code < 128; code++) {
            bool reaches = false;
            for (int r = 0; r < f.h; r++) reaches = reaches || ink(f, code, r, f.w - 1);
            bool named = code < 127 && f.gap_ink.find(char(code)) != std::string::npos;
            EXPECT_EQ(reaches, named) << f.name << " code " << code;
        }
    }
}

TEST(FontGeometry, SomeRowsCarryNoInk) {
    for (const Font &f : fonts)
        for (int code = 32; code < 128; code++)
            for (int r : f.empty)
                EXPECT_FALSE(row_has_ink(f, code, r)) << f.name << " code " << code << " row " << r;
}

TEST(FontGeometry, SpaceIsBlankAndEveryOtherPrintableHasInk) {
    for (const Font &f : fonts) {
        for (int code = 32; code < 127; code++) {
            bool any = false;
            for (int r = 0; r < f.h; r++) any = any || row_has_ink(f, code, r);
            EXPECT_EQ(any, code != 32) << f.name << " code " << code;
        }
    }
}

// Code 127 alternates ink and background between all neighbouring pixels from row 1
// to the lowest descender row, left of the gap column.
TEST(FontGeometry, DeleteIsACheckerboard) {
    for (const Font &f : fonts) {
        int first = 1, last = *f.descent.rbegin();
        EXPECT_TRUE(row_has_ink(f, 127, first)) << f.name;
        for (int r = first; r <= last; r++) {
            for (int c = 0; c < f.w - 1; c++) {
                SCOPED_TRACE(std::string(f.name) + " row " + std::to_string(r) + " column " +
                             std::to_string(c));
                if (c + 1 < f.w - 1) {
                    EXPECT_NE(ink(f, 127, r, c), ink(f, 127, r, c + 1));
                }
                if (r < last) {
                    EXPECT_NE(ink(f, 127, r, c), ink(f, 127, r + 1, c));
                }
            }
        }
    }
}

TEST(FontGeometry, DigitsAndCapitalsStandBetweenTopAndBaseline) {
    const std::string glyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const Font &f : fonts) {
        for (char ch : glyphs) {
            SCOPED_TRACE(std::string(f.name) + " '" + ch + "'");
            EXPECT_TRUE(row_has_ink(f, ch, f.top));
            EXPECT_TRUE(row_has_ink(f, ch, f.baseline));
            for (int r = 0; r < f.h; r++) {
                if (r < f.top || r > f.baseline) {
                    EXPECT_FALSE(row_has_ink(f, ch, r)) << "row " << r;
                }
            }
        }
    }
}

TEST(FontGeometry, DescendersReachTheirRows) {
    for (const Font &f : fonts) {
        for (char ch : std::string("gjpqy")) {
            for (int r : f.descent)
                EXPECT_TRUE(row_has_ink(f, ch, r)) << f.name << " '" << ch << "' row " << r;
        }
    }
}

}  // namespace
