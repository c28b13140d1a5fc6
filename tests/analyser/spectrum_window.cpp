// Window records written to real files: layout, amplitudes against a direct DFT, full-scale
// meanings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "options.h"
#include "spectrum.h"
#include "tempdir.h"

namespace {

const long double two_pi = 6.283185307179586476925286766559L;

// Small settings: 1000 Hz, windows of 700 frames, a DFT of 1000 points
// (1 Hz bins, 300 values of zero padding), and the band given.
void set_up(double start, double end, double step = 1) {
  set_defaults();
  rate = 1000;
  win_dur = 0.7;
  step_dur = 0.5;
  freq_start = start;
  freq_end = end;
  freq_step = step;
  init_analysis();
}

// A window of stereo frames from two channel signals of win_len samples.
std::vector<int16_t> frames_of(const std::vector<int16_t> &left,
                               const std::vector<int16_t> &right) {
  std::vector<int16_t> f;
  for (size_t i = 0; i < left.size(); i++) {
    f.push_back(left[i]);
    f.push_back(right[i]);
  }
  return f;
}

std::vector<int16_t> noise(std::mt19937 &gen) {
  std::uniform_int_distribution<int> d(-32768, 32767);
  std::vector<int16_t> s(win_len);
  for (int16_t &v : s) v = static_cast<int16_t>(d(gen));
  return s;
}

std::vector<int16_t> constant(int16_t v) { return std::vector<int16_t>(win_len, v); }

// Peak 32767 at the frequency of DFT bin k, rounded to whole samples.
std::vector<int16_t> tone(int32_t k, double phase) {
  std::vector<int16_t> s(win_len);
  for (int32_t i = 0; i < win_len; i++) {
    long double angle =
        two_pi * static_cast<long double>(int64_t{k} * i % fft_len) / fft_len + phase;
    s[i] = static_cast<int16_t>(std::lround(32767 * cosl(angle)));
  }
  return s;
}

// The records that analyse_window appends for each window, read back from a file.
std::string records_of(const std::vector<std::vector<int16_t>> &windows) {
  TempDir dir;
  std::string path = dir / "w.qrn";
  FILE *out = fopen(path.c_str(), "wb");
  for (const std::vector<int16_t> &w : windows) analyse_window(w.data(), out);
  EXPECT_EQ(fclose(out), 0);
  return read_file(path);
}

// Value b of channel c (0 left, 1 right) of a record.
float value(const std::string &record, int c, int32_t b) {
  float v;
  memcpy(&v, record.data() + 4 + 4 * (static_cast<size_t>(c) * (bin_end - bin_start + 1) + b), 4);
  return v;
}

// The Blackman window in long double, scaled so that its values sum to 1 / 32767.
std::vector<long double> reference_window() {
  std::vector<long double> w(win_len);
  long double sum = 0;
  for (int32_t i = 0; i < win_len; i++) {
    long double m = i + 1, l1 = win_len + 1;
    w[i] = 0.42L - 0.5L * cosl(two_pi * m / l1) + 0.08L * cosl(2 * two_pi * m / l1);
    sum += w[i];
  }
  for (long double &v : w) v /= 32767 * sum;
  return w;
}

// Amplitude of bin k of one channel, independently: a direct DFT of the
// samples times window `w`, its modulus doubled except at bin 0.
long double reference(const std::vector<int16_t> &s, const std::vector<long double> &w, int32_t k) {
  long double re = 0, im = 0;
  for (int32_t i = 0; i < win_len; i++) {
    long double angle = two_pi * static_cast<long double>(int64_t{k} * i % fft_len) / fft_len;
    re += s[i] * w[i] * cosl(angle);
    im -= s[i] * w[i] * sinl(angle);
  }
  long double a = sqrtl(re * re + im * im);
  return k == 0 ? a : 2 * a;
}

struct Band {
  const char *name;
  double start, end, step;
  int32_t bin_start, bin_end;
};

const Band bands[] = {
    {"-f 0-100/1", 0, 100, 1, 0, 100},        // 8 sub-transforms of 125
    {"-f 20-100/1", 20, 100, 1, 20, 100},     // doubling goes by DFT index
    {"-f 0-500/1", 0, 500, 1, 0, 500},        // one transform, last bin fft_len / 2
    {"-f 300-100/1", 300, 100, 1, 100, 100},  // one bin, doubled
    {"-f 500-0/1", 500, 0, 1, 0, 0},          // bin 0 alone: sub_len 1
    {"-f 0-100/0.3", 0, 100, 0.3, 0, 334},    // fft_len 3333, 3 sub-transforms of 1111
};

TEST(SpectrumWindow, RecordLayoutAndAmplitudesMatchDirectDft) {
  std::mt19937 gen(3);
  for (const Band &b : bands) {
    SCOPED_TRACE(b.name);
    set_up(b.start, b.end, b.step);
    ASSERT_EQ(bin_start, b.bin_start);
    ASSERT_EQ(bin_end, b.bin_end);
    std::vector<int16_t> left = noise(gen), right = noise(gen);
    std::string rec = records_of({frames_of(left, right)});
    const int32_t n_bin = bin_end - bin_start + 1;
    const std::vector<long double> w = reference_window();
    ASSERT_EQ(rec.size(), 4 + 8 * static_cast<size_t>(n_bin));
    EXPECT_EQ(rec.substr(0, 4), std::string("\x78\x56\x34\x12", 4));
    for (int c = 0; c < 2; c++)
      for (int32_t k = bin_start; k <= bin_end; k++) {
        double want = static_cast<double>(reference(c == 0 ? left : right, w, k));
        EXPECT_NEAR(value(rec, c, k - bin_start), want, 1e-7 * want + 1e-12)
            << (c ? "right" : "left") << " bin " << k;
      }
  }
}

TEST(SpectrumWindow, FullScaleReadsOne) {
  set_up(0, 100);
  // Left: a constant of 32767 reads 1.0 in bin 0 alone; right: silence reads 0.
  std::string rec = records_of({frames_of(constant(32767), constant(0))});
  EXPECT_NEAR(value(rec, 0, 0), 1.0, 1e-7);
  for (int32_t k = 0; k <= bin_end; k++) EXPECT_EQ(value(rec, 1, k), 0.0f) << "right bin " << k;

  // A sinusoid of peak 32767 at a bin reads 1.0 there, up to the rounding of
  // the samples to 16 bits and the leakage from its mirror frequency; these
  // bins lie a hundred bins or more from their mirrors.
  set_up(0, 500);
  const int32_t ks[] = {73, 149, 251, 333, 427};
  for (int32_t k : ks) {
    SCOPED_TRACE("bin " + std::to_string(k));
    std::string r = records_of({frames_of(tone(k, 0), tone(k, 1.0))});
    EXPECT_NEAR(value(r, 0, k), 1.0, 2e-6);
    EXPECT_NEAR(value(r, 1, k), 1.0, 2e-6);
  }
}

TEST(SpectrumWindow, SilenceReadsZero) {
  set_up(0, 100);
  std::string rec = records_of({frames_of(constant(0), constant(0))});
  for (int c = 0; c < 2; c++)
    for (int32_t k = 0; k <= bin_end; k++) EXPECT_EQ(value(rec, c, k), 0.0f) << "bin " << k;
}

// Between windows only the windowed places of the input change: the second
// of two records equals the record of a fresh set-up for that window alone.
TEST(SpectrumWindow, SecondWindowEqualsAFreshSetUp) {
  std::mt19937 gen(5);
  set_up(0, 100);
  std::vector<int16_t> first = frames_of(constant(32767), constant(-32768));
  std::vector<int16_t> second = frames_of(noise(gen), noise(gen));
  std::string both = records_of({first, second});
  const size_t len = 4 + 8 * static_cast<size_t>(bin_end - bin_start + 1);
  ASSERT_EQ(both.size(), 2 * len);
  set_up(0, 100);
  std::string alone = records_of({second});
  EXPECT_EQ(both.substr(len), alone);
}

}  // namespace
