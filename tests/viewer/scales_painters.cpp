// Tests of the vertical and horizontal scales and the time box on a real SDL surface (dummy video driver).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis.h"
#include "display.h"
#include "events.h"
#include "fonts.h"
#include "graphics.h"
#include "quarn-view.h"
#include "scales.h"
#include "sdl_events.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
const uint32_t SENTINEL_RGB = 0x123456;

FileRec rec;

uint32_t pixel(int x, int y) { return disp_pix32[y * disp_my + x]; }

std::vector<uint32_t> region(int x, int y, int w, int h) {
  std::vector<uint32_t> out;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) out.push_back(pixel(i, j));
  return out;
}

void open_screen(int w, int h) {
  graphics_init(w, h, 32);
  disp_font = 16;
  arrange_display();
  clear_rect(0, 0, w, h, map_rgb(SENTINEL_RGB));
}

// The whole screen outside the rectangle still shows the sentinel colour.
void expect_untouched_outside(int x, int y, int w, int h) {
  uint32_t s = map_rgb(SENTINEL_RGB);
  int bad = 0;
  for (int j = 0; j < disp_sy; j++)
    for (int i = 0; i < disp_sx; i++)
      if ((i < x || i >= x + w || j < y || j >= y + h) && pixel(i, j) != s) bad++;
  EXPECT_EQ(bad, 0) << "pixels changed outside the pane";
}

// Columns of the horizontal scale whose lower half is a white tick.
std::vector<int> hsc_ticks() {
  std::vector<int> cols;
  for (int x = d_hsc_xx; x < d_hsc_xx + d_hsc_sx; x++)
    if (pixel(x, d_hsc_yy + d_hsc_sy - 1) == colour[9]) cols.push_back(x - d_hsc_xx);
  return cols;
}

// Rows of the vertical scale with a white tick at the pane's right edge.
std::vector<int> vsc_ticks() {
  std::vector<int> rows;
  for (int y = d_vsc_yy; y < d_vsc_yy + d_vsc_sy; y++)
    if (pixel(d_vsc_xx + d_vsc_sx - 1, y) == colour[9]) rows.push_back(y - d_vsc_yy);
  return rows;
}

// The horizontal scale as it should look: ground, then per tick its line in
// rows 8 to 15 and its label 3 pixels to its right.
void expect_hsc(const std::vector<int> &cols, const std::vector<std::string> &labels) {
  ASSERT_EQ(cols.size(), labels.size());
  std::vector<uint32_t> shown = region(d_hsc_xx, d_hsc_yy, d_hsc_sx, d_hsc_sy);
  clear_rect(d_hsc_xx, d_hsc_yy, d_hsc_sx, d_hsc_sy, colour[3]);
  for (size_t i = 0; i < cols.size(); i++) {
    int tx = d_hsc_xx + cols[i];
    vline(tx, d_hsc_yy + 8, 8, colour[9]);
    drawtext(16, tx + 3, d_hsc_yy, ("\x9a" + labels[i]).c_str());
  }
  EXPECT_TRUE(shown == region(d_hsc_xx, d_hsc_yy, d_hsc_sx, d_hsc_sy)) << "horizontal scale differs";
}

// The vertical scale as it should look: ground, then per tick its one-cell line
// at the right edge and, unless it lies in the top 17 rows, its label
// right-aligned just above it.
void expect_vsc(const std::vector<int> &rows, const std::vector<std::string> &labels) {
  ASSERT_EQ(rows.size(), labels.size());
  std::vector<uint32_t> shown = region(d_vsc_xx, d_vsc_yy, d_vsc_sx, d_vsc_sy);
  clear_rect(d_vsc_xx, d_vsc_yy, d_vsc_sx, d_vsc_sy, colour[4]);
  int right = d_vsc_xx + d_vsc_sx;
  for (size_t i = 0; i < rows.size(); i++) {
    int ty = d_vsc_yy + rows[i];
    hline(right - 8, ty, 8, colour[9]);
    if (ty - 16 > d_vsc_yy)
      drawtext(16, right - int(labels[i].size()) * 8, ty - 16, ("\x9a" + labels[i]).c_str());
  }
  EXPECT_TRUE(shown == region(d_vsc_xx, d_vsc_yy, d_vsc_sx, d_vsc_sy)) << "vertical scale differs";
}

