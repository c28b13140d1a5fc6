// Carrier-by-beat analysis of the loaded window record, view fit and pointer read-out.
#include "analysis.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "alloc.h"
#include "display.h"
#include "records.h"

float *analysis;
int an_sx, an_sy;
FileRec *an_file;
int an_off;
double an_midx, an_midy, an_scale;
double apmax_carr, apmax_beat;

// Upper bound on the steps of each view-fit loop: more than enough to go from
// 1.0 to either end of the double range and across any pane width.
static const int FIT_MAX_STEPS = 4096;
static const double SQRT_HALF = std::sqrt(0.5);  // 2^-0.5, correctly rounded
static const double SQRT_TWO = std::sqrt(2.0);   // 2^0.5, correctly rounded

// Pointer read-out buffer size in bytes, terminator included.
static const size_t READOUT_MAX = 1024;

void auto_adjust() {
  FileRec *f = curr;
  f->scale = 1.0;
  f->midy = 0.0;
  // Midway between the first and the last stored bin, in double so that a
  // damaged n_bin cannot overflow.
  f->midx = f->bin_hz * (f->bin_start + (double(f->n_bin) - 1) * 0.5);
  double band = f->n_bin * f->bin_hz;
  double sx = d_mag_sx;
  if (!(band > 0) || !std::isfinite(band) || sx < 1) return;

  double scale = 1.0;
  for (int i = 0; i < FIT_MAX_STEPS && sx * scale > band; i++) scale *= SQRT_HALF;
  for (int i = 0; i < FIT_MAX_STEPS && sx * scale < band; i++) scale *= SQRT_TWO;
  // A band at the far ends of the double range can leave a scale that is no
  // longer a usable normal number; the drawing then goes on at 1 Hz per pixel.
  if (std::isnormal(scale)) f->scale = scale;
}

// Stored-bin index of the lower end of a tone range at bin position pos (Hz /
// bin_hz): floor(pos) − bin_start, raised to 0, and kept at most n_bin (an
// empty range) in double before conversion; NaN gives n_bin.
static inline int lower_bin(double pos, int32_t bin_start, int32_t n_bin) {
  double b = std::floor(pos) - bin_start;
  if (!(b <= n_bin)) return n_bin;
  return b < 0 ? 0 : int(b);
}

// Stored-bin index of the upper end: floor(pos + 0.99) − bin_start, which rounds
// up unless pos is less than 0.01 above a whole bin, lowered to n_bin − 1 and
// kept at least −1 (an empty range); NaN gives −1.
static inline int upper_bin(double pos, int32_t bin_start, int32_t n_bin) {
  double b = std::floor(pos + 0.99) - bin_start;
  if (!(b >= -1)) return -1;
  return b > n_bin - 1.0 ? n_bin - 1 : int(b);
}

// The bins of one channel that a cell or box reaches: lo..hi, empty when lo > hi.
struct BinRange {
  int lo, hi;
};

static BinRange bin_range(const FileRec *f, double f0, double f1) {
  return {lower_bin(f0 / f->bin_hz, f->bin_start, f->n_bin), upper_bin(f1 / f->bin_hz, f->bin_start, f->n_bin)};
}

// Range maxima over the loaded record, in blocks of RM_BLOCK bins: per channel
// the maximum from each bin to the end of its block (suf) and from the start
// of its block to each bin (pre), and levels over whole blocks where level k
// holds the maximum of 2^k blocks from each block on (tab). They cover only the
// bins that the record load read: the bins after them are zero and never raise
// a maximum, so a header that claims more bins than its file holds costs no
// memory for them. Every maximum starts at +0 and takes only strictly greater
// values (b > a ? b : a), so NaN, negatives and -0 never enter, every stored
// value is +0 or a positive number, and any split of a range gives bit for bit
// the value of a plain scan.
static const int RM_BLOCK = 16;
static const int RM_MAX_LEVELS = 8;  // longer ranges step through the top level

struct RangeMax {
  const float *v;    // the channel's values in dat
  ptrdiff_t n;       // bins read
  ptrdiff_t nblk;    // blocks over them, the last one possibly partial
  float *pre, *suf;  // n values each
  float *tab;        // rm_levels rows of nblk values
};
static RangeMax rm[2];
static int rm_levels;
static float *rm_mem;
static size_t rm_cap;  // floats allocated in rm_mem

