// Analysis set-up and the partial-DFT spectrum engine over FFTW.
#include "spectrum.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>

#include "../common/alloc.h"
#include "../common/qrn_format.h"
#include "messages.h"
#include "options.h"
#include "qrn_write.h"

int32_t win_len, step_len, fft_len, bin_start, bin_end;
double *window;

int32_t n_sub, sub_len;
double *fft_in, *fft_out;
fftw_complex *bins, *twiddle;
fftw_plan plan;

static const double TWO_PI = 6.283185307179586;

// Whether trunc((k × rate) / step) reaches `frames`; the truncation reaches
// a whole number exactly when the quotient itself does.
static bool reaches(int64_t k, double rate, double step, int64_t frames) {
  return (static_cast<double>(k) * rate) / step >= static_cast<double>(frames);
}

int64_t find_fft_len(double rate, double step, int64_t frames) {
  if (!(rate > 0) || !(step > 0) || frames > INT32_MAX) return -1;
  // Every rounding in (k × rate) / step is monotonic, so the quotient never
  // falls as k grows: the least k that reaches `frames` is found by bisection
  // over 1 .. INT32_MAX and is the k at which the plain search k = 1, 2, …
  // would stop. `lo` stays below that k, `hi` at or above it.
  int64_t lo = 0, hi = INT32_MAX;
  if (!reaches(hi, rate, step, frames)) return -1;
  while (hi - lo > 1) {
    int64_t mid = lo + (hi - lo) / 2;
    if (reaches(mid, rate, step, frames))
      hi = mid;
    else
      lo = mid;
  }
  double len = (static_cast<double>(hi) * rate) / step;
  if (!(len < 2147483648.0)) return -1;
  return static_cast<int64_t>(len);
}

// Blackman window of win_len + 2 points without its two zero end points.
static void make_window() {
  window = static_cast<double *>(Alloc(sizeof(double) * static_cast<size_t>(win_len)));
  for (int32_t i = 0; i < win_len; i++) {
    double x = ((i + 1.0) / (win_len + 1.0) - 0.5) * TWO_PI;
    window[i] = (0.42 + 0.5 * cos(x)) + 0.08 * cos(2 * x);
  }
}

// Stored bins: the start frequency rounded down to a bin, the end frequency
// rounded up unless it lies within 0.0001 of a bin above one, and neither
// beyond bin fft_len / 2. The comparisons run on the reals, so a huge
// frequency is capped before any conversion to an integer.
static void set_bin_range() {
  double b = floor(fft_len * (freq_start / rate));
  double e = floor((freq_end / rate) * fft_len + 0.9999);
  bin_end = e < fft_len / 2 ? static_cast<int32_t>(e) : fft_len / 2;
  bin_start = b < bin_end ? static_cast<int32_t>(b) : bin_end;
}

// |c|, the square root of re² + im².
static double modulus(const fftw_complex c) { return sqrt(c[0] * c[0] + c[1] * c[1]); }

// Scales the window so that a constant of 32767 reads 1.0 in bin 0.
static void normalise_window() {
  for (int32_t i = 0; i < win_len; i++) fft_in[i] = window[i] * 32767;
  fft_run();
  double g = modulus(bins[0]);
  for (int32_t i = 0; i < win_len; i++) window[i] /= g;
}

void init_analysis() {
  win_len = static_cast<int32_t>(rate * win_dur);
  step_len = static_cast<int32_t>(rate * step_dur);
  make_window();
  int64_t len = find_fft_len(rate, freq_step, win_len);
  if (len < 0) error("No DFT length within 32-bit range holds the analysis window");
  fft_len = static_cast<int32_t>(len);
  set_bin_range();
  fft_setup(fft_len, bin_end + 1);
  normalise_window();
}

// fftw_malloc, with "Out of memory" when it fails.
static void *fft_alloc(size_t bytes) {
  void *p = fftw_malloc(bytes);
  if (!p) error("Out of memory");
  return p;
}

