// Tests of the mag pane's five drawing styles on a real SDL surface (dummy video driver).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis.h"
#include "display.h"
#include "graphics.h"
#include "magpane.h"
#include "qrn.h"
#include "quarn-view.h"
#include "records.h"
#include "tempdir.h"

namespace {

const uint32_t SENTINEL_RGB = 0x123456;

FileRec rec;

uint32_t pixel(int x, int y) { return disp_pix32[y * disp_my + x]; }

// Colour of a ramp index: below the ramp black, above it white.
uint32_t ramp(long index) {
  if (index < 0) return colour[0];
  if (index > 1023) return colour[1];
  return cint_table[index];
}

void open_screen(int w, int h) {
  graphics_init(w, h, 32);
  disp_font = 16;
  arrange_display();
  clear_rect(0, 0, w, h, map_rgb(SENTINEL_RGB));
}

// Makes `values` (d_mag_sx × d_mag_sy, row after row) the current grid of curr,
// with the record marked as loaded, so that draw_mag only paints.
void install_grid(const std::vector<float> &values) {
  free(analysis);
  analysis = static_cast<float *>(malloc(values.size() * sizeof(float)));
  memcpy(analysis, values.data(), values.size() * sizeof(float));
  an_sx = d_mag_sx;
  an_sy = d_mag_sy;
  an_file = curr;
  an_off = curr->off;
  an_midx = curr->midx;
  an_midy = curr->midy;
  an_scale = curr->scale;
  dat_file = curr;
  dat_off = curr->off;
}

struct Cell {
  int x, y;
  float value;
};

std::vector<float> grid_of(const std::vector<Cell> &cells) {
  std::vector<float> g(size_t(d_mag_sx) * d_mag_sy, 0.0f);
  for (const Cell &c : cells) g[size_t(c.y) * d_mag_sx + c.x] = c.value;
  return g;
}

// Ramp index of pixel i of a bar of value v at wid pixels per unit: the middle
// of its step, or the value itself for the pixel that the value ends in.
long bar_index(double v, int wid, int i) {
  long step = 262144 / wid, val = long(v * 262144);
  long acc = long(i) * step;
  return acc + step > val ? val >> 8 : (acc + step / 2) >> 8;
}

struct Px {
  int x, y;
  uint32_t colour;
};

// Each listed pane pixel shows its colour.
void expect_pixels(const std::vector<Px> &want) {
  for (const Px &p : want)
    EXPECT_EQ(pixel(d_mag_xx + p.x, d_mag_yy + p.y), p.colour) << "pane pixel " << p.x << "," << p.y;
}

// Pixels of a bar of value v from cell (x, y): n pixels in direction dx, rising
// one row per two pixels when dy is −1.
std::vector<Px> bar(int x, int y, int dx, int dy, double v, int wid, int n) {
  std::vector<Px> out;
  for (int i = 0; i < n; i++) out.push_back({x + i * dx, y + (i / 2) * dy, ramp(bar_index(v, wid, i))});
  return out;
}

class MagPane : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    open_screen(148, 96);  // mag pane 100 × 64 at (48, 16), wid 10
    rec = FileRec{};
    rec.bin_hz = 0.1;
    rec.n_bin = 15001;
    rec.win_secs = 7;
    rec.step_secs = 5;
    rec.scale = 2;
    rec.midx = 750;
    rec.bright = 64;
    rec.name = const_cast<char *>("test.qrn");
    curr = &rec;
  }
  void TearDown() override { d_mode = -1; }
};

TEST_F(MagPane, StartsInTheDiagonalUpLeftStyle) { EXPECT_EQ(d_mode, -1); }

