// Screen layout of the viewer's panes and the status line.
#include "display.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "graphics.h"

int disp_font = 16;
int d_tim_xx, d_tim_yy, d_tim_sx, d_tim_sy;
int d_hsc_xx, d_hsc_yy, d_hsc_sx, d_hsc_sy;
int d_vsc_xx, d_vsc_yy, d_vsc_sx, d_vsc_sy;
int d_mag_xx, d_mag_yy, d_mag_sx, d_mag_sy;
char *status_str;

// Longest formatted message kept on the status line, in bytes.
static const int STATUS_MAX = 4096;

static int c_perm;

void arrange_display() {
  int f = disp_font;
  int w = 6 * (f == 16 ? 8 : 6);  // six cells of the selected font
  d_tim_xx = 0, d_tim_yy = 0, d_tim_sx = w, d_tim_sy = f;
  d_hsc_xx = w, d_hsc_yy = 0, d_hsc_sx = disp_sx - w, d_hsc_sy = f;
  d_vsc_xx = 0, d_vsc_yy = f, d_vsc_sx = w, d_vsc_sy = disp_sy - 2 * f;
  d_mag_xx = w, d_mag_yy = f, d_mag_sx = disp_sx - w, d_mag_sy = disp_sy - 2 * f;
}

void status(const char *format, ...) {
  bool permanent = false;
  if (format[0] == '+') {
    format++;
    permanent = true;
  }
  if (!format[0] && c_perm && !permanent) return;
  c_perm = permanent;

  // 0x80, up to STATUS_MAX bytes of message, 0x80, 0x0a, NUL.
  char text[STATUS_MAX + 4];
  text[0] = '\x80';
  va_list ap;
  va_start(ap, format);
  int len = vsnprintf(text + 1, STATUS_MAX + 1, format, ap);
  va_end(ap);
  if (len < 0) len = 0;
  if (len > STATUS_MAX) len = STATUS_MAX;
  memcpy(text + 1 + len, "\x80\n", 3);

  free(status_str);
  status_str = StrDup(text);
  draw_status();
}

void draw_status() {
  drawtext(disp_font, 0, disp_sy - disp_font, status_str);
  update(0, disp_sy - disp_font, disp_sx, disp_font);
}
