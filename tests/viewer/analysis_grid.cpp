// Tests of the view fit, the carrier-by-beat grid and the point analysis against plain computations of their definitions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "analysis.h"
#include "display.h"
#include "magpane.h"
#include "quarn-view.h"
#include "records.h"

#ifdef __SANITIZE_ADDRESS__
// Let an impossible allocation fail as it does without the sanitizer, so the
// viewer's own "Out of memory" report can be tested.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// A recording of the test, with its loaded record kept in `amps` (left, then
// right), of which the first `read` values came from the file and the rest are zero.
struct Rec {
  FileRec f{};
  std::vector<float> amps;
  size_t read = 0;
};

// Makes r the current recording with its record loaded.
void make_current(Rec &r) {
  if (!r.f.name) r.f.name = const_cast<char *>("test.qrn");
  curr = &r.f;
  dat = r.amps.data();
  dat_len = r.read;
  dat_file = curr;
  dat_off = curr->off;
}

Rec make_rec(double bin_hz, int32_t bin_start, int32_t n_bin) {
  Rec r;
  r.f.bin_hz = bin_hz;
  r.f.bin_start = bin_start;
  r.f.n_bin = n_bin;
  r.f.win_secs = 7;
  r.f.step_secs = 5;
  r.f.bright = 1;
  r.amps.assign(n_bin > 0 ? 2 * size_t(n_bin) : 1, 0.0f);
  r.read = n_bin > 0 ? r.amps.size() : 0;
  return r;
}

void set_view(Rec &r, double scale, double midx, double midy) {
  r.f.scale = scale;
  r.f.midx = midx;
  r.f.midy = midy;
}

// floor(pos) − bin_start as a whole number, with infinite positions taken as
// very far out; false for a position that is not a number.
bool stored_bin(double pos, int32_t bin_start, int64_t &bin) {
  double fl = std::floor(pos);
  if (fl != fl) return false;
  if (fl > 4e18) fl = 4e18;
  if (fl < -4e18) fl = -4e18;
  bin = int64_t(fl) - bin_start;
  return true;
}

// Bin range lo..hi of tones f0..f1 Hz: lower end rounded down, upper end up
// unless less than 0.01 above a whole bin, clamped to the stored bins.
void plain_range(const FileRec &f, double f0, double f1, int64_t &lo, int64_t &hi) {
  if (!stored_bin(f0 / f.bin_hz, f.bin_start, lo) || !stored_bin(f1 / f.bin_hz + 0.99, f.bin_start, hi)) {
    lo = 1, hi = 0;
    return;
  }
  if (lo < 0) lo = 0;
  if (hi > int64_t(f.n_bin) - 1) hi = int64_t(f.n_bin) - 1;
}

float plain_max(const float *v, int64_t lo, int64_t hi) {
  float m = 0;
  for (int64_t b = lo; b <= hi; b++)
    if (v[b] > m) m = v[b];
  return m;
}

// The grid by its definition, cell by cell.
std::vector<float> plain_grid(const Rec &r, int sx, int sy) {
  const FileRec &f = r.f;
  std::vector<float> g(size_t(sx) * sy, 0.0f);
  double hx = sx * 0.5, hy = sy * 0.5, bs = f.scale * 0.2;
  for (int y = 0; y < sy; y++) {
    double b0 = (y - hy - 0.5) * bs + f.midy;
    double b1 = (y - hy + 0.5) * bs + f.midy;
    if (b1 < -50 || b0 > 50) continue;
    for (int x = 0; x < sx; x++) {
      double c0 = (x - hx - 0.5) * f.scale + f.midx;
      double c1 = (x - hx + 0.5) * f.scale + f.midx;
      int64_t llo, lhi, rlo, rhi;
      plain_range(f, c0 - b1 / 2, c1 - b0 / 2, llo, lhi);
      plain_range(f, c0 + b0 / 2, c1 + b1 / 2, rlo, rhi);
      float mL = plain_max(r.amps.data(), llo, lhi);
      float mR = plain_max(r.amps.data() + f.n_bin, rlo, rhi);
      g[size_t(y) * sx + x] = std::min(mL, mR);
    }
  }
  return g;
}