std::vector<std::string> numbers(int from, int to, int step) {
  std::vector<std::string> out;
  for (int v = from; step > 0 ? v <= to : v >= to; v += step) out.push_back(std::to_string(v));
  return out;
}

// The character whose glyph in the font of disp_font shows as label ink in the
// cell with top left corner (x, y); '\1' when no glyph matches.
char read_cell(int x, int y) {
  int w = disp_font == 16 ? 8 : 6, h = disp_font == 16 ? 16 : 8;
  const char *const *font = disp_font == 16 ? font8x16 : font6x8;
  for (int c = 32; c < 128; c++) {
    const char *const *rows = font + (c - 32) / 8 * h;
    int col = (c - 32) % 8 * w;
    bool same = true;
    for (int r = 0; r < h && same; r++)
      for (int i = 0; i < w && same; i++) same = (rows[r][col + i] == '0') == (pixel(x + i, y + r) == colour[27]);
    if (same) return char(c);
  }
  return '\1';
}

// The label read off the horizontal scale for the tick at pane column col: the
// cells from 3 pixels right of it up to the first blank one or the screen's edge.
std::string hsc_label(int col) {
  int cw = disp_font == 16 ? 8 : 6;
  std::string text;
  for (int x = d_hsc_xx + col + 3; x + cw <= disp_sx; x += cw) {
    char c = read_cell(x, d_hsc_yy);
    if (c == ' ') break;
    text += c;
  }
  return text;
}

// The label read off the vertical scale for the tick at pane row `row`: the
// cells of the font's height just above it, leftward from the pane's right
// edge up to the first blank one; none when those rows leave the pane.
std::string vsc_label(int row) {
  int cw = disp_font == 16 ? 8 : 6;
  std::string text;
  int y = d_vsc_yy + row - disp_font;
  if (y < d_vsc_yy) return text;
  for (int x = d_vsc_xx + d_vsc_sx - cw; x >= d_vsc_xx; x -= cw) {
    char c = read_cell(x, y);
    if (c == ' ') break;
    text.insert(text.begin(), c);
  }
  return text;
}

// k × 10^e with −e decimals when e < 0, the way the scales print it for e ≥ −4.
std::string decimal(long long k, int e) {
  std::string digits = std::to_string(std::llabs(k));
  if (e >= 0 && k != 0) digits += std::string(e, '0');
  if (e < 0) {
    if (int(digits.size()) <= -e) digits.insert(0, -e + 1 - digits.size(), '0');
    digits.insert(digits.size() + e, ".");
  }
  return k < 0 ? "-" + digits : digits;
}

// What a scale of `size` pixels spanning lo..lo + range should label its ticks
// drawn at `pos`, independently of how the painter sums them: the step is the
// tick spacing rounded to 1, 2 or 5 times a power of ten, and each tick's value
// the multiple of the step nearest the middle of its pixel, times `sign`.
std::vector<std::string> labels_at(const std::vector<int> &pos, int size, double lo, double range, int sign,
                                   double *step) {
  if (pos.size() < 2) {
    ADD_FAILURE() << "fewer than two ticks";
    return std::vector<std::string>(pos.size());
  }
  std::vector<std::string> out;
  double spacing = double(pos.back() - pos.front()) / double(pos.size() - 1) * range / size;
  int e = int(std::floor(std::log10(spacing)));
  double m = spacing / std::pow(10.0, e);
  int mult = m < std::sqrt(2.0) ? 1 : m < std::sqrt(10.0) ? 2 : m < std::sqrt(50.0) ? 5 : 10;  // nearest in ratio
  if (mult == 10) mult = 1, e++;
  EXPECT_GE(e, -4) << "a view in the %g format";
  *step = mult * std::pow(10.0, e);
  for (int p : pos) {
    long long k = std::llround((lo + (p + 0.5) * range / size) / *step);
    out.push_back(decimal(sign * k * mult, e));
  }
  return out;
}