// The flat style sets every pixel to the ramp colour of bright × grid value.
TEST_F(MagPane, FlatStyleIsTheRampOfBrightTimesGrid) {
  std::vector<float> g(size_t(d_mag_sx) * d_mag_sy);
  for (int y = 0; y < d_mag_sy; y++)
    for (int x = 0; x < d_mag_sx; x++) g[size_t(y) * d_mag_sx + x] = float((x * 7 + y * 13) % 1100) / 65536.0f;
  install_grid(g);
  d_mode = 0;
  draw_mag();
  int bad = 0;
  for (int y = 0; y < d_mag_sy; y++)
    for (int x = 0; x < d_mag_sx; x++) {
      double v = 64.0 * double(g[size_t(y) * d_mag_sx + x]);
      bad += pixel(d_mag_xx + x, d_mag_yy + y) != ramp(long(v * 1024));
    }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(pixel(d_mag_xx + 0, d_mag_yy + 0), cint_table[0]);
}

struct StyleCase {
  int mode;
  std::vector<Cell> cells;
  std::vector<Px> (*want)();
  bool stale_first_column, stale_first_row;
};

const int WID = 10;  // a tenth of the 100-pixel pane

// One cell of value 1.0 (1/64 at brightness 64) on a black grid: an 11-pixel
// bar from its cell, white at the tip, in the style's direction; every other
// pixel is its own cell's black, but for the first column of bars running left
// and the first row of bars running up, which are left as they were.
TEST_F(MagPane, BarStylesFromOneCell) {
  const StyleCase cases[] = {
      {-2, {{30, 20, 1 / 64.0f}}, [] { return bar(30, 20, -1, 0, 1.0, WID, 11); }, true, false},
      {-1, {{30, 20, 1 / 64.0f}}, [] { return bar(30, 20, -1, -1, 1.0, WID, 11); }, true, true},
      {1, {{30, 20, 1 / 64.0f}}, [] { return bar(30, 20, 1, -1, 1.0, WID, 11); }, false, true},
      {2, {{30, 20, 1 / 64.0f}}, [] { return bar(30, 20, 1, 0, 1.0, WID, 11); }, false, false},
  };
  for (const StyleCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.mode);
    open_screen(148, 96);
    install_grid(grid_of(c.cells));
    d_mode = c.mode;
    draw_mag();
    std::vector<Px> want = c.want();
    EXPECT_EQ(want.back().colour, colour[1]) << "tip is not white";
    EXPECT_EQ(want.front().colour, cint_table[51]);
    // The expected picture: black cells, then the bar, then the stale edges.
    std::vector<uint32_t> expect(size_t(d_mag_sx) * d_mag_sy, cint_table[0]);
    for (const Px &p : want) expect[size_t(p.y) * d_mag_sx + p.x] = p.colour;
    for (int y = 0; y < d_mag_sy; y++)
      for (int x = 0; x < d_mag_sx; x++)
        if ((c.stale_first_column && x == 0) || (c.stale_first_row && y == 0))
          expect[size_t(y) * d_mag_sx + x] = map_rgb(SENTINEL_RGB);
    int bad = 0;
    for (int y = 0; y < d_mag_sy; y++)
      for (int x = 0; x < d_mag_sx; x++) bad += pixel(d_mag_xx + x, d_mag_yy + y) != expect[size_t(y) * d_mag_sx + x];
    EXPECT_EQ(bad, 0);
  }
}