// Runs do_analysis on an sx × sy pane and compares the grid bit for bit.
void expect_grid_matches(Rec &r, int sx, int sy) {
  make_current(r);
  d_mag_sx = sx;
  d_mag_sy = sy;
  do_analysis();
  ASSERT_EQ(an_sx, sx);
  ASSERT_EQ(an_sy, sy);
  std::vector<float> want = plain_grid(r, sx, sy);
  ASSERT_NE(analysis, nullptr);
  size_t bad = 0, first = 0;
  for (size_t i = 0; i < want.size(); i++)
    if (memcmp(&want[i], &analysis[i], sizeof(float)) != 0 && bad++ == 0) first = i;
  EXPECT_EQ(bad, 0u) << "first differing cell x=" << first % sx << " y=" << first / sx << ": want "
                     << want[first] << " got " << analysis[first];
}

float rnd_amp(std::mt19937 &g) { return std::uniform_real_distribution<float>(0, 1)(g); }

// Fills both channels with low noise, a few tone pairs, exact ties and some
// NaN, negative and -0 values.
void fill_synthetic(Rec &r, unsigned seed) {
  std::mt19937 g(seed);
  int n = r.f.n_bin;
  for (float &v : r.amps) v = rnd_amp(g) * 0.01f;
  for (int k = 0; k < 8; k++) {
    int b = int(g() % unsigned(n));
    r.amps[b] = 0.3f + 0.5f * rnd_amp(g);
    r.amps[n + (b + int(g() % 200)) % n] = 0.3f + 0.5f * rnd_amp(g);
  }
  for (int k = 0; k < n / 50 + 1; k++) {
    size_t i = g() % r.amps.size();
    switch (k % 4) {
      case 0: r.amps[i] = std::numeric_limits<float>::quiet_NaN(); break;
      case 1: r.amps[i] = -rnd_amp(g); break;
      case 2: r.amps[i] = -0.0f; break;
      case 3: r.amps[i] = r.amps[(i + 7) % r.amps.size()]; break;  // a tie
    }
  }
}

struct GridCase {
  const char *what;
  double bin_hz;
  int32_t bin_start, n_bin;
  int sx, sy;
  double scale, midx, midy;
};

const GridCase grid_cases[] = {
    {"default band, fitted", 0.1, 0, 15001, 75, 57, 20, 750, 0},
    {"zoomed in within single bins", 0.1, 0, 15001, 64, 48, 0.013, 1000.03, 0.7},
    {"odd pane, moved beat centre", 0.1, 0, 15001, 51, 37, 0.5, 300.25, -20.3},
    {"cells spanning many blocks", 0.1, 0, 20000, 20, 600, 300, 1000, 0},
    {"cells spanning more blocks than the top level", 0.01, 0, 200000, 40, 30, 60, 1000, 0},
    {"extreme zoom-out", 0.1, 0, 20000, 7, 5, 1e6, 1000, 0},
    {"band starting above zero", 0.05, 4000, 3000, 60, 40, 1.5, 260, 3},
    {"view wholly below the band", 0.05, 4000, 3000, 30, 20, 0.5, 20, 0},
    {"view wholly above the band", 0.05, 4000, 3000, 30, 20, 0.5, 900, 0},
    {"view across the lower band edge", 0.05, 4000, 3000, 40, 30, 0.3, 200, 0},
    {"single stored bin", 1.0, 10, 1, 31, 41, 0.2, 10.4, 0},
    {"rows across plus and minus 50 Hz", 0.1, 0, 15001, 40, 80, 5, 750, 0},
    {"fine band", 0.01, 0, 50001, 80, 60, 6, 250, 0},
};

void PrintTo(const GridCase &c, std::ostream *os) { *os << c.what; }

class Grid : public ::testing::TestWithParam<GridCase> {};