// A label that reads as zero with a minus sign: '-', then only zeros and at most one '.'.
bool negative_zero(const std::string &s) {
  return s.size() > 1 && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos &&
         s.find('0') != std::string::npos && std::count(s.begin(), s.end(), '.') <= 1;
}

// A label that reads as a number that is not zero but less than a millionth of the step.
bool below_millionth(const std::string &s, double step) {
  char *end;
  double v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == 0 && v != 0 && std::fabs(v) < step * 1e-6;
}

void press(int sym, uint16_t unicode = 0) {
  SDL_Event ev = key_event(sym, unicode);
  handle_event(&ev);
}

class Scales : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    open_screen(800, 600);
    rec = FileRec{};
    rec.bin_hz = 0.1;
    rec.n_bin = 15001;
    rec.win_secs = 7;
    rec.step_secs = 5;
    rec.scale = 2;
    rec.midx = 750;
    rec.bright = 64;
    curr = &rec;
  }
};

// The default analysis after its first fit in an 800x600 window: range 1504 Hz
// across with step 200, 227.2 Hz of beat with step 20. The positions are the
// truncated (v − lo) / range × size in doubles, where the running sum of the
// vertical step (20.000000000000004) lands the lower half just short of the
// whole pixels.
TEST_F(Scales, WorkedExampleTicksLabelsAndPanes) {
  draw_hsc();
  expect_untouched_outside(48, 0, 752, 16);
  std::vector<int> cols = {1, 101, 201, 301, 401, 501, 601, 701};
  EXPECT_EQ(hsc_ticks(), cols);
  for (int x : cols)
    for (int y = 0; y < 8; y++) EXPECT_NE(pixel(48 + x, y), colour[9]) << "tick reaches the upper half";
  EXPECT_EQ(pixel(48, 0), colour[3]);
  expect_hsc(cols, numbers(0, 1400, 200));

  open_screen(800, 600);
  draw_vsc();
  expect_untouched_outside(0, 16, 48, 568);
  std::vector<int> rows = {33, 83, 133, 183, 233, 283, 333, 384, 434, 484, 534};
  EXPECT_EQ(vsc_ticks(), rows);
  for (int r : rows) {
    for (int x = 40; x < 48; x++) EXPECT_EQ(pixel(x, 16 + r), colour[9]);
    EXPECT_NE(pixel(39, 16 + r), colour[9]) << "tick longer than one cell";
  }
  // The beat shown is the negated coordinate: 100 at the top, and the zero tick is "0".
  expect_vsc(rows, numbers(100, -100, -20));

  open_screen(800, 600);
  draw_tim();
  expect_untouched_outside(0, 0, 48, 16);
}

struct StepCase {
  int width;  // window width; the scales are 48 pixels narrower
  double scale;
  std::vector<int> cols;
  std::vector<std::string> labels;
};

// q = range / 5 exactly 5u or 2u (u = 1 for e = 0) takes the larger step; a
// hair below 5u takes 2u.
TEST_F(Scales, StepChoiceIncludesEquality) {
  const StepCase cases[] = {
      {448, 0.0625, {40, 120, 200, 280, 360}, numbers(-10, 10, 5)},
      {448, 0.0625 * (1 - 0x1p-52), {7, 39, 71, 103, 136, 168, 200, 232, 264, 296, 328, 360, 392},
       numbers(-12, 12, 2)},
      {688, 1.0 / 64, {64, 192, 320, 448, 576}, numbers(-4, 4, 2)},
  };
  for (const StepCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " scale " << c.scale);
    open_screen(c.width, 600);
    rec.scale = c.scale;
    rec.midx = 0;
    draw_hsc();
    EXPECT_EQ(hsc_ticks(), c.cols);
    expect_hsc(c.cols, c.labels);
  }
}

