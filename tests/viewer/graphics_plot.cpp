// Tests of the colour-intensity plots, the bars, and the hue and grey lines.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "graphics.h"
#include "graphics_screen.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The pixel value of ramp index i: black below the ramp, white above it.
uint32_t ramp(int64_t i) { return i < 0 ? colour[0] : i > 1023 ? colour[1] : cint_table[i]; }

TEST_P(ScreenDepth, PlotCintPicksTheRampStep) {
  Framed f(20, 10, GetParam());
  const struct {
    double v;
    int64_t index;  // below 0: black, above 1023: white
  } cases[] = {
      {1.0, 1024},        {0.999, 1022},      {-0.0005, 0},  {-0.001, -1},   {1e7, 1024},
      {NaN, -1},          {inf, 1024},        {-inf, -1},    {0.5, 512},     {1023.9 / 1024, 1023},
      {1e300, 1024},      {-1e300, -1},       {0.0, 0},      {-0.0, 0},      {2097151.0, 1024},
      {-2097152.0, -1},   {-NaN, -1},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "v " << c.v);
    f.fill(SENTINEL);
    plot_cint(7, 4, c.v);
    f.expect([&](int x, int y) -> uint64_t { return x == 7 && y == 4 ? ramp(c.index) : KEEP; });
  }
}

// A bar's expected pixels: column offsets from x, ramp indices.
struct Bar {
  int x, y, dx, wid;
  double v;
  std::vector<int64_t> index;  // pixel i lies at x + i * sign(dx)
};

// Ramp indices of the bar pixels that lie mid-step: (i * step + step / 2) >> 8.
std::vector<int64_t> mid_steps(int wid, int n) {
  int64_t step = 262144 / wid;
  std::vector<int64_t> idx;
  for (int i = 0; i < n; i++) idx.push_back((i * step + step / 2) / 256);
  return idx;
}

std::vector<int64_t> with_tip(std::vector<int64_t> idx, int64_t tip) {
  idx.push_back(tip);
  return idx;
}

TEST_P(ScreenDepth, PlotCintBarLengthsAndRamp) {
  const int W = 100, H = 8;
  Framed f(W, H, GetParam());
  // wid 75: step 3495, half 1747; v 1.0 is 262144 units.
  std::vector<int64_t> full = with_tip(mid_steps(75, 75), 1024);
  ASSERT_EQ(full.size(), 76u);
  EXPECT_EQ(full[0], 6);
  EXPECT_EQ(full[74], 1017);
  std::vector<int64_t> forty = mid_steps(75, 40);
  EXPECT_EQ(forty[39], 539);
  const Bar bars[] = {
      {5, 3, 100, 75, 1.0, full},
      {5, 3, 76, 75, 1.0, full},
      {5, 3, 40, 75, 1.0, forty},
      {10, 2, -3, 75, 1.0, {6, 20, 34}},
      {10, 2, -3, 75, 0.02, {6, 20}},  // 5242 units: the tip is 5242 >> 8
      {5, 3, 10, 75, 0.0, {0}},
      {5, 3, 10, 75, -0.001, {}},
      {5, 3, 0, 75, 1.0, {}},
      {5, 3, 10, 75, NaN, {}},
      {5, 3, 30, 75, 1e7, mid_steps(75, 30)},
      {5, 3, 30, 75, inf, mid_steps(75, 30)},
      {5, 3, -6, 75, -inf, {}},
      {5, 3, 10, 1, 0.5, {512}},         // one step of 262144 units
      {5, 3, 10, 1, 1.0, {512, 1024}},   // the value ends exactly on a step
      {5, 3, 10, 262144, 3e-6, {0}},     // one unit a pixel: 0.786 units
      {W - 1, 0, 1, 75, 1e7, {6}},       // the end column, past the screen, stays untouched
      {0, H - 1, -1, 75, 1e7, {6}},
  };
  for (const Bar &b : bars) {
    SCOPED_TRACE(testing::Message() << "bar " << b.x << "," << b.y << " dx " << b.dx << " wid "
                                    << b.wid << " v " << b.v);
    f.fill(SENTINEL);
    plot_cint_bar(b.x, b.y, b.dx, b.wid, b.v);
    int dir = b.dx < 0 ? -1 : 1;
    f.expect([&](int x, int y) -> uint64_t {
      if (y != b.y) return KEEP;
      int64_t i = int64_t(x - b.x) * dir;
      return i >= 0 && i < int64_t(b.index.size()) ? ramp(b.index[i]) : KEEP;
    });
  }
}