TEST_P(Grid, EqualsPlainDefinitionBitForBit) {
  const GridCase &c = GetParam();
  Rec r = make_rec(c.bin_hz, c.bin_start, c.n_bin);
  fill_synthetic(r, unsigned(c.n_bin + c.sx));
  set_view(r, c.scale, c.midx, c.midy);
  expect_grid_matches(r, c.sx, c.sy);
}

// A payload read only in part leaves zeros after the values read: the grid
// still follows the definition over the whole record, also where the part read
// ends inside the bin ranges of the cells at the view's centre.
TEST_P(Grid, ShortPayloadEqualsPlainDefinitionBitForBit) {
  const GridCase &c = GetParam();
  const size_t n = size_t(c.n_bin);
  double centre = std::floor(c.midx / c.bin_hz) - c.bin_start;
  size_t mid = centre < 0 ? 0 : centre > n - 1 ? n - 1 : size_t(centre);
  const size_t reads[] = {0, 1, mid, mid + 1, n - 1, n, n + mid, n + mid + 1, 2 * n - 1};
  for (size_t k = 0; k < std::size(reads); k++) {
    Rec r = make_rec(c.bin_hz, c.bin_start, c.n_bin);
    fill_synthetic(r, unsigned(c.n_bin + c.sx + k));
    std::fill(r.amps.begin() + std::ptrdiff_t(reads[k]), r.amps.end(), 0.0f);
    r.read = reads[k];
    set_view(r, c.scale, c.midx, c.midy);
    r.f.off = int(k);  // a new window each time, so that the grid is computed anew
    SCOPED_TRACE("values read: " + std::to_string(reads[k]));
    expect_grid_matches(r, c.sx, c.sy);
  }
}

INSTANTIATE_TEST_SUITE_P(Views, Grid, ::testing::ValuesIn(grid_cases),
                         [](const ::testing::TestParamInfo<GridCase> &i) { return std::to_string(i.index); });

TEST(ViewFit, DefaultBandIn752WidePane) {
  Rec r = make_rec(0.1, 0, 15001);
  r.f.off = 3;
  r.f.bright = 2.5;
  make_current(r);
  d_mag_sx = 752;
  d_mag_sy = 568;
  auto_adjust();
  // Two steps of 2^0.5 up from 1.0, by repeated multiplication.
  double two = std::sqrt(2.0) * std::sqrt(2.0);
  EXPECT_EQ(r.f.scale, two);
  EXPECT_NEAR(r.f.scale, 2.0, 1e-12);
  EXPECT_NEAR(r.f.midx, 750.0, 1e-9);
  EXPECT_EQ(r.f.midy, 0.0);
  EXPECT_EQ(r.f.off, 3);
  EXPECT_EQ(r.f.bright, 2.5);
}

// The smallest (2^0.5)^k, reached by steps from 1.0, at which width × scale covers the band.
double plain_fit(double band, int width) {
  double s = 1.0;
  while (width * s > band) s *= std::sqrt(0.5);
  while (width * s < band) s *= std::sqrt(2.0);
  return s;
}

TEST(ViewFit, SmallestCoveringPowerOfRootTwo) {
  struct {
    double bin_hz;
    int32_t n_bin;
    int width;
  } cases[] = {{0.1, 15001, 752}, {0.01, 500001, 752}, {0.1, 15001, 10}, {0.5, 3, 1000},
               {1.0, 1, 1}, {1.0, 752, 752}, {1.0, 1504, 752}, {1e-6, 7, 640}};
  for (auto &c : cases) {
    Rec r = make_rec(c.bin_hz, 0, c.n_bin);
    make_current(r);
    d_mag_sx = c.width;
    auto_adjust();
    double band = c.n_bin * c.bin_hz;
    EXPECT_EQ(r.f.scale, plain_fit(band, c.width)) << c.n_bin << " x " << c.bin_hz << " in " << c.width;
    EXPECT_GE(c.width * r.f.scale, band);
  }
}