struct LabelCase {
  double scale, midx;
  std::vector<int> cols;
  std::vector<std::string> labels;
};

// Decimals follow the decade e of range / 5: a range of 3 Hz (e = −1, step 0.5)
// has one decimal, one of 0.0003 Hz (e = −5) is printed in the %g style, where
// the zero tick reads "0".
TEST_F(Scales, LabelFormatByDecade) {
  const LabelCase cases[] = {
      {0.005, 100, {0, 99, 199, 299, 399, 499, 599}, {"98.5", "99.0", "99.5", "100.0", "100.5", "101.0", "101.5"}},
      {0.0003 / 600, 1, {0, 99, 199, 299, 399, 499, 599},
       {"0.99985", "0.9999", "0.99995", "1", "1.00005", "1.0001", "1.00015"}},
      // The running sum lands the zero tick on about 1.4e-20.
      {0.0003 / 600, 0, {0, 100, 200, 300, 399, 499, 599},
       {"-0.00015", "-0.0001", "-5e-05", "0", "5e-05", "0.0001", "0.00015"}},
  };
  for (const LabelCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    open_screen(648, 600);
    rec.scale = c.scale;
    rec.midx = c.midx;
    draw_hsc();
    EXPECT_EQ(hsc_ticks(), c.cols);
    expect_hsc(c.cols, c.labels);
  }
}

// Five visible characters fit the vertical scale; six show as six '?' that fill its width.
TEST_F(Scales, LongVerticalLabelsBecomeQuestionMarks) {
  std::vector<int> rows = {34, 84, 134, 184, 234, 284, 334, 384, 434, 484, 534};
  rec.midy = 10000;
  draw_vsc();
  EXPECT_EQ(vsc_ticks(), rows);
  std::vector<std::string> labels = numbers(-9900, -10100, -20);
  for (std::string &l : labels)
    if (l.size() > 5) l = "??????";
  EXPECT_EQ(labels[4], "-9980");
  EXPECT_EQ(labels[5], "??????");
  expect_vsc(rows, labels);
  // The six cells of the replacement start at the pane's left edge.
  bool ink = false;
  for (int y = 16 + 284 - 16; y < 16 + 284; y++)
    for (int x = 0; x < 8; x++) ink |= pixel(x, y) == colour[27];
  EXPECT_TRUE(ink);

  open_screen(800, 600);
  rec.midy = 1500;
  draw_vsc();
  EXPECT_EQ(vsc_ticks(), rows);
  expect_vsc(rows, numbers(-1400, -1600, -20));
}

// A multiple of the step less than a thousandth of a step below lo is the first
// tick, at the pane's first pixel; at a thousandth or more it is skipped.
TEST_F(Scales, FirstTickThousandthRule) {
  rec.midx = 752.1;  // lo = 0.1, 0.0005 of the step 200
  draw_hsc();
  std::vector<int> cols = {0, 99, 199, 299, 399, 499, 599, 699};
  EXPECT_EQ(hsc_ticks(), cols);
  expect_hsc(cols, numbers(0, 1400, 200));

  open_screen(800, 600);
  rec.midx = 752.4;  // lo = 0.4, 0.002 of the step
  draw_hsc();
  cols.erase(cols.begin());
  EXPECT_EQ(hsc_ticks(), cols);
  expect_hsc(cols, numbers(200, 1400, 200));

  // On the vertical scale a tick at the first pixel has no room for its label.
  open_screen(800, 600);
  rec.midy = 113.6 - 99.995;  // lo = −99.995, a quarter of a thousandth of the step 20 above −100
  draw_vsc();
  std::vector<int> rows = vsc_ticks();
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0], 0);
  expect_vsc(rows, numbers(100, -120, -20));
}