// Bars stop at their end column or row: running left they reach column 1,
// running up row 1, running right the pane's last column.
TEST_F(MagPane, BarEndsKeepInsideThePane) {
  const StyleCase cases[] = {
      {-2, {{3, 20, 1}}, [] { return bar(3, 20, -1, 0, 64.0, WID, 3); }, true, false},
      {-1, {{3, 1, 1}}, [] { return bar(3, 1, -1, -1, 64.0, WID, 2); }, true, true},
      {-1, {{50, 3, 1}}, [] { return bar(50, 3, -1, -1, 64.0, WID, 6); }, true, true},
      {1, {{97, 40, 1}}, [] { return bar(97, 40, 1, -1, 64.0, WID, 3); }, false, true},
      {2, {{95, 20, 1 / 64.0f}}, [] { return bar(95, 20, 1, 0, 1.0, WID, 5); }, false, false},
  };
  for (const StyleCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.mode << " cell " << c.cells[0].x << "," << c.cells[0].y);
    open_screen(148, 96);
    install_grid(grid_of(c.cells));
    d_mode = c.mode;
    draw_mag();
    std::vector<Px> want = c.want();
    expect_pixels(want);
    // The pixel just past the bar's last one is its own cell's black (or stale).
    const Px &last = want.back();
    int nx = last.x + (c.mode < 0 ? -1 : 1);
    if (nx >= 1 && nx < d_mag_sx && last.y >= 1) {
      EXPECT_EQ(pixel(d_mag_xx + nx, d_mag_yy + last.y), cint_table[0]);
    }
    EXPECT_EQ(pixel(d_mag_xx, d_mag_yy + 20), c.stale_first_column ? map_rgb(SENTINEL_RGB) : cint_table[0]);
  }
  // A bar cut by the pane's last column ends on a mid-step colour: (4 × 26214 + 13107) >> 8.
  EXPECT_EQ(pixel(d_mag_xx + 99, d_mag_yy + 20), cint_table[460]);
}

// Later bars lie on top: columns are painted against the bars' direction and
// rows from top to bottom, so a bar covers those of the cells it crosses.
TEST_F(MagPane, PaintersOrder) {
  const StyleCase cases[] = {
      // A at 30 then B at 35 (ascending columns): B covers 35 down to 25.
      {-2, {{30, 20, 1 / 64.0f}, {35, 20, 1 / 64.0f}},
       [] { return bar(35, 20, -1, 0, 1.0, WID, 11); }, true, false},
      // B at 35 painted before A at 30 (descending columns): A covers 30 to 40,
      // B's tip shows beyond.
      {2, {{30, 20, 1 / 64.0f}, {35, 20, 1 / 64.0f}},
       [] {
         std::vector<Px> p = bar(30, 20, 1, 0, 1.0, WID, 11);
         for (Px &q : bar(35, 20, 1, 0, 1.0, WID, 11))
           if (q.x > 40) p.push_back(q);
         return p;
       },
       false, false},
      // B two rows below A on A's diagonal is painted later and covers it.
      {1, {{30, 20, 1 / 64.0f}, {26, 22, 1 / 64.0f}},
       [] { return bar(26, 22, 1, -1, 1.0, WID, 11); }, false, true},
      {-1, {{30, 20, 1 / 64.0f}, {34, 22, 1 / 64.0f}},
       [] { return bar(34, 22, -1, -1, 1.0, WID, 11); }, true, true},
  };
  for (const StyleCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.mode);
    open_screen(148, 96);
    install_grid(grid_of(c.cells));
    d_mode = c.mode;
    draw_mag();
    expect_pixels(c.want());
  }
  EXPECT_EQ(pixel(d_mag_xx + 30, d_mag_yy + 20), cint_table[460]);  // B's fifth pixel on A's root
}

// A style outside −2 to 2 paints nothing.
TEST_F(MagPane, UnknownStylePaintsNothing) {
  install_grid(grid_of({{30, 20, 1}}));
  for (int mode : {3, -3, 100}) {
    d_mode = mode;
    draw_mag();
    int changed = 0;
    for (int y = 0; y < d_mag_sy; y++)
      for (int x = 0; x < d_mag_sx; x++) changed += pixel(d_mag_xx + x, d_mag_yy + y) != map_rgb(SENTINEL_RGB);
    EXPECT_EQ(changed, 0) << "style " << mode;
  }
}

// A pane narrower than 10 pixels draws its bars at one pixel per unit of value,
// so values below 1 show as the flat style's single pixels.
TEST_F(MagPane, NarrowPaneBarsAtOnePixelPerUnit) {
  for (int mode : {-2, -1, 0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "style " << mode);
    open_screen(57, 40);  // mag pane 9 × 8
    ASSERT_EQ(d_mag_sx, 9);
    install_grid(std::vector<float>(9 * 8, 0.5f / 64));
    d_mode = mode;
    draw_mag();
    for (int y = mode == -1 || mode == 1 ? 1 : 0; y < 8; y++)
      for (int x = mode < 0 ? 1 : 0; x < 9; x++) EXPECT_EQ(pixel(d_mag_xx + x, d_mag_yy + y), cint_table[512]);
  }
  open_screen(57, 40);
  install_grid(grid_of({{2, 3, 2.5f / 64}}));
  d_mode = 2;
  draw_mag();
  expect_pixels({{2, 3, cint_table[512]}, {3, 3, colour[1]}, {4, 3, colour[1]}, {5, 3, cint_table[0]}});
}