TEST(Grid, AnalysedRowsOfTheDefaultFit) {
  Rec r = make_rec(0.1, 0, 15001);
  for (float &v : r.amps) v = 0.25f;
  make_current(r);
  d_mag_sx = 752;
  d_mag_sy = 568;
  auto_adjust();
  do_analysis();
  for (int y = 0; y < 568; y++) {
    bool any = false;
    for (int x = 0; x < 752; x++) any = any || analysis[y * 752 + x] != 0;
    EXPECT_EQ(any, y >= 159 && y <= 409) << "row " << y;
  }
  expect_grid_matches(r, 752, 568);
}

// One 1 × 1 pane with bin_hz 1 and midy 0: the right range runs from
// floor(midx − 1.1 × scale) to floor(midx + 0.99), the left one from
// floor(midx − scale) to floor(midx + 0.1 × scale + 0.99). Each call is a
// new window index, so that a changed record is analysed anew.
float single_cell(Rec &r, double scale, double midx) {
  set_view(r, scale, midx, 0);
  r.f.off++;
  make_current(r);
  d_mag_sx = d_mag_sy = 1;
  do_analysis();
  return analysis[0];
}

TEST(Grid, UpperEndRoundsUpUnlessWithinAHundredthOfABin) {
  struct {
    double pos;
    bool reaches_11;
  } cases[] = {{10.0, false}, {10.005, false}, {10.02, true}, {10.5, true}};
  for (auto &c : cases) {
    Rec r = make_rec(1.0, 0, 20);
    for (int b = 0; b < 20; b++) r.amps[b] = 1.0f;
    r.amps[20 + 11] = 0.5f;  // right channel: only bin 11
    EXPECT_EQ(single_cell(r, 1e-3, c.pos), c.reaches_11 ? 0.5f : 0.0f) << "upper end at " << c.pos;
  }
}

TEST(Grid, LowerEndRoundsDown) {
  Rec r = make_rec(1.0, 0, 20);
  for (int b = 0; b < 20; b++) r.amps[20 + b] = 1.0f;
  r.amps[10] = 0.5f;  // left channel: only bin 10
  // Left range from floor(11.999 − 1) = floor(10.999).
  EXPECT_EQ(single_cell(r, 1.0, 11.999), 0.5f);
  r.amps[10] = 0;
  r.amps[11] = 0.5f;
  EXPECT_EQ(single_cell(r, 1.0, 11.999), 0.5f);
  r.amps[11] = 0;
  r.amps[9] = 0.5f;
  EXPECT_EQ(single_cell(r, 1.0, 11.999), 0.0f);
}

TEST(Grid, CellIsTheSmallerOfTheTwoChannelMaxima) {
  Rec r = make_rec(1.0, 0, 20);
  r.amps[10] = 0.7f;       // left
  r.amps[20 + 10] = 0.3f;  // right
  EXPECT_EQ(single_cell(r, 1e-3, 10.5), 0.3f);
  r.amps[20 + 10] = 0.9f;
  EXPECT_EQ(single_cell(r, 1e-3, 10.5), 0.7f);
  r.amps[10] = -0.7f;  // negative values never win over the start value 0
  EXPECT_EQ(single_cell(r, 1e-3, 10.5), 0.0f);
  r.amps[10] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(single_cell(r, 1e-3, 10.5), 0.0f);
  r.amps[10] = -0.0f;
  float v = single_cell(r, 1e-3, 10.5);
  EXPECT_FALSE(std::signbit(v));
}

// The point analysis by its definition: value, carrier and beat.
struct PlainPoint {
  double value, carr, beat;
};

void plain_peak(const float *v, int64_t lo, int64_t hi, float &g, int64_t &h) {
  g = 0;
  h = 0;
  for (int64_t b = lo; b <= hi; b++)
    if (v[b] >= g) g = v[b], h = b;
}