// A label needs the font's height of pane above its tick: none for a tick on
// pane row 16, one for row 17. The exact zero of an integer step reads "0".
TEST_F(Scales, VerticalLabelRoomAndZero) {
  struct Case {
    double scale, midy;
    std::vector<int> rows;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {2, 7.0, {16, 66, 116, 166, 216, 266, 316, 366, 416, 466, 516, 566}, numbers(100, -120, -20)},
      {2, 6.6, {17, 67, 117, 167, 217, 267, 317, 367, 417, 467, 517, 567}, numbers(100, -120, -20)},
      {0.25, 0, {84, 184, 284, 384, 484}, numbers(10, -10, -5)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " midy " << c.midy);
    open_screen(800, 600);
    rec.scale = c.scale;
    rec.midy = c.midy;
    draw_vsc();
    EXPECT_EQ(vsc_ticks(), c.rows);
    expect_vsc(c.rows, c.labels);
  }
}

// The zero tick, a running sum of a step that binary does not hold exactly,
// reads as zero. The first fit of the default band in an 800x600 window,
// zoomed out with x or in with z, then panned with the arrows on both axes, at
// both fonts: each label is the multiple of the step at its tick, and none
// reads as "-0" or as a number below a millionth of the step.
TEST_F(Scales, ZeroTickLabelAcrossZoomsAndPans) {
  struct Sweep {
    int font;
    int zoom_from, zoom_to;  // below 0: presses of x, above: presses of z
    int pans;                // from −pans (Left and Up) to +pans (Right and Down)
  };
  const Sweep sweeps[] = {{16, -6, 24, 4}, {8, -6, 24, 4}};
  for (const Sweep &s : sweeps) {
    disp_font = s.font;
    arrange_display();
    for (int zoom = s.zoom_from; zoom <= s.zoom_to; zoom++)
      for (int pan = -s.pans; pan <= s.pans; pan++) {
        SCOPED_TRACE(testing::Message() << "font " << s.font << " zoom " << zoom << " pan " << pan);
        auto_adjust();
        for (int i = 0; i < std::abs(zoom); i++) zoom > 0 ? press(SDLK_z, 'z') : press(SDLK_x, 'x');
        for (int i = 0; i < std::abs(pan); i++) {
          press(pan > 0 ? SDLK_RIGHT : SDLK_LEFT);
          press(pan > 0 ? SDLK_DOWN : SDLK_UP);
        }
        draw_hsc();
        draw_vsc();

        double hrange = d_hsc_sx * rec.scale, vrange = d_vsc_sy * 0.2 * rec.scale;
        double hstep = 0, vstep = 0;
        std::vector<int> cols = hsc_ticks(), rows = vsc_ticks();
        std::vector<std::string> hwant = labels_at(cols, d_hsc_sx, rec.midx - hrange / 2, hrange, 1, &hstep);
        std::vector<std::string> vwant = labels_at(rows, d_vsc_sy, rec.midy - vrange / 2, vrange, -1, &vstep);
        std::vector<std::string> hshown, vshown;
        for (size_t i = 0; i < cols.size(); i++) {
          hshown.push_back(hsc_label(cols[i]));
          // A label running past the screen's edge loses the cells that do not fit.
          int fit = (disp_sx - (d_hsc_xx + cols[i] + 3)) / (s.font == 16 ? 8 : 6);
          hwant[i].resize(std::min<size_t>(hwant[i].size(), std::max(fit, 0)));
        }
        for (size_t i = 0; i < rows.size(); i++) {
          vshown.push_back(vsc_label(rows[i]));
          if (rows[i] - s.font <= 0) vwant[i].clear();  // no room above the tick
        }
        EXPECT_EQ(hshown, hwant) << "horizontal scale";
        EXPECT_EQ(vshown, vwant) << "vertical scale";
        for (const std::string &l : hshown) {
          EXPECT_FALSE(negative_zero(l)) << "horizontal label " << l;
          EXPECT_FALSE(below_millionth(l, hstep)) << "horizontal label " << l;
        }
        for (const std::string &l : vshown) {
          EXPECT_FALSE(negative_zero(l)) << "vertical label " << l;
          EXPECT_FALSE(below_millionth(l, vstep)) << "vertical label " << l;
        }
      }
  }
}