// A pane without pixels is neither loaded, analysed nor painted.
TEST_F(MagPane, PaneWithoutPixelsDrawsNothing) {
  const int sizes[][2] = {{40, 30}, {48, 600}, {800, 32}, {1, 1}};
  for (const auto &s : sizes) {
    open_screen(s[0], s[1]);
    dat_file = nullptr;
    for (int mode : {-2, -1, 0, 1, 2}) {
      d_mode = mode;
      draw_mag();
    }
    EXPECT_EQ(dat_file, nullptr);
    int changed = 0;
    for (int y = 0; y < disp_sy; y++)
      for (int x = 0; x < disp_sx; x++) changed += pixel(x, y) != map_rgb(SENTINEL_RGB);
    EXPECT_EQ(changed, 0);
  }
}

// With a real analysis file: the record is loaded and the grid computed for the
// window shown; a change of brightness or style reuses both, a change of window
// loads and computes anew.
TEST_F(MagPane, LoadsAndAnalysesOnlyWhenTheWindowChanges) {
  TempDir dir;
  QrnHeader h;
  h.n_bin = 15001;
  std::vector<QrnRecord> records(2, zero_record(h.n_bin));
  for (QrnRecord &r : records) {
    r.left[1990] = 0.25f;   // 199 Hz
    r.right[2090] = 0.25f;  // 209 Hz: carrier 204, beat coordinate +10
  }
  std::string path = dir / "pair.qrn";
  write_qrn(path, h, records);
  rec.path = const_cast<char *>(path.c_str());
  open_screen(800, 600);
  dat_file = nullptr;
  an_file = nullptr;
  // Column 376 + (204 − 750) / 2 = 103, row 284 + 10 / 0.4 = 309.
  const int X = d_mag_xx + 103, Y = d_mag_yy + 309;
  d_mode = 0;
  draw_mag();
  EXPECT_EQ(dat_file, &rec);
  EXPECT_EQ(dat_off, 0);
  ASSERT_EQ(an_file, &rec);
  EXPECT_EQ(pixel(X, Y), colour[1]);
  EXPECT_EQ(pixel(X, d_mag_yy + 100), cint_table[0]);

  // Mark the grid and the record: repaints for brightness and style keep the marks.
  analysis[309 * an_sx + 103] = 0.5f / 64;
  dat[1990] = 0;
  rec.bright = 64 * 4;
  draw_mag();
  EXPECT_EQ(pixel(X, Y), colour[1]);  // 0.5 / 64 × 256 = 2: above the ramp
  rec.bright = 64;
  draw_mag();
  EXPECT_EQ(pixel(X, Y), cint_table[512]);
  d_mode = 2;
  draw_mag();
  d_mode = 0;
  draw_mag();
  EXPECT_EQ(pixel(X, Y), cint_table[512]);
  EXPECT_EQ(dat[1990], 0.0f);

  // The next window is loaded and analysed.
  rec.off = 1;
  draw_mag();
  EXPECT_EQ(dat_off, 1);
  EXPECT_EQ(dat[1990], 0.25f);
  EXPECT_EQ(pixel(X, Y), colour[1]);

  // Past the last record: EOF on the status line, a black pane.
  rec.off = 2;
  draw_mag();
  EXPECT_EQ(pixel(X, Y), cint_table[0]);
  ASSERT_NE(status_str, nullptr);
  EXPECT_EQ(std::string(status_str), "\x80\x8a EOF \x80\x80\n");
}

}  // namespace