PlainPoint plain_point(const Rec &r, int sx, int sy, int x, int y, double w) {
  const FileRec &f = r.f;
  double t = w * 0.5, hx = sx * 0.5, hy = sy * 0.5, bs = f.scale * 0.2;
  double c_lo = (x - hx - t) * f.scale + f.midx, c_hi = (x - hx + t) * f.scale + f.midx;
  double b_lo = (y - hy - t) * bs + f.midy, b_hi = (y - hy + t) * bs + f.midy;
  int64_t llo, lhi, rlo, rhi, h, j;
  plain_range(f, c_lo - b_hi / 2, c_hi - b_lo / 2, llo, lhi);
  plain_range(f, c_lo + b_lo / 2, c_hi + b_hi / 2, rlo, rhi);
  float g, i;
  plain_peak(r.amps.data(), llo, lhi, g, h);
  plain_peak(r.amps.data() + f.n_bin, rlo, rhi, i, j);
  return {std::min(g, i), f.bin_hz * (f.bin_start + (h + j) * 0.5), f.bin_hz * double(h - j)};
}

class Point : public ::testing::TestWithParam<GridCase> {};

TEST_P(Point, EqualsPlainDefinitionAndMatchesTheCellForOnePixel) {
  const GridCase &c = GetParam();
  Rec r = make_rec(c.bin_hz, c.bin_start, c.n_bin);
  fill_synthetic(r, unsigned(c.n_bin + c.sy));
  set_view(r, c.scale, c.midx, c.midy);
  make_current(r);
  d_mag_sx = c.sx;
  d_mag_sy = c.sy;
  do_analysis();
  std::vector<float> grid(analysis, analysis + size_t(c.sx) * c.sy);
  int bad = 0;
  for (int y = 0; y < c.sy; y++)
    for (int x = 0; x < c.sx; x++)
      for (double w : {1.0, 8.0}) {
        PlainPoint want = plain_point(r, c.sx, c.sy, x, y, w);
        double got = analyse_point(x, y, w);
        if (got != want.value || apmax_carr != want.carr || apmax_beat != want.beat) {
          if (bad++ < 5)
            ADD_FAILURE() << "x=" << x << " y=" << y << " w=" << w << ": want " << want.value << " at "
                          << want.carr << want.beat << ", got " << got << " at " << apmax_carr << apmax_beat;
        }
        // Within the analysed rows the one-pixel box is the grid cell.
        double b0 = (y - c.sy * 0.5 - 0.5) * c.scale * 0.2 + c.midy;
        double b1 = (y - c.sy * 0.5 + 0.5) * c.scale * 0.2 + c.midy;
        if (w == 1 && !(b1 < -50 || b0 > 50) && got != grid[size_t(y) * c.sx + x] && bad++ < 5)
          ADD_FAILURE() << "x=" << x << " y=" << y << ": point " << got << ", cell " << grid[size_t(y) * c.sx + x];
      }
  EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, Point, ::testing::ValuesIn(grid_cases),
                         [](const ::testing::TestParamInfo<GridCase> &i) { return std::to_string(i.index); });

// analyse_point(0, 0, 1) on a 1 × 1 pane with bin_hz 1, scale 3, midx 6 and
// midy 0: left bins 3 to 7, right bins 2 to 6.
double point_3_to_7(Rec &r) {
  set_view(r, 3, 6, 0);
  make_current(r);
  d_mag_sx = d_mag_sy = 1;
  return analyse_point(0, 0, 1);
}

TEST(Point, HighestBinWinsTiesAndZerosGiveTheLastBin) {
  Rec r = make_rec(1.0, 0, 20);
  r.amps[5] = r.amps[7] = 0.8f;
  r.amps[6] = 0.2f;
  EXPECT_EQ(point_3_to_7(r), 0.0);
  EXPECT_EQ(apmax_carr, 6.5);  // left bin 7, right bin 6 (the last of a range of zeros)
  EXPECT_EQ(apmax_beat, 1.0);
  r.amps[20 + 4] = 0.5f;
  r.amps[20 + 3] = 0.5f;
  EXPECT_EQ(point_3_to_7(r), 0.5f);
  EXPECT_EQ(apmax_carr, 5.5);
  EXPECT_EQ(apmax_beat, 3.0);
  r.amps[8] = 0.9f;  // outside the left range
  r.amps[5] = -1.0f;
  r.amps[7] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(point_3_to_7(r), 0.2f);
  EXPECT_EQ(apmax_carr, 5.0);
}