// A range that is not a positive finite number leaves the ground alone.
TEST_F(Scales, RangeNotPositiveFiniteShowsGroundOnly) {
  struct View {
    double scale, midx, midy;
  };
  const View views[] = {{0, 750, 0},    {-2, 750, 0},     {NaN, 750, 0},       {Inf, 750, 0},
                        {2, NaN, NaN},  {2, Inf, Inf},    {1e-10, 1e300, 1e300}, {1e307, 0, 0}};
  for (const View &v : views) {
    SCOPED_TRACE(testing::Message() << "scale " << v.scale << " midx " << v.midx);
    open_screen(800, 600);
    rec.scale = v.scale;
    rec.midx = v.midx;
    rec.midy = v.midy;
    draw_hsc();
    draw_vsc();
    EXPECT_TRUE(region(48, 0, 752, 16) == std::vector<uint32_t>(752 * 16, colour[3]));
    EXPECT_TRUE(region(0, 16, 48, 568) == std::vector<uint32_t>(48 * 568, colour[4]));
  }
}

// At a zoom where the step is below the resolution of the tick values, the loop
// ends with the ticks drawn so far.
TEST_F(Scales, ExtremeZoomEndsTheTickLoop) {
  rec.midx = 1e6;
  rec.scale = 1.2 * 0x1p-33 / 752;  // the range spans two units in the last place of 1e6
  draw_hsc();
  EXPECT_EQ(hsc_ticks().size(), 1u);
}

struct TimeCase {
  int32_t off;
  double win_secs, step_secs;
  const char *text;  // the six characters shown
};

// The time box shows the window's centre time as minutes and seconds in six
// cells, yellow on blue; a centre time that no 32-bit number of seconds holds
// (a damaged header) shows as ??:??.
TEST_F(Scales, TimeBoxText) {
  const TimeCase cases[] = {
      {0, 7, 5, " 0:03 "},        {12, 7, 5, " 1:03 "},         {1199, 7, 5, "99:58 "},
      {1200, 7, 5, "100:03"},     {12000, 7, 5, "1000:0"},      {3, 7, 5, " 0:18 "},
      {1, 1, 2147483646, "357913"}, {0, 7, NaN, "??:?? "},      {1, 7, 1e300, "??:?? "},
      {1, 7, -1e300, "??:?? "},   {1, 1, 2147483648.0, "??:?? "}, {0, Inf, 5, "??:?? "},
  };
  for (const TimeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "off " << c.off << " step " << c.step_secs);
    open_screen(800, 600);
    rec.off = c.off;
    rec.win_secs = c.win_secs;
    rec.step_secs = c.step_secs;
    draw_tim();
    std::vector<uint32_t> shown = region(0, 0, 48, 16);
    int yellow = 0;
    for (uint32_t p : shown) {
      EXPECT_TRUE(p == colour[18] || p == colour[19]);
      yellow += p == colour[19];
    }
    EXPECT_GT(yellow, 20);
    clear_rect(0, 0, 48, 16, colour[0]);
    drawtext(16, 0, 0, (std::string("\x92") + c.text).c_str());
    EXPECT_TRUE(shown == region(0, 0, 48, 16)) << "time box differs from " << c.text;
  }
}

// Windows too small for the panes: painters keep to the screen and return.
TEST_F(Scales, TinyWindows) {
  const int sizes[][2] = {{40, 30}, {1, 1}, {48, 32}, {49, 33}};
  for (const auto &s : sizes) {
    SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
    open_screen(s[0], s[1]);
    draw_tim();
    draw_hsc();
    draw_vsc();
    if (d_hsc_sx <= 0) expect_untouched_outside(0, 0, 48, 16);
  }
}

}  // namespace