static inline float fmax0(float a, float b) { return b > a ? b : a; }

static float *rm_level(const RangeMax &r, int k) { return r.tab + size_t(k) * size_t(r.nblk); }

// Bins of channel ch that the record load read: dat_len counts the values
// read from the start of dat, the left channel's n_bin first.
static ptrdiff_t bins_read(int ch, int32_t n_bin) {
  size_t before = size_t(ch) * size_t(n_bin);
  if (dat_len <= before) return 0;
  size_t n = dat_len - before;
  return n < size_t(n_bin) ? ptrdiff_t(n) : ptrdiff_t(n_bin);
}

// Builds the maxima for the record in dat, with as many levels as ranges of
// up to `longest` bins need.
static void rm_build(const FileRec *f, double longest) {
  ptrdiff_t most = 0;  // blocks of the longer channel
  for (int ch = 0; ch < 2; ch++) {
    RangeMax &r = rm[ch];
    r.v = dat + ptrdiff_t(ch) * f->n_bin;
    r.n = bins_read(ch, f->n_bin);
    r.nblk = (r.n + RM_BLOCK - 1) / RM_BLOCK;
    if (r.nblk > most) most = r.nblk;
  }
  rm_levels = 1;
  double blocks = longest / RM_BLOCK;
  while (rm_levels < RM_MAX_LEVELS && (ptrdiff_t(1) << rm_levels) <= most &&
         double(ptrdiff_t(1) << rm_levels) <= blocks)
    rm_levels++;
  size_t need = 0;
  for (const RangeMax &r : rm) need += 2 * size_t(r.n) + size_t(rm_levels) * size_t(r.nblk);
  if (need > rm_cap) {
    free(rm_mem);
    rm_mem = static_cast<float *>(Alloc(need * sizeof(float)));
    rm_cap = need;
  }
  float *next = rm_mem;
  for (RangeMax &r : rm) {
    r.pre = next;
    r.suf = r.pre + r.n;
    r.tab = r.suf + r.n;
    next = r.tab + size_t(rm_levels) * size_t(r.nblk);
    float *t = rm_level(r, 0);
    for (ptrdiff_t j = 0; j < r.nblk; j++) {
      ptrdiff_t first = j * RM_BLOCK, last = first + RM_BLOCK < r.n ? first + RM_BLOCK - 1 : r.n - 1;
      float m = 0;
      for (ptrdiff_t i = first; i <= last; i++) r.pre[i] = m = fmax0(m, r.v[i]);
      t[j] = m;
      m = 0;
      for (ptrdiff_t i = last; i >= first; i--) r.suf[i] = m = fmax0(m, r.v[i]);
    }
    for (int k = 1; k < rm_levels; k++) {
      const float *p = rm_level(r, k - 1);
      float *q = rm_level(r, k);
      ptrdiff_t half = ptrdiff_t(1) << (k - 1);
      for (ptrdiff_t j = 0; j + 2 * half <= r.nblk; j++) q[j] = fmax0(p[j], p[j + half]);
    }
  }
}

// Largest value of channel ch over bins lo..hi, 0 for an empty range or one
// without a positive value.
static float rm_max(int ch, int lo, int hi) {
  const RangeMax &r = rm[ch];
  if (hi >= r.n) hi = int(r.n - 1);  // the bins after those read are zero
  if (lo > hi) return 0;
  ptrdiff_t bl = lo / RM_BLOCK, br = hi / RM_BLOCK;
  if (bl == br) {
    float m = 0;
    for (int i = lo; i <= hi; i++) m = fmax0(m, r.v[i]);
    return m;
  }
  float m = fmax0(r.suf[lo], r.pre[hi]);
  bl++;  // the whole blocks bl..br-1 in between
  if (bl == br) return m;
  // As windows of 2^k blocks: from bl onward, then the last window ending at
  // br; they overlap, which a maximum does not mind.
  int k = 0;
  while (k + 1 < rm_levels && (ptrdiff_t(2) << k) <= br - bl) k++;
  ptrdiff_t span = ptrdiff_t(1) << k;
  const float *t = rm_level(r, k);
  for (ptrdiff_t j = bl; j < br - span; j += span) m = fmax0(m, t[j]);
  return fmax0(m, t[br - span]);
}