void fft_setup(int32_t n, int32_t min_len) {
  // The largest divisor of n not above n / min_len.
  n_sub = n / min_len;
  while (n % n_sub != 0) n_sub--;
  sub_len = n / n_sub;

  fft_in = static_cast<double *>(fft_alloc(sizeof(double) * static_cast<size_t>(n)));
  fft_out = static_cast<double *>(fft_alloc(sizeof(double) * static_cast<size_t>(n)));
  bins =
      static_cast<fftw_complex *>(fft_alloc(sizeof(fftw_complex) * static_cast<size_t>(sub_len)));
  size_t n_twiddle = static_cast<size_t>(n_sub - 1) * static_cast<size_t>(sub_len - 1);
  twiddle = n_twiddle ? static_cast<fftw_complex *>(fft_alloc(sizeof(fftw_complex) * n_twiddle))
                      : nullptr;

  // Transform j reads fft_in[j], fft_in[j + n_sub], … and writes its
  // halfcomplex spectrum to block j of fft_out.
  int len[1] = {sub_len};
  fftw_r2r_kind kind[1] = {FFTW_R2HC};
  plan = fftw_plan_many_r2r(1, len, n_sub, fft_in, nullptr, n_sub, 1, fft_out, nullptr, 1, sub_len,
                            kind, FFTW_MEASURE);
  if (!plan) error("FFTW could not plan %d transforms of length %d", n_sub, sub_len);

  // Entry (j, k) = exp(-2πi·j·k / n); j·k < n, so the angle needs no reduction.
  for (int32_t j = 1; j < n_sub; j++)
    for (int32_t k = 1; k < sub_len; k++) {
      double angle = static_cast<double>(int64_t{j} * k) * (-TWO_PI / n);
      std::complex<double> w = std::exp(std::complex<double>(0, angle));
      size_t at = static_cast<size_t>(j - 1) * (sub_len - 1) + (k - 1);
      twiddle[at][0] = w.real();
      twiddle[at][1] = w.imag();
    }

  // Measuring may have written into the arrays; the padding must be zero.
  memset(fft_in, 0, sizeof(double) * static_cast<size_t>(n));
}

// Unpacks the halfcomplex block 0 (r0, r1, …, r(M/2), …, i2, i1) into bins 0 .. M-1.
static void unpack_block0() {
  const int32_t m = sub_len;
  const double *r = fft_out;
  bins[0][0] = r[0];
  bins[0][1] = 0;
  for (int32_t k = 1; 2 * k < m; k++) {
    bins[k][0] = r[k];
    bins[k][1] = r[m - k];
    bins[m - k][0] = r[k];
    bins[m - k][1] = -r[m - k];
  }
  if (m % 2 == 0) {
    bins[m / 2][0] = r[m / 2];
    bins[m / 2][1] = 0;
  }
}

// A complex value as a pair of reals that the compiler may keep in one
// vector register; sums and products work on both halves at once.
typedef double vpair __attribute__((vector_size(16)));

static vpair load_pair(const double *p) {
  vpair v;
  memcpy(&v, p, sizeof v);
  return v;
}

static void add_to(double *p, vpair v) {
  vpair sum = load_pair(p) + v;
  memcpy(p, &sum, sizeof sum);
}

// Adds block j (1 ≤ j < n_sub) into bins 0 .. M-1: its output k is
// Y = (r[k], r[M-k]) and its output M-k is conj(Y), each times its twiddle
// factor; outputs 0 and, for even M, M/2 are real.
static void add_block(int32_t j) {
  const int32_t m = sub_len;
  const double *r = fft_out + static_cast<size_t>(j) * m;
  const fftw_complex *w = twiddle + static_cast<size_t>(j - 1) * (m - 1);  // w[k-1] is W(j, k)
  bins[0][0] += r[0];
  for (int32_t k = 1; 2 * k < m; k++) {
    double yr = r[k], yi = r[m - k];
    // W × (yr, yi) = (wr·yr + (−wi·yi), wi·yr + wr·yi), and
    // W × (yr, −yi) = (wr·yr + wi·yi, wi·yr + (−wr·yi)).
    vpair wk = load_pair(w[k - 1]), wm = load_pair(w[m - k - 1]);
    vpair wk_swap = {wk[1], wk[0]}, wm_swap = {wm[1], wm[0]};
    vpair re = {yr, yr}, im = {-yi, yi}, im_conj = {yi, -yi};
    add_to(bins[k], wk * re + wk_swap * im);
    add_to(bins[m - k], wm * re + wm_swap * im_conj);
  }
  if (m % 2 == 0) {
    double y = r[m / 2];
    bins[m / 2][0] += w[m / 2 - 1][0] * y;
    bins[m / 2][1] += w[m / 2 - 1][1] * y;
  }
}

void fft_run() {
  fftw_execute(plan);
  unpack_block0();
  for (int32_t j = 1; j < n_sub; j++) add_block(j);
}

// Stores |bins[k]| for the stored bins, doubled except for bin 0.
static void write_amplitudes(FILE *out) {
  for (int32_t k = bin_start; k <= bin_end; k++) {
    double a = modulus(bins[k]);
    if (k != 0) a = 2 * a;
    write_float(out, a);
  }
}

void analyse_window(const int16_t *frames, FILE *out) {
  write_int(out, QRN_MARKER);
  for (int c = 0; c < 2; c++) {
    for (int32_t i = 0; i < win_len; i++)
      fft_in[i] = frames[2 * static_cast<size_t>(i) + c] * window[i];
    fft_run();
    write_amplitudes(out);
  }
}
