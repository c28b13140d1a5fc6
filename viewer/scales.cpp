// Painters of the vertical scale, the horizontal scale and the time box.
#include "scales.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display.h"
#include "graphics.h"
#include "quarn-view.h"

// ln 10: the decade of q is floor(ln q / LN10) and ten to the power e is exp(e × LN10).
static const double LN10 = 2.302585092994046;

// Bound of a label, colour byte and NUL included. The widest label the three
// formats can give ("%.4f" of -1.8e308) needs 317 bytes, so nothing is ever cut.
static const int LABEL_MAX = 512;

// Cell width of the font that disp_font selects.
static int cell_width() { return disp_font == 16 ? 8 : 6; }

// Tick rule for the visible range lo..hi: a 1-2-5 step from the decade e of a
// fifth of the range, and the first tick, the smallest multiple of the step
// above lo − 0.001 × step. False when the range gives no ticks.
static bool tick_rule(double lo, double hi, double *step, int *e, double *first) {
  double range = hi - lo;
  double q = range / 5;
  if (!(range > 0 && std::isfinite(range) && q > 0)) return false;
  *e = (int)floor(log(q) / LN10);
  double u = exp(*e * LN10);
  *step = q >= 5 * u ? 5 * u : q >= 2 * u ? 2 * u : u;
  if (!(*step > 0)) return false;
  *first = floor((lo + 0.999 * *step) / *step) * *step;
  return true;
}

// Label text of a tick value; the number of decimals follows the decade e. The
// ticks are a running sum of a step that binary does not hold exactly, so the
// zero tick can miss 0 by a rounding error: a value within a millionth of the
// step of zero is shown as zero, not as "-0" or a tiny number.
static void format_label(char *label, double value, double step, int e) {
  if (fabs(value) < step * 1e-6) value = 0.0;
  if (e < -4)
    snprintf(label, LABEL_MAX, "\x9a%g", value);
  else if (e < 0)
    snprintf(label, LABEL_MAX, "\x9a%.*f", -e, value);
  else
    snprintf(label, LABEL_MAX, "\x9a%.0f", value);
}

// Pixel offset of tick value v in a pane of `size` pixels spanning lo..lo + range,
// truncated toward zero and held inside the pane: a first tick up to a thousandth
// of a step below lo, on a pane of thousands of pixels, or a value within rounding
// of the range's end would otherwise land just outside.
static int tick_pos(double v, double lo, double range, int size) {
  int p = (int)((v - lo) / range * size);
  return p < 0 ? 0 : p >= size ? size - 1 : p;
}

// The next tick value, a running sum; false when the step no longer increases v.
static bool next_tick(double *v, double step) {
  double next = *v + step;
  if (!(next > *v)) return false;
  *v = next;
  return true;
}

void draw_vsc() {
  if (d_vsc_sx <= 0 || d_vsc_sy <= 0) return;  // a window too small for the pane
  clear_rect(d_vsc_xx, d_vsc_yy, d_vsc_sx, d_vsc_sy, colour[4]);
  double half = d_vsc_sy * (0.2 * curr->scale) * 0.5;
  double lo = curr->midy - half, hi = curr->midy + half;
  double step, v;
  int e;
  if (tick_rule(lo, hi, &step, &e, &v)) {
    int cw = cell_width();
    while (v < hi) {
      int ty = d_vsc_yy + tick_pos(v, lo, hi - lo, d_vsc_sy);
      hline(d_vsc_xx + d_vsc_sx - cw, ty, cw, colour[9]);
      // The beat shown is left minus right, the negated coordinate; 0.0 − v
      // negates without turning an exact zero tick into -0.0.
      char label[LABEL_MAX];
      format_label(label, 0.0 - v, step, e);
      // More than five visible characters do not fit: six '?' stand in.
      if (strlen(label) > 6) strcpy(label, "\x9a??????");
      int n = (int)strlen(label);
      // Right-aligned: n − 1 visible cells ending at the pane's right edge.
      if (ty - disp_font > d_vsc_yy)
        drawtext(disp_font, d_vsc_xx + d_vsc_sx - (n - 1) * cw, ty - disp_font, label);
      if (!next_tick(&v, step)) break;
    }
  }
  update(d_vsc_xx, d_vsc_yy, d_vsc_sx, d_vsc_sy);
}

void draw_hsc() {
  if (d_hsc_sx <= 0 || d_hsc_sy <= 0) return;  // a window too small for the pane
  clear_rect(d_hsc_xx, d_hsc_yy, d_hsc_sx, d_hsc_sy, colour[3]);
  double half = d_hsc_sx * curr->scale * 0.5;
  double lo = curr->midx - half, hi = curr->midx + half;
  double step, v;
  int e;
  if (tick_rule(lo, hi, &step, &e, &v)) {
    while (v < hi) {
      int tx = d_hsc_xx + tick_pos(v, lo, hi - lo, d_hsc_sx);
      vline(tx, d_hsc_yy + d_hsc_sy / 2, d_hsc_sy / 2, colour[9]);
      char label[LABEL_MAX];
      format_label(label, v, step, e);
      drawtext(disp_font, tx + 3, d_hsc_yy, label);
      if (!next_tick(&v, step)) break;
    }
  }
  update(d_hsc_xx, d_hsc_yy, d_hsc_sx, d_hsc_sy);
}

void draw_tim() {
  // Centre time of window record off, in seconds.
  double t = curr->off * curr->step_secs + 0.5 * curr->win_secs;
  double s = floor(t);
  char text[32];
  if (s >= INT_MIN && s <= INT_MAX)
    snprintf(text, sizeof text, "\x92%2d:%02d ", (int)s / 60, (int)s % 60);
  else
    strcpy(text, "\x92??:?? ");  // a damaged header: no whole number of seconds to show
  // Cut after the colour byte and six characters: from 100 minutes on the
  // trailing blank goes, from 1000 minutes the last digit of the seconds too.
  text[7] = 0;
  clear_rect(d_tim_xx, d_tim_yy, d_tim_sx, d_tim_sy, colour[0]);
  drawtext(disp_font, d_tim_xx, d_tim_yy, text);
  update(d_tim_xx, d_tim_yy, d_tim_sx, d_tim_sy);
}
