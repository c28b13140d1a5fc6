// Painter of the mag pane, the carrier-by-beat picture, in five styles.
#include "magpane.h"

#include <cstddef>

#include "analysis.h"
#include "display.h"
#include "graphics.h"
#include "quarn-view.h"
#include "records.h"

int d_mode = -1;

// One row of cells, in the column order and with the bar ends of the style:
// bars running left end at the pane's first column, bars running up at its
// first row, bars running right just past its last column.
static void paint_row(int y, int wid) {
  const float *row = analysis + (size_t)y * an_sx;
  double bright = curr->bright;
  int sx = d_mag_sx, X = d_mag_xx, Y = d_mag_yy + y;
  switch (d_mode) {
    case -2:
      for (int x = 0; x < sx; x++) plot_cint_bar(X + x, Y, -x, wid, bright * row[x]);
      break;
    case -1:
      for (int x = 0; x < sx; x++) plot_cint_abar(X + x, Y, -x, -y, wid, bright * row[x]);
      break;
    case 0:
      for (int x = sx - 1; x >= 0; x--) plot_cint(X + x, Y, bright * row[x]);
      break;
    case 1:
      for (int x = sx - 1; x >= 0; x--) plot_cint_abar(X + x, Y, sx - x, -y, wid, bright * row[x]);
      break;
    case 2:
      for (int x = sx - 1; x >= 0; x--) plot_cint_bar(X + x, Y, sx - x, wid, bright * row[x]);
      break;
  }
}

void draw_mag() {
  // A pane without pixels has nothing to show and no rectangle to push.
  if (d_mag_sx <= 0 || d_mag_sy <= 0) return;
  // Bar pixels per unit of value: a tenth of the pane's width, and at least
  // one, which the bar plotters need, on a pane narrower than 10 pixels.
  int wid = d_mag_sx / 10;
  if (wid < 1) wid = 1;
  if (dat_file != curr || dat_off != curr->off) reload_dat();
  do_analysis();
  for (int y = 0; y < d_mag_sy; y++) paint_row(y, wid);
  update(d_mag_xx, d_mag_yy, d_mag_sx, d_mag_sy);
}