TEST_P(ScreenDepth, PlotCintBarTipIsThePlotColour) {
  Framed f(100, 4, GetParam());
  for (double v : {0.013, 0.37, 0.5, 0.861, 0.9999}) {
    SCOPED_TRACE(testing::Message() << "v " << v);
    plot_cint_bar(0, 0, 100, 75, v);
    plot_cint(0, 1, v);
    int n = 0;
    while (n < 100 && f.at(n, 0) != stored(SENTINEL)) n++;
    ASSERT_GT(n, 0);
    EXPECT_EQ(f.at(n - 1, 0), f.at(0, 1));
    f.fill(SENTINEL);
  }
}

// A diagonal bar: pixel positions (dx, dy offsets from x, y) and ramp indices.
struct Abar {
  int dx, dy;
  double v;
  std::vector<std::pair<int, int>> at;
  std::vector<int64_t> index;
};

TEST_P(ScreenDepth, PlotCintAbarMovesARowEveryTwoColumns) {
  const int W = 40, H = 20, X = 20, Y = 10;
  Framed f(W, H, GetParam());
  const Abar bars[] = {
      {10, -2, 1e7, {{0, 0}, {1, 0}, {2, -1}, {3, -1}}, {6, 20, 34, 47}},
      {-10, 3, 1e7, {{0, 0}, {-1, 0}, {-2, 1}, {-3, 1}, {-4, 2}, {-5, 2}}, mid_steps(75, 6)},
      {3, 5, 1e7, {{0, 0}, {1, 0}, {2, 1}}, {6, 20, 34}},
      {10, 10, 0.02, {{0, 0}, {1, 0}}, {6, 20}},
      {10, 10, 0.0, {{0, 0}}, {0}},
      {10, 0, 1e7, {}, {}},
      {0, 5, 1e7, {}, {}},
      {10, 10, -0.001, {}, {}},
      {10, 10, NaN, {}, {}},
  };
  for (const Abar &b : bars) {
    SCOPED_TRACE(testing::Message() << "abar dx " << b.dx << " dy " << b.dy << " v " << b.v);
    f.fill(SENTINEL);
    plot_cint_abar(X, Y, b.dx, b.dy, 75, b.v);
    f.expect([&](int x, int y) -> uint64_t {
      for (size_t i = 0; i < b.at.size(); i++)
        if (x == X + b.at[i].first && y == Y + b.at[i].second) return ramp(b.index[i]);
      return KEEP;
    });
  }
  // At the top edge the end row -1 is never reached.
  f.fill(SENTINEL);
  plot_cint_abar(0, 0, 10, -1, 75, 1e7);
  f.expect([&](int x, int y) -> uint64_t {
    return y == 0 && x >= 0 && x < 2 ? ramp(mid_steps(75, 2)[x]) : KEEP;
  });
}