// Bin ends along one row edge of the grid, for the column edges x = 0 … sx at
// carrier c(x) = (x − hx − 0.5) × scale + midx and beat coordinate b: from
// position (c − b/2) / bin_hz the lower (lm) and upper (um) left ends, from
// (c + b/2) / bin_hz the lower (lp) and upper (up) right ends. Column edge x + 1
// is the right edge of column x and row edge y + 1 the lower edge of row y, with
// bit-equal values (the offsets are exact half-integers), so each edge serves
// the cells on both sides of it.
struct EdgeBins {
  int *lm, *um, *lp, *up;
};
static int *edge_mem;
static size_t edge_cap;  // ints allocated in edge_mem

static void edge_bins(const FileRec *f, double b, EdgeBins &e) {
  // Locals, since the stores below could otherwise alias the header fields.
  const double hx = d_mag_sx * 0.5, scale = f->scale, midx = f->midx, bin_hz = f->bin_hz;
  const int32_t start = f->bin_start, n = f->n_bin;
  for (int x = 0; x <= an_sx; x++) {
    double c = (x - hx - 0.5) * scale + midx;
    double pm = (c - b / 2) / bin_hz, pp = (c + b / 2) / bin_hz;
    e.lm[x] = lower_bin(pm, start, n);
    e.um[x] = upper_bin(pm, start, n);
    e.lp[x] = lower_bin(pp, start, n);
    e.up[x] = upper_bin(pp, start, n);
  }
}

// Sets the keys and fills the grid, which holds an_sx × an_sy values.
static void fill_grid() {
  FileRec *f = curr;
  an_file = f;
  an_off = f->off;
  an_midx = f->midx;
  an_midy = f->midy;
  an_scale = f->scale;
  if (!analysis) return;
  memset(analysis, 0, size_t(an_sx) * size_t(an_sy) * sizeof(float));
  if (f->n_bin < 1) return;

  // A cell's left range spans scale + bs/2 Hz, and so does its right range.
  double longest = (std::fabs(f->scale) * 1.1) / std::fabs(f->bin_hz) + 3;
  rm_build(f, std::isfinite(longest) ? longest : 0);

  size_t w = size_t(an_sx) + 1;
  if (8 * w > edge_cap) {
    free(edge_mem);
    edge_mem = static_cast<int *>(Alloc(8 * w * sizeof(int)));
    edge_cap = 8 * w;
  }
  EdgeBins top{edge_mem, edge_mem + w, edge_mem + 2 * w, edge_mem + 3 * w};
  EdgeBins bot{edge_mem + 4 * w, edge_mem + 5 * w, edge_mem + 6 * w, edge_mem + 7 * w};
  bool top_ready = false;  // top holds the upper edge of row y

  double hy = d_mag_sy * 0.5;
  double bs = f->scale * 0.2;
  for (int y = 0; y < an_sy; y++) {
    double b0 = (y - hy - 0.5) * bs + f->midy;
    double b1 = (y - hy + 0.5) * bs + f->midy;
    if (b1 < -50 || b0 > 50) {  // beats beyond 50 Hz are not analysed
      top_ready = false;
      continue;
    }
    if (!top_ready) edge_bins(f, b0, top);
    edge_bins(f, b1, bot);
    float *row = analysis + size_t(y) * size_t(an_sx);
    for (int x = 0; x < an_sx; x++) {
      // Left tones from c0 − b1/2 to c1 − b0/2, right ones from c0 + b0/2 to c1 + b1/2.
      float mL = rm_max(0, bot.lm[x], top.um[x + 1]);
      float mR = rm_max(1, top.lp[x], bot.up[x + 1]);
      row[x] = mL < mR ? mL : mR;
    }
    std::swap(top, bot);
    top_ready = true;
  }
}

