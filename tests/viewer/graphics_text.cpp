// Tests of drawtext: fonts, the whole-cell fit, the cell budget, colour codes and control bytes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fonts.h"
#include "graphics.h"
#include "graphics_screen.h"

namespace {

constexpr uint64_t CLEAR = 1ull << 33;  // background in a model cell: transparent

// Whether pixel (c, r) of the glyph of `code` is ink: group (code - 32) / 8
// of H row strings, slot (code - 32) % 8 of W characters in each.
bool ink(int fh, int code, int r, int c) {
  int W = fh == 16 ? 8 : 6, H = fh == 16 ? 16 : 8;
  const char *const *font = fh == 16 ? font8x16 : font6x8;
  int g = (code - 32) / 8, s = (code - 32) % 8;
  return font[g * H + r][s * W + c] == '0';
}

// The expected screen: cells of glyphs laid onto "unchanged".
struct Model {
  explicit Model(const Framed &f) : f(f), px((f.w() + 2 * M) * (f.h() + 2 * M), KEEP) {}
  // A cell of `code` whose top-left pixel is (x, y); bg CLEAR leaves the
  // background pixels as they were.
  void cell(int fh, int x, int y, int code, uint32_t fg, uint64_t bg) {
    int W = fh == 16 ? 8 : 6, H = fh == 16 ? 16 : 8;
    for (int r = 0; r < H; r++)
      for (int c = 0; c < W; c++) {
        bool on = ink(fh, code, r, c);
        if (on || bg != CLEAR) at(x + c, y + r) = on ? fg : bg;
      }
  }
  uint64_t &at(int x, int y) { return px[(y + M) * (f.w() + 2 * M) + x + M]; }
  void check(Framed &fr) {
    fr.expect([this](int x, int y) { return at(x, y); });
  }
  static constexpr int M = Framed::MARGIN;
  const Framed &f;
  std::vector<uint64_t> px;
};

class Text : public ::testing::TestWithParam<int> {};

// One cell of the 8x16 font fits only whole; the fit counts the screen, not a pane.
TEST_P(Text, DrawsOnlyWholeCells) {
  const int W = 40, H = 36;
  Framed f(W, H, GetParam());
  const struct {
    int x, y;
    bool drawn;
  } cases[] = {
      {W - 8, 0, true}, {W - 7, 0, false}, {0, H - 16, true}, {0, H - 15, false},
      {-1, 0, false},   {0, -1, false},    {W, 0, false},     {0, H, false},
      {W + 100, 0, false}, {0, 1 << 30, false}, {1 << 30, 5, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
    f.fill(SENTINEL);
    drawtext(16, c.x, c.y, "AB");
    Model m(f);
    if (c.drawn) m.cell(16, c.x, c.y, 'A', colour[1], CLEAR);
    if (c.drawn && c.x + 16 <= W) m.cell(16, c.x + 8, c.y, 'B', colour[1], CLEAR);
    m.check(f);
  }
}

// 0x80 A B 0x80 newline with a budget of 10 cells: A and B white on black,
// then 8 black cells, and nothing in the last 5 columns that hold no whole cell.
TEST_P(Text, StatusLineEndsInBlankCells) {
  const int W = 85, H = 20;
  Framed f(W, H, GetParam());
  drawtext(16, 0, 2, "\x80" "AB\x80\n");
  Model m(f);
  m.cell(16, 0, 2, 'A', colour[1], colour[0]);
  m.cell(16, 8, 2, 'B', colour[1], colour[0]);
  for (int i = 2; i < 10; i++) m.cell(16, 8 * i, 2, ' ', colour[1], colour[0]);
  for (int y = 2; y < 18; y++)
    for (int x = 16; x < 80; x++) ASSERT_EQ(m.at(x, y), colour[0]);  // a blank cell has no ink
  m.check(f);
}

TEST_P(Text, DrawsNothingForNoCells) {
  Framed f(40, 20, GetParam());
  for (const char *t : {"", "\x80", "\x8c\x9a", "\xff", "\x01", "\x9a\n", "\x01" "AB"}) {
    SCOPED_TRACE(testing::Message() << "text of " << std::string(t).size() << " bytes");
    drawtext(16, 3, 1, t);
    f.expect([](int, int) { return KEEP; });
  }
}

TEST_P(Text, ControlByteFillsTheRowUnderAnOpaqueBackground) {
  const int W = 50, H = 20;
  Framed f(W, H, GetParam());
  drawtext(16, 3, 1, "\x8c\x01" "AB");  // budget (50 - 3) / 8 = 5 cells
  Model m(f);
  for (int i = 0; i < 5; i++) m.cell(16, 3 + 8 * i, 1, ' ', colour[13], colour[12]);
  m.check(f);
}

TEST_P(Text, ColourCodesSelectPairs) {
  Framed f(200, 20, GetParam());
  drawtext(16, 0, 0, "A\x8a" "B\x92\x8c" "C\x80" "D\x9a" "E");
  Model m(f);
  m.cell(16, 0, 0, 'A', colour[1], CLEAR);
  m.cell(16, 8, 0, 'B', colour[11], colour[10]);
  m.cell(16, 16, 0, 'C', colour[13], colour[12]);
  m.cell(16, 24, 0, 'D', colour[1], colour[0]);
  m.cell(16, 32, 0, 'E', colour[27], CLEAR);  // 0x9a: transparent ground, light grey
  m.check(f);
}

// Codes whose pair would lie past the table's end leave the colours in force.
TEST_P(Text, CodesPastTheTableChangeNoColour) {
  Framed f(200, 20, GetParam());
  drawtext(16, 0, 0, "\x9b" "A\x8a" "B\x9b" "C\xc0" "D\xff" "E");
  Model m(f);
  m.cell(16, 0, 0, 'A', colour[1], CLEAR);
  for (int i = 1; i < 5; i++) m.cell(16, 8 * i, 0, "BCDE"[i - 1], colour[11], colour[10]);
  m.check(f);
}

TEST_P(Text, ScaleLabelSetsOnlyItsInk) {
  Framed f(40, 20, GetParam());
  f.fill(0x00112233);  // the scale's own ground
  drawtext(16, 5, 2, "\x9a" "12");
  Model m(f);
  m.cell(16, 5, 2, '1', colour[27], CLEAR);
  m.cell(16, 13, 2, '2', colour[27], CLEAR);
  f.expect([&](int x, int y) { return m.at(x, y); }, 0x00112233);
}

// Every printable code, 0x7f included, in both fonts: each cell is its glyph.
TEST_P(Text, EveryGlyphByTheLookupRule) {
  for (int fh : {16, 8, 12}) {
    SCOPED_TRACE(testing::Message() << "font height " << fh);
    int cw = fh == 16 ? 8 : 6;
    Framed f(48 * cw + 3, 40, GetParam());
    for (int half = 0; half < 2; half++) {
      std::string t = "\x8c";
      for (int code = 32 + 48 * half; code < 80 + 48 * half; code++) t += char(code);
      drawtext(fh, 1, 2 + 18 * half, t.c_str());
    }
    Model m(f);
    for (int code = 32; code < 128; code++) {
      int i = (code - 32) % 48, row = (code - 32) / 48;
      m.cell(fh, 1 + cw * i, 2 + 18 * row, code, colour[13], colour[12]);
    }
    m.check(f);
  }
}

// The 6x8 font: budget (sx - x) / 6 and fit y + 8 <= sy.
TEST_P(Text, SmallFontBudgetAndFit) {
  const int W = 40, H = 20;
  Framed f(W, H, GetParam());
  drawtext(8, 4, H - 8, "\x80" "ABCDEFGH");  // (40 - 4) / 6 = 6 cells
  Model m(f);
  for (int i = 0; i < 6; i++) m.cell(8, 4 + 6 * i, H - 8, 'A' + i, colour[1], colour[0]);
  m.check(f);
  f.fill(SENTINEL);
  drawtext(8, 4, H - 7, "\x80" "ABCDEFGH");
  drawtext(8, W - 5, 0, "\x80" "ABCDEFGH");
  f.expect([](int, int) { return KEEP; });
}

// Nothing carries over: the next call starts transparent, white on nothing.
TEST_P(Text, EachCallStartsTransparent) {
  Framed f(40, 20, GetParam());
  drawtext(16, 0, 0, "\x8a");
  drawtext(16, 0, 0, "A");
  Model m(f);
  m.cell(16, 0, 0, 'A', colour[1], CLEAR);
  m.check(f);
}

INSTANTIATE_TEST_SUITE_P(Bpp, Text, ::testing::Values(16, 32));

}  // namespace
