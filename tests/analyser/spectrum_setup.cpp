// The analysis set-up from the options: lengths, DFT length search, bin range, split, window.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "options.h"
#include "spectrum.h"

namespace {

// The measuring planner takes seconds at the default lengths; the shared
// wisdom, when the fixture has made it, lets it reuse the measurements.
void set_up(double start, double end, double step) {
  fftw_import_wisdom_from_filename(QUARN_WISDOM);
  set_defaults();
  freq_start = start;
  freq_end = end;
  freq_step = step;
  init_analysis();
}

// Blackman window of `len` + 2 points without its end points, in long double.
std::vector<long double> blackman(int32_t len) {
  const long double two_pi = 6.283185307179586476925286766559L;
  std::vector<long double> w(len);
  for (int32_t i = 0; i < len; i++) {
    long double m = i + 1, l1 = len + 1;
    w[i] = 0.42L - 0.5L * cosl(two_pi * m / l1) + 0.08L * cosl(2 * two_pi * m / l1);
  }
  return w;
}

// The search as a plain loop: k = 1, 2, … until trunc((k × rate) / step)
// reaches `frames`. Only for settings whose k stays small.
int64_t plain_search(double rate, double step, int64_t frames) {
  for (int64_t k = 1;; k++) {
    double len = (k * rate) / step;
    if (std::trunc(len) >= frames) return len > 2147483647.0 ? -1 : static_cast<int64_t>(len);
  }
}

TEST(SpectrumSetUp, Defaults) {
  set_up(0, 1500, 0.1);
  EXPECT_EQ(win_len, 308700);
  EXPECT_EQ(step_len, 220500);
  EXPECT_EQ(fft_len, 441000);  // 44100 / 0.1 in double precision, not 440999
  EXPECT_EQ(bin_start, 0);
  EXPECT_EQ(bin_end, 15000);
  EXPECT_EQ(n_sub, 28);
  EXPECT_EQ(sub_len, 15750);
  for (int32_t i = win_len; i < fft_len; i++) ASSERT_EQ(fft_in[i], 0.0) << "padding place " << i;

  // The window is the Blackman window scaled so that its values sum to 1 / 32767.
  std::vector<long double> w = blackman(win_len);
  long double sum = 0;
  for (long double v : w) sum += v;
  // The end values are tiny differences of the three terms, so the bound is
  // relative to the centre value.
  double tolerance = 1e-14 / (32767 * static_cast<double>(sum));
  long double got_sum = 0;
  for (int32_t i = 0; i < win_len; i++) {
    long double want = w[i] / (32767 * sum);
    ASSERT_NEAR(window[i], static_cast<double>(want), tolerance) << "value " << i;
    ASSERT_GT(window[i], 0) << "value " << i;
    got_sum += window[i];
  }
  EXPECT_NEAR(static_cast<double>(got_sum), 1.0 / 32767, 1e-12 / 32767);
}

struct BandCase {
  double start, end;
  int32_t bin_start, bin_end;
};

// -f …/1 at 44100 Hz: 44100 < 308700, so k = 7 and fft_len = 308700 (1/7 Hz bins).
TEST(SpectrumSetUp, OneHertzStepTakesSeventhsOfAHertz) {
  const BandCase cases[] = {
      {0, 1500, 0, 10500},
      {0, 1500.000007, 0, 10500},  // 0.00005 bin above bin 10500
      {0, 1500.00007, 0, 10501},   // 0.0005 bin above
      {100, 1500, 700, 10500},
      {99.99, 1500, 699, 10500},
  };
  for (const BandCase &c : cases) {
    SCOPED_TRACE("-f " + std::to_string(c.start) + "-" + std::to_string(c.end) + "/1");
    set_up(c.start, c.end, 1);
    EXPECT_EQ(win_len, 308700);
    EXPECT_EQ(fft_len, 308700);
    EXPECT_EQ(bin_start, c.bin_start);
    EXPECT_EQ(bin_end, c.bin_end);
    EXPECT_EQ(n_sub, 28);
    EXPECT_EQ(sub_len, 11025);
  }
}

// A start a bin or more above the end stores the single bin bin_end.
TEST(SpectrumSetUp, StartAboveEndKeepsOneBin) {
  struct {
    double start, end;
    int32_t bin, n_sub, sub_len;
  } const cases[] = {
      {200, 100, 1000, 420, 1050},  // 441000 / 1001 = 440; 420 is the first divisor below
      {1500, 0, 0, 441000, 1},      // bins[0] is the plain sum
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("-f " + std::to_string(c.start) + "-" + std::to_string(c.end) + "/0.1");
    set_up(c.start, c.end, 0.1);
    EXPECT_EQ(fft_len, 441000);
    EXPECT_EQ(bin_start, c.bin);
    EXPECT_EQ(bin_end, c.bin);
    EXPECT_EQ(n_sub, c.n_sub);
    EXPECT_EQ(sub_len, c.sub_len);
  }
}

TEST(SpectrumSetUp, BandEndsAtHalfTheDftLength) {
  set_up(0, 22050, 0.1);
  EXPECT_EQ(bin_start, 0);
  EXPECT_EQ(bin_end, 220500);
  EXPECT_EQ(n_sub, 1);
  EXPECT_EQ(sub_len, 441000);
}

struct SearchCase {
  double rate, step;
  int64_t frames, len;
};

TEST(FindFftLen, WorkedSettings) {
  const SearchCase cases[] = {
      {44100, 0.1, 308700, 441000},  // k = 1
      {44100, 1, 308700, 308700},    // k = 7
      {44100, 0.1, 441000, 441000},  // exactly reached
      {44100, 0.1, 441001, 882000},  // k = 2
      {44100, 1, 0, 44100},          // k = 1 whatever the window
      // The product k × rate is formed first: 11 × 8000 / 0.11 reaches 800000,
      // 11 × (8000 / 0.11) does not; 11 × 11025 / 1.1 stays below 110250,
      // 11 × (11025 / 1.1) reaches it.
      {8000, 0.11, 800000, 800000},
      {11025, 1.1, 110250, 120272},
      {2147483647, 1, 1, 2147483647},
      // k = INT32_MAX, the last allowed: 2147483647 / 2147483646.5 reaches 1.
      {1, 2147483646.5, 1, 1},
  };
  for (const SearchCase &c : cases)
    EXPECT_EQ(find_fft_len(c.rate, c.step, c.frames), c.len)
        << c.rate << " / " << c.step << " for " << c.frames << " frames";
}

TEST(FindFftLen, RefusesWhatNeedsMoreThan32Bits) {
  const double inf = INFINITY, nan = NAN;
  const SearchCase cases[] = {
      {44100, 1e300, 308700, -1},      // k far beyond INT32_MAX
      {44100, inf, 308700, -1},        // the quotient never grows
      {1, 2147483647.5, 1, -1},        // k = 2^31
      {44100, 1e-5, 308700, -1},       // length 4.41e9 at k = 1
      {2147483648.0, 1, 1, -1},        // length 2^31 at k = 1
      {1e300, 1e-300, 1, -1},          // infinite quotient
      {44100, 0.1, 2147483648LL, -1},  // window beyond 32 bits
      {44100, nan, 308700, -1},
      {nan, 0.1, 308700, -1},
      {44100, 0, 308700, -1},          // no positive step
      {-44100, 0.1, 308700, -1},       // no positive rate
  };
  for (const SearchCase &c : cases)
    EXPECT_EQ(find_fft_len(c.rate, c.step, c.frames), c.len)
        << c.rate << " / " << c.step << " for " << c.frames << " frames";
}

// Random settings, and windows just below, at and above a length of the
// search, against the plain loop.
TEST(FindFftLen, EqualsThePlainSearch) {
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> log_step(-3, 3), rate_u(1, 200000);
  std::uniform_int_distribution<int64_t> frames_u(1, 20000000), k_u(1, 50);
  const double rates[] = {8000, 11025, 22050, 44100, 48000, 96000};
  const double steps[] = {0.1, 0.3, 0.7, 1.0 / 3, 0.01, 0.05, 1.1};
  int checked = 0;
  for (int i = 0; i < 20000; i++) {
    double rate = i % 2 ? rates[i % 6] : rate_u(gen);
    double step = i % 3 ? std::pow(10.0, log_step(gen)) : steps[i % 7];
    int64_t frames = frames_u(gen);
    if (i % 4 == 0) frames = static_cast<int64_t>((k_u(gen) * rate) / step) + (i % 3) - 1;
    if (frames * step / rate > 20000) continue;  // keep the plain loop short
    checked++;
    ASSERT_EQ(find_fft_len(rate, step, frames), plain_search(rate, step, frames))
        << rate << " / " << step << " for " << frames << " frames";
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