// Levels of the pure hues at brightness b: hue h's level of channel ch.
int hue_level(int h, int ch, int b) {
  const int L[6] = {76, 226, 150, 178, 28, 104};
  const bool on[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  int l = L[h % 6];
  if (on[h % 6][ch]) return b < l ? 255 * b / l : 255;
  return b < l ? 0 : 255 * (b - l) / (255 - l);
}

// Blend of hue rows h and h + 1 with weight f of 256, floored.
uint32_t hue_pixel(int h, int f, int b) {
  int lv[3];
  for (int ch = 0; ch < 3; ch++) {
    int lo = hue_level(h, ch, b), hi = hue_level(h + 1, ch, b);
    lv[ch] = lo + static_cast<int>(std::floor((hi - lo) * f / 256.0));
  }
  return rgb_on_screen(lv[0], lv[1], lv[2]);
}

TEST_P(ScreenDepth, PlotHueBlendsNeighbouringHues) {
  Framed f(10, 12, GetParam());
  ASSERT_EQ(-1.0 / 24 * 6, -0.25);
  ASSERT_EQ(-1.0 / 6 * 6, -1.0);
  const struct {
    double hue, lum;
    int h, f, b;  // rows h and h + 1, weight f, brightness b
  } cases[] = {
      {-1.0 / 24, 0.5, 5, 192, 127}, {-1.0 / 6, 0.5, 4, 256, 127}, {0.0, 0.5, 0, 0, 127},
      {0.5, 1.0, 3, 0, 255},         {0.125, 0.3, 0, 192, 76},     {1.0, 0.2, 0, 0, 51},
      {-1.5, 0.5, 2, 256, 127},      {1.25, 0.7, 1, 128, 178},  {0.25, 2.0, 1, 128, 255},
      {0.25, -1.0, 1, 128, 0},       {0.25, NaN, 1, 128, 0},       {0.25, 0.0, 1, 128, 0},
      {0.6875, 0.11, 4, 32, 28},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "hue " << c.hue << " lum " << c.lum);
    f.fill(SENTINEL);
    plot_hue(3, 2, 5, c.lum, c.hue);
    uint32_t want = hue_pixel(c.h, c.f, c.b);
    f.expect([&](int x, int y) -> uint64_t { return x == 3 && y >= 2 && y < 7 ? want : KEEP; });
  }
  // Magenta to red at three quarters, brightness 127: levels 255, 63, 117.
  EXPECT_EQ(hue_pixel(5, 192, 127), rgb_on_screen(255, 63, 117));
  // Row 5 exactly: magenta at brightness 127.
  EXPECT_EQ(hue_pixel(4, 256, 127), rgb_on_screen(255, 38, 255));
}

TEST_P(ScreenDepth, PlotHueLengths) {
  Framed f(10, 12, GetParam());
  for (int len : {0, -3}) {
    plot_hue(3, 2, len, 0.5, 0.1);
    f.expect([](int, int) { return KEEP; });
  }
  plot_hue(9, 0, 12, 0.5, 0.1);  // the whole last column
  uint32_t p = f.at(9, 0);
  f.expect([&](int x, int y) -> uint64_t { return x == 9 && y >= 0 && y < 12 ? p : KEEP; });
}

// A hue that is not finite or lies far out still draws one colour in its line only.
TEST_P(ScreenDepth, PlotHueOutOfRangeDrawsOnlyItsLine) {
  Framed f(10, 12, GetParam());
  for (double hue : {NaN, inf, -inf, 1e300, -1e300, 4e9, -4e9}) {
    SCOPED_TRACE(testing::Message() << "hue " << hue);
    f.fill(SENTINEL);
    plot_hue(3, 2, 5, 0.5, hue);
    uint32_t p = f.at(3, 2);
    EXPECT_NE(p, stored(SENTINEL));
    f.expect([&](int x, int y) -> uint64_t { return x == 3 && y >= 2 && y < 7 ? p : KEEP; });
  }
}

TEST_P(ScreenDepth, PlotGrayLevels) {
  Framed f(10, 12, GetParam());
  const struct {
    double v;
    uint32_t g;
  } cases[] = {
      {2.0, 255}, {1.0, 255}, {0.5, 127}, {0.0, 0},  {-1.0, 0},     {NaN, 0},
      {inf, 255}, {-inf, 0},  {1e300, 255}, {0.004, 1}, {-1e-300, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "v " << c.v);
    f.fill(SENTINEL);
    plot_gray(4, 1, 6, c.v);
    uint32_t want = rgb_on_screen(c.g, c.g, c.g);
    f.expect([&](int x, int y) -> uint64_t { return x == 4 && y >= 1 && y < 7 ? want : KEEP; });
  }
  f.fill(SENTINEL);
  plot_gray(4, 1, 0, 0.5);
  plot_gray(4, 1, -1, 0.5);
  f.expect([](int, int) { return KEEP; });
}

INSTANTIATE_TEST_SUITE_P(Bpp, ScreenDepth, ::testing::Values(16, 32));

}  // namespace