void do_analysis() {
  FileRec *f = curr;
  if (analysis && an_file == f && an_off == f->off && an_midx == f->midx && an_midy == f->midy &&
      an_scale == f->scale && an_sx == d_mag_sx && an_sy == d_mag_sy)
    return;

  if (an_sx != d_mag_sx || an_sy != d_mag_sy) {
    free(analysis);
    analysis = nullptr;
    an_sx = an_sy = 0;
  }
  // A pane without pixels keeps no grid; there is nothing to analyse.
  if (!analysis && d_mag_sx > 0 && d_mag_sy > 0) {
    analysis = static_cast<float *>(Alloc(size_t(d_mag_sx) * size_t(d_mag_sy) * sizeof(float)));
    an_sx = d_mag_sx;
    an_sy = d_mag_sy;
  }
  fill_grid();
}

// Peak of channel ch over r: the value G and bin H, where every value not less
// than G replaces them, so among equal largest values the highest bin wins.
static void peak(int ch, BinRange r, float &g, int &h) {
  const float *v = dat + ptrdiff_t(ch) * curr->n_bin;
  g = 0;
  h = 0;
  for (int b = r.lo; b <= r.hi; b++)
    if (v[b] >= g) {
      g = v[b];
      h = b;
    }
}

double analyse_point(int x, int y, double w) {
  FileRec *f = curr;
  double t = w * 0.5;
  double hx = d_mag_sx * 0.5, hy = d_mag_sy * 0.5;
  double bs = f->scale * 0.2;
  // With w = 1 these are bit for bit the bounds of grid cell (x, y).
  double c_lo = (x - hx - t) * f->scale + f->midx;
  double c_hi = (x - hx + t) * f->scale + f->midx;
  double b_lo = (y - hy - t) * bs + f->midy;
  double b_hi = (y - hy + t) * bs + f->midy;

  float g = 0, i = 0;
  int h = 0, j = 0;
  if (f->n_bin >= 1) {
    peak(0, bin_range(f, c_lo - b_hi / 2, c_hi - b_lo / 2), g, h);
    peak(1, bin_range(f, c_lo + b_lo / 2, c_hi + b_hi / 2), i, j);
  }
  // Mean of the two peak frequencies, and left minus right.
  apmax_carr = f->bin_hz * (f->bin_start + (double(h) + j) * 0.5);
  apmax_beat = f->bin_hz * (double(h) - j);
  return g < i ? g : i;
}

// Appends formatted text to buf, which holds len bytes of text; whatever does
// not fit into READOUT_MAX bytes with the terminator is cut off.
static void append(char *buf, size_t &len, const char *format, ...) __attribute__((format(printf, 3, 4)));
static void append(char *buf, size_t &len, const char *format, ...) {
  if (len + 1 >= READOUT_MAX) return;
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf + len, READOUT_MAX - len, format, ap);
  va_end(ap);
  if (n < 0) {
    buf[len] = 0;
    return;
  }
  len = len + size_t(n) < READOUT_MAX - 1 ? len + size_t(n) : READOUT_MAX - 1;
}

// Centre of the current window in whole seconds: floor(off × step_secs +
// win_secs / 2), with NaN taken as 0 and values beyond int clamped to its range.
static int window_secs(const FileRec *f) {
  double s = std::floor(f->off * f->step_secs + f->win_secs * 0.5);
  if (std::isnan(s)) return 0;
  if (s >= 2147483647.0) return 2147483647;
  if (s <= -2147483648.0) return -2147483647 - 1;
  return int(s);
}

void show_mag_status(int x, int y) {
  FileRec *f = curr;
  // Load the current window record first, as the mag pane's repaint would,
  // so that the read-out describes the window shown and stays inside dat.
  if (dat_file != f || dat_off != f->off) reload_dat();

  double a1 = analyse_point(x, y, 1);
  double c1 = apmax_carr, b1 = apmax_beat;
  double a8 = analyse_point(x, y, 8);
  double c8 = apmax_carr, b8 = apmax_beat;
  int secs = window_secs(f);

  char buf[READOUT_MAX];
  size_t len = 0;
  buf[0] = 0;
  append(buf, len, "\x8c" "CURSOR:\x80");
  append(buf, len, " time \x8c%d:%02d\x80", secs / 60, secs % 60);
  append(buf, len, " nearby peak \x8c%.2f%+.2f/%.2f\x80", c8, b8, a8 * 100);
  append(buf, len, " point \x8c%.2f%+.2f/%.2f\x80", c1, b1, a1 * 100);
  append(buf, len, " file \x8a%s\x80", f->name);
  status("%s", buf);
}
