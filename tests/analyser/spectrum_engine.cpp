// The partial-DFT engine against a direct DFT: divisor search, cleared input, bins 0 .. sub_len-1.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "spectrum.h"

namespace {

struct EngineCase {
  int32_t n, min_len;      // arguments of fft_setup
  int32_t n_sub, sub_len;  // expected split
};

const EngineCase cases[] = {
    {14, 6, 2, 7},        // odd sub_len
    {16, 3, 4, 4},        // 16 / 3 = 5 does not divide 16
    {8, 5, 1, 8},         // min_len above n / 2: one transform
    {20, 1, 20, 1},       // sub_len 1: bins[0] is the plain sum
    {20, 2, 10, 2},       // sub_len 2: no paired outputs
    {1000, 101, 8, 125},  // 1000 / 101 = 9 does not divide 1000
    {441, 50, 7, 63},     // odd length
    {360, 7, 45, 8},      // 51 .. 46 do not divide 360
    {97, 10, 1, 97},      // prime length
    {1, 1, 1, 1},
};

// Σ x[t]·exp(−2πi·k·t / n) in long double, the angle reduced exactly through k·t mod n.
void direct_dft(const std::vector<double> &x, int32_t k, long double &re, long double &im) {
  const long double two_pi = 6.283185307179586476925286766559L;
  const int64_t n = static_cast<int64_t>(x.size());
  re = im = 0;
  for (int64_t t = 0; t < n; t++) {
    long double angle = two_pi * static_cast<long double>(k * t % n) / n;
    re += x[t] * cosl(angle);
    im -= x[t] * sinl(angle);
  }
}

std::string label(const EngineCase &c) {
  return "n=" + std::to_string(c.n) + " min_len=" + std::to_string(c.min_len);
}

TEST(SpectrumEngine, SplitsIntoTheLargestDivisorAllowed) {
  for (const EngineCase &c : cases) {
    SCOPED_TRACE(label(c));
    fft_setup(c.n, c.min_len);
    EXPECT_EQ(n_sub, c.n_sub);
    EXPECT_EQ(sub_len, c.sub_len);
  }
}

TEST(SpectrumEngine, InputIsZeroAfterSetUp) {
  for (const EngineCase &c : cases) {
    SCOPED_TRACE(label(c));
    fft_setup(c.n, c.min_len);
    for (int32_t i = 0; i < c.n; i++) ASSERT_EQ(fft_in[i], 0.0) << "place " << i;
  }
}

// Two runs in a row on different inputs: each gives the direct DFT of its
// own input at every bin below sub_len, and leaves the input as it was.
TEST(SpectrumEngine, BinsEqualDirectDft) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> sample(-32768, 32767);
  for (const EngineCase &c : cases) {
    SCOPED_TRACE(label(c));
    fft_setup(c.n, c.min_len);
    for (int round = 0; round < 2; round++) {
      std::vector<double> x(c.n);
      double scale = 0;
      for (int32_t i = 0; i < c.n; i++) {
        x[i] = fft_in[i] = sample(gen);
        scale += std::fabs(x[i]);
      }
      fft_run();
      for (int32_t i = 0; i < c.n; i++) ASSERT_EQ(fft_in[i], x[i]) << "input place " << i;
      for (int32_t k = 0; k < sub_len; k++) {
        long double re, im;
        direct_dft(x, k, re, im);
        EXPECT_NEAR(bins[k][0], static_cast<double>(re), 1e-13 * scale) << "bin " << k;
        EXPECT_NEAR(bins[k][1], static_cast<double>(im), 1e-13 * scale) << "bin " << k;
      }
    }
  }
}

}  // namespace