TEST(Point, EmptyRangesGiveTheFirstStoredBin) {
  Rec r = make_rec(0.5, 100, 30);
  for (float &v : r.amps) v = 1;
  set_view(r, 1, 5, 0);  // far below 50 Hz, the first stored frequency
  make_current(r);
  d_mag_sx = d_mag_sy = 4;
  EXPECT_EQ(analyse_point(1, 2, 8), 0.0);
  EXPECT_EQ(apmax_carr, 50.0);
  EXPECT_EQ(apmax_beat, 0.0);
}

TEST(Point, ReportsPairsBeyondFiftyHertzThatTheGridLeavesOut) {
  Rec r = make_rec(0.1, 0, 15001);
  r.amps[7868] = 0.6f;          // left 786.8 Hz
  r.amps[15001 + 7132] = 0.3f;  // right 713.2 Hz
  set_view(r, 2, 750, 0);
  make_current(r);
  d_mag_sx = 752;
  d_mag_sy = 568;
  do_analysis();
  EXPECT_EQ(analysis[100 * 752 + 376], 0.0f);  // beat 73.6 Hz
  EXPECT_EQ(analyse_point(376, 100, 1), 0.3f);
  EXPECT_NEAR(apmax_carr, 750.0, 1e-9);
  EXPECT_NEAR(apmax_beat, 73.6, 1e-9);
}

// Fills the grid for r on an sx × sy pane and returns a copy of it.
std::vector<float> grid_now(int sx, int sy) {
  d_mag_sx = sx;
  d_mag_sy = sy;
  do_analysis();
  return std::vector<float>(analysis, analysis + size_t(an_sx) * an_sy);
}

TEST(GridCache, BrightnessAndStyleKeepTheGridAndKeysRecompute) {
  Rec r = make_rec(0.1, 0, 15001);
  fill_synthetic(r, 1);
  set_view(r, 2, 750, 0);
  make_current(r);
  std::vector<float> first = grid_now(60, 40);
  float *mem = analysis;

  // The record changes behind the grid's back: a repaint for a change of
  // brightness or drawing style must not notice.
  Rec changed = r;
  fill_synthetic(changed, 2);
  dat = changed.amps.data();
  r.f.bright = 7;
  EXPECT_EQ(grid_now(60, 40), first);
  d_mode = d_mode == 2 ? 1 : 2;
  EXPECT_EQ(grid_now(60, 40), first);
  EXPECT_EQ(analysis, mem);

  // Each key that changes recomputes, in the same memory.
  auto expect_recomputed = [&](const char *what) {
    changed.f = r.f;
    std::vector<float> want = plain_grid(changed, 60, 40);
    EXPECT_EQ(grid_now(60, 40), want) << what;
    EXPECT_EQ(analysis, mem) << what;
    EXPECT_EQ(an_midx, r.f.midx);
    EXPECT_EQ(an_scale, r.f.scale);
    EXPECT_EQ(an_off, r.f.off);
  };
  r.f.off = 1;
  expect_recomputed("off");
  r.f.midx = 751;
  expect_recomputed("midx");
  r.f.midy = 1.5;
  expect_recomputed("midy");
  r.f.scale = 2.5;
  expect_recomputed("scale");

  // Another recording with the same header and view: recomputed as well.
  Rec other = changed;
  other.f = r.f;
  fill_synthetic(other, 3);
  make_current(other);
  EXPECT_EQ(grid_now(60, 40), plain_grid(other, 60, 40));
  EXPECT_EQ(an_file, &other.f);
}

TEST(GridCache, PaneSizeChangeGivesAGridOfTheNewSize) {
  Rec r = make_rec(0.1, 0, 15001);
  fill_synthetic(r, 4);
  set_view(r, 2, 750, 0);
  struct {
    int sx, sy;
  } sizes[] = {{60, 40}, {40, 60}, {61, 40}, {752, 568}, {3, 1}};
  for (auto &s : sizes) {
    expect_grid_matches(r, s.sx, s.sy);
  }
}

TEST(GridCache, EmptyPaneHasNoGrid) {
  Rec r = make_rec(0.1, 0, 15001);
  fill_synthetic(r, 5);
  set_view(r, 2, 750, 0);
  make_current(r);
  struct {
    int sx, sy;
  } sizes[] = {{0, 568}, {752, 0}, {-48, 568}, {-5, -5}};
  for (auto &s : sizes) {
    grid_now(60, 40);
    d_mag_sx = s.sx;
    d_mag_sy = s.sy;
    do_analysis();
    do_analysis();
    EXPECT_EQ(analysis, nullptr);
    EXPECT_EQ(an_sx * an_sy, 0);
  }
  expect_grid_matches(r, 60, 40);
}

// Headers that the analyser never writes: the fit must end with a finite
// positive scale, and the grid must follow its definition without a crash.
struct DamagedCase {
  const char *what;
  double bin_hz;
  int32_t bin_start, n_bin;
};

const DamagedCase damaged_cases[] = {
    {"n_bin 0", 0.1, 0, 0},
    {"n_bin negative", 0.1, 0, -5},
    {"n_bin lowest", 0.1, 0, INT32_MIN},
    {"bin_hz 0", 0.0, 0, 100},
    {"bin_hz negative", -0.1, 0, 100},
    {"bin_hz infinite", Inf, 0, 100},
    {"bin_hz minus infinite", -Inf, 0, 100},
    {"bin_hz NaN", NaN, 0, 100},
    {"bin_hz subnormal", 5e-324, 0, 1},
    {"bin_hz tiny", 1e-300, 0, 100},
    {"bin_hz huge", 1e300, 0, 100},
    {"band overflowing", 1e307, 0, 100},
    {"bin_start huge", 0.1, INT32_MAX, 100},
    {"bin_start lowest", 0.1, INT32_MIN, 100},
};

void PrintTo(const DamagedCase &c, std::ostream *os) { *os << c.what; }

class Damaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(Damaged, FitEndsWithUsableScaleAndGridFollowsDefinition) {
  const DamagedCase &c = GetParam();
  Rec r = make_rec(c.bin_hz, c.bin_start, c.n_bin);
  if (c.n_bin > 0) fill_synthetic(r, 6);
  make_current(r);
  for (int width : {752, 1, 0, -48}) {
    d_mag_sx = width;
    auto_adjust();
    EXPECT_TRUE(std::isnormal(r.f.scale) && r.f.scale > 0) << "width " << width << ": " << r.f.scale;
  }
  d_mag_sx = 75;
  auto_adjust();
  if (c.n_bin > 0)
    expect_grid_matches(r, 75, 57);
  else
    for (float v : grid_now(75, 57)) ASSERT_EQ(v, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Headers, Damaged, ::testing::ValuesIn(damaged_cases),
                         [](const ::testing::TestParamInfo<DamagedCase> &i) { return std::to_string(i.index); });

TEST(ViewFit, HugeStoredBandWithoutRecord) {
  // Only the fit: no record of 2^31 bins is needed for it.
  Rec r = make_rec(0.1, 0, 1);
  r.f.n_bin = INT32_MAX;
  curr = &r.f;
  d_mag_sx = 752;
  auto_adjust();
  EXPECT_EQ(r.f.scale, plain_fit(INT32_MAX * 0.1, 752));
  EXPECT_NEAR(r.f.midx, (INT32_MAX - 1) * 0.05, 1e-3);
}

TEST(GridDeath, UnallocatableGridIsOutOfMemory) {
  Rec r = make_rec(0.1, 0, 15001);
  set_view(r, 2, 750, 0);
  make_current(r);
  d_mag_sx = 1 << 30;
  d_mag_sy = 1 << 30;
  EXPECT_EXIT(do_analysis(), ::testing::ExitedWithCode(1), "quarn-view: Out of memory\n$");
}

}  // namespace
