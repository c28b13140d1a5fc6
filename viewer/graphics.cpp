// Rendering layer: video mode, pixel format, colour tables, lines, text and colour plots.
#include "graphics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "alloc.h"
#include "fonts.h"
#include "messages.h"

SDL_Surface *disp;
int disp_sx, disp_sy;
int disp_my;
uint16_t *disp_pix16;
uint32_t *disp_pix32;
int disp_rl, disp_gl, disp_bl;
int disp_rs, disp_gs, disp_bs;
uint32_t disp_am;

const int32_t colour_data[28] = {
    0x000000, 0xffffff, 0x770077, 0x990000, 0x005500, 0x003399, 0x80a080,
    0xc0ffc0, 0xff0000, 0xffffff, 0xcc0000, 0xffffff, 0x0000ff, 0xffffff,
    0x000000, 0xcccccc, 0x405040, 0x008800, 0x0000ff, 0xffff00, -1,
    0xffffff, -1,       0x000000, 0x008800, 0xffffff, -1,       0xcccccc,
};

// Control points of the colour-intensity ramp: index, red, green, blue.
static const int32_t cint_src[8][4] = {
    {0, 0, 0, 0},       {81, 0, 0, 192},     {204, 192, 0, 192}, {266, 224, 0, 0},
    {460, 224, 192, 0}, {604, 0, 255, 0},    {819, 0, 255, 255}, {1024, 255, 255, 255},
};

const int32_t pure_hue_src[6][4] = {
    {1, 0, 0, 76},  {1, 1, 0, 226}, {0, 1, 0, 150},
    {0, 1, 1, 178}, {0, 0, 1, 28},  {1, 0, 1, 104},
};

uint32_t *colour;
uint32_t cint_table[1024];
uint8_t pure_hue_mem[6 * 2 * 256];
uint8_t *pure_hue_data[7][3];

// Transparent background of a text cell, and the marker kept in `colour`.
static const uint32_t TRANSPARENT = 0xffffffffu;

// A double truncated toward zero into the 32-bit range: values beyond either
// end give that end, and NaN gives the smallest value.
static int32_t sat_int(double d) {
  if (!(d > -2147483649.0)) return INT32_MIN;  // also catches NaN
  if (d >= 2147483648.0) return INT32_MAX;
  return static_cast<int32_t>(d);
}

static int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Pixel value of the 8-bit levels r, g, b in the current format.
static uint32_t pack_rgb(uint32_t r, uint32_t g, uint32_t b) {
  return disp_am | (r >> disp_rl) << disp_rs | (g >> disp_gl) << disp_gs |
         (b >> disp_bl) << disp_bs;
}

uint32_t map_rgb(int32_t rgb) {
  uint32_t u = static_cast<uint32_t>(rgb);
  return pack_rgb(u >> 16 & 0xff, u >> 8 & 0xff, u & 0xff);
}

// Opens the video mode and checks that its memory can be written directly.
// SDL 1.2 keeps a surface's pitch in 16 bits and its rectangles' coordinates
// in 16-bit signed values: the longest row in bytes and the longest side.
static const int MAX_ROW_BYTES = 65535;
static const int MAX_SCREEN_SIDE = 32767;

static void open_mode(int sx, int sy, int bpp) {
  int depth = bpp;
  Uint32 flags = SDL_FULLSCREEN;
  if (bpp == 0) {
    depth = SDL_GetVideoInfo()->vfmt->BitsPerPixel > 16 ? 32 : 16;
    flags = SDL_RESIZABLE;
  }
  disp_sx = sx;
  disp_sy = sy;
  // SDL fails in its own code on screens it cannot describe: refuse them as
  // a mode it could not set. Any other size is SDL's to accept or refuse.
  long row_bytes = long(sx) * ((long(depth) + 7) / 8);  // whole bytes a pixel
  if (row_bytes > MAX_ROW_BYTES || sx > MAX_SCREEN_SIDE || sy > MAX_SCREEN_SIDE) {
    SDL_SetError("Screen size %dx%d at %d bits per pixel is beyond rows of %d bytes and sides of %d pixels",
                 sx, sy, depth, MAX_ROW_BYTES, MAX_SCREEN_SIDE);
    errorSDL("Couldn't set video mode");
  }
  disp = SDL_SetVideoMode(sx, sy, depth, flags);
  if (!disp) errorSDL("Couldn't set video mode");
  if (SDL_MUSTLOCK(disp))
    error("OOPS: According to the docs this shouldn't happen -- "
          "I'm supposed to lock this SDL_SWSURFACE display");
  int pitch = disp->pitch;
  switch (disp->format->BytesPerPixel) {
  case 2:
    disp_pix16 = static_cast<uint16_t *>(disp->pixels);
    disp_pix32 = nullptr;
    if (pitch % 2) error("Display pitch isn't a multiple of 2: %d", pitch);
    disp_my = pitch / 2;
    break;
  case 4:
    disp_pix32 = static_cast<uint32_t *>(disp->pixels);
    disp_pix16 = nullptr;
    if (pitch % 4) error("Display pitch isn't a multiple of 4: %d", pitch);
    disp_my = pitch / 4;
    break;
  default:
    error("Unexpected error -- SDL didn't give me the number of bpp I asked for");
  }
}

// Takes the pixel format, with green quantised no finer than red.
static void read_format() {
  const SDL_PixelFormat *f = disp->format;
  disp_rl = f->Rloss, disp_gl = f->Gloss, disp_bl = f->Bloss;
  disp_rs = f->Rshift, disp_gs = f->Gshift, disp_bs = f->Bshift;
  disp_am = f->Amask;
  if (f->Gloss < f->Rloss) {
    // Drop as many green bits as red ones and keep the field's top bits:
    // the lowest Rloss - Gloss bits of the green field stay 0.
    disp_gl = f->Rloss;
    disp_gs = f->Gshift + (f->Rloss - f->Gloss);
  }
}

// A new colour table for the current format; -1 stays transparent.
static void init_colours() {
  uint32_t *table = static_cast<uint32_t *>(Alloc(28 * sizeof(uint32_t)));
  for (int k = 0; k < 28; k++)
    table[k] = colour_data[k] == -1 ? TRANSPARENT : map_rgb(colour_data[k]);
  free(colour);
  colour = table;
}

void graphics_init(int sx, int sy, int bpp) {
  open_mode(sx, sy, bpp);
  read_format();
  init_colours();
  init_pure_hues();
  init_cint_table();
  clear_rect(0, 0, sx, sy, colour[0]);
  update(0, 0, sx, sy);
}

void init_pure_hues() {
  for (int h = 0; h < 6; h++) {
    int L = pure_hue_src[h][3];
    uint8_t *off = pure_hue_mem + h * 512;
    uint8_t *on = off + 256;
    // Below L the on ramp climbs from black to the full hue; from L the off
    // ramp climbs from 0 to 255, taking the hue on to white.
    for (int i = 0; i < 256; i++) {
      off[i] = i < L ? 0 : 255 * (i - L) / (255 - L);
      on[i] = i < L ? 255 * i / L : 255;
    }
    for (int ch = 0; ch < 3; ch++) pure_hue_data[h][ch] = pure_hue_src[h][ch] ? on : off;
  }
  for (int ch = 0; ch < 3; ch++) pure_hue_data[6][ch] = pure_hue_data[0][ch];
}

void init_cint_table() {
  int s = 0;
  for (int i = 0; i < 1024; i++) {
    while (i >= cint_src[s + 1][0]) s++;
    const int32_t *p0 = cint_src[s], *p1 = cint_src[s + 1];
    int a = i - p0[0], b = p1[0] - i, n = p1[0] - p0[0];
    // Linear blend of the two control points, truncated.
    uint32_t lv[3];
    for (int ch = 0; ch < 3; ch++) lv[ch] = (p0[ch + 1] * b + p1[ch + 1] * a) / n;
    cint_table[i] = pack_rgb(lv[0], lv[1], lv[2]);
  }
}

// Sets h rows of w pixels from (x, y); rows lie disp_my pixels apart.
template <class P>
static void fill_rows(P *pix, int x, int y, int w, int h, uint32_t pixel) {
  P v = static_cast<P>(pixel);
  for (int r = 0; r < h; r++) {
    P *row = pix + static_cast<ptrdiff_t>(y + r) * disp_my + x;
    for (int c = 0; c < w; c++) row[c] = v;
  }
}

// Cuts the rectangle to the part that lies on the screen, in 64 bits so that
// no sum of the arguments can overflow; false when nothing is left.
static bool clip_to_screen(int &x, int &y, int &w, int &h) {
  int64_t cx = x, cy = y, cw = w, ch = h;
  if (cx < 0) cw += cx, cx = 0;
  if (cy < 0) ch += cy, cy = 0;
  if (cx + cw > disp_sx) cw = disp_sx - cx;
  if (cy + ch > disp_sy) ch = disp_sy - cy;
  if (cw <= 0 || ch <= 0) return false;
  x = static_cast<int>(cx), y = static_cast<int>(cy);
  w = static_cast<int>(cw), h = static_cast<int>(ch);
  return true;
}

void clear_rect(int x, int y, int w, int h, uint32_t pixel) {
  if (!clip_to_screen(x, y, w, h)) return;
  if (disp_pix32)
    fill_rows(disp_pix32, x, y, w, h, pixel);
  else if (disp_pix16)
    fill_rows(disp_pix16, x, y, w, h, pixel);
}

// Pushes the part of the rectangle that lies on the screen: SDL hands a
// rectangle that starts above or left of the screen on to the display as it
// is, and the X server refuses it with an error that ends the program. An
// empty part pushes nothing (SDL would take a zero size for the whole screen).
void update(int x, int y, int w, int h) {
  if (clip_to_screen(x, y, w, h)) SDL_UpdateRect(disp, x, y, w, h);
}

void mouse_pointer(int on) { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }

// Stores len pixels from element off onward, stride elements apart.
template <class P>
static void run(P *pix, ptrdiff_t off, ptrdiff_t stride, int len, uint32_t pixel) {
  P v = static_cast<P>(pixel);
  for (int i = 0; i < len; i++, off += stride) pix[off] = v;
}

// Stores len pixels from (x, y) onward, stride elements apart, on either depth.
static void store_run(int x, int y, ptrdiff_t stride, int len, uint32_t pixel) {
  ptrdiff_t off = static_cast<ptrdiff_t>(y) * disp_my + x;
  if (disp_pix32)
    run(disp_pix32, off, stride, len, pixel);
  else if (disp_pix16)
    run(disp_pix16, off, stride, len, pixel);
}

void vline(int x, int y, int len, uint32_t pixel) {
  if (x < 0 || x >= disp_sx) return;
  int64_t cy = y, cl = len;
  if (cy < 0) cl += cy, cy = 0;
  if (cy + cl > disp_sy) cl = disp_sy - cy;
  if (cl <= 0) return;
  store_run(x, static_cast<int>(cy), disp_my, static_cast<int>(cl), pixel);
}

void hline(int x, int y, int len, uint32_t pixel) {
  if (y < 0 || y >= disp_sy) return;
  int64_t cx = x, cl = len;
  if (cx < 0) cl += cx, cx = 0;
  if (cx + cl > disp_sx) cl = disp_sx - cx;
  if (cl <= 0) return;
  store_run(static_cast<int>(cx), y, 1, static_cast<int>(cl), pixel);
}

// One W x H cell at element off: row r of the glyph is the W characters
// from position col of rows[r]; '0' is ink in the foreground, the rest is
// background, left as it is when the background is transparent.
template <class P>
static void draw_cell(P *pix, ptrdiff_t off, const char *const *rows, int col, int W, int H,
                      uint32_t fg, uint32_t bg) {
  P f = static_cast<P>(fg), b = static_cast<P>(bg);
  for (int r = 0; r < H; r++, off += disp_my) {
    const char *g = rows[r] + col;
    if (bg == TRANSPARENT) {
      for (int c = 0; c < W; c++)
        if (g[c] == '0') pix[off + c] = f;
    } else {
      for (int c = 0; c < W; c++) pix[off + c] = g[c] == '0' ? f : b;
    }
  }
}

// Draws up to n cells of text t from element off, taking colour codes on the way.
template <class P>
static void draw_cells(P *pix, ptrdiff_t off, int n, const unsigned char *t,
                       const char *const *font, int W, int H) {
  uint32_t bg = TRANSPARENT, fg = colour[1];
  while (n > 0 && *t) {
    unsigned code = *t;
    if (code >= 0x80) {
      // 0x80 + k: background colour[k], foreground colour[k + 1]; codes whose
      // pair lies past the table's end leave the colours as they are.
      unsigned k = code - 0x80;
      if (k + 1 < 28) bg = colour[k], fg = colour[k + 1];
      t++;
      continue;
    }
    if (code < 0x20)
      code = 0x20;  // a blank cell; the byte stays and fills the next cell too
    else
      t++;
    // Glyph: group (code - 32) / 8 of H row strings, slot (code - 32) % 8 of W characters.
    unsigned g = (code - 32) / 8, s = (code - 32) % 8;
    draw_cell(pix, off, font + g * H, s * W, W, H, fg, bg);
    off += W;
    n--;
  }
}

void drawtext(int fh, int x, int y, const char *txt) {
  int W = fh == 16 ? 8 : 6, H = fh == 16 ? 16 : 8;
  const char *const *font = fh == 16 ? font8x16 : font6x8;
  // Only whole cells inside the screen are drawn.
  if (x < 0 || y < 0 || y > disp_sy - H) return;
  int n = (disp_sx - x) / W;
  if (n <= 0) return;
  ptrdiff_t off = static_cast<ptrdiff_t>(y) * disp_my + x;
  const unsigned char *t = reinterpret_cast<const unsigned char *>(txt);
  if (disp_pix32)
    draw_cells(disp_pix32, off, n, t, font, W, H);
  else if (disp_pix16)
    draw_cells(disp_pix16, off, n, t, font, W, H);
}

// Pixel value of ramp index i: black below the ramp, white above it.
static inline uint32_t cint_pixel(int64_t i) {
  return i < 0 ? colour[0] : i > 1023 ? colour[1] : cint_table[i];
}

void plot_cint(int x, int y, double v) {
  uint32_t p = cint_pixel(sat_int(v * 1024));  // ramp index: 1024 steps to 1.0
  ptrdiff_t off = static_cast<ptrdiff_t>(y) * disp_my + x;
  if (disp_pix32)
    disp_pix32[off] = p;
  else if (disp_pix16)
    disp_pix16[off] = static_cast<uint16_t>(p);
}

// Up to n bar pixels from element off, dcol elements apart, moving drow
// elements more after every second pixel. Counts are in units of 2^-18 of
// a value, 256 units to a ramp index; every pixel shows the middle of its
// step, except the last one that the value reaches, which shows the value.
template <class P>
static void bar_pixels(P *pix, ptrdiff_t off, ptrdiff_t dcol, ptrdiff_t drow, int64_t n,
                       int64_t step, int64_t val) {
  int64_t half = step / 2;
  for (int64_t i = 0, acc = 0; i < n && acc <= val; i++, acc += step) {
    int64_t units = acc + step > val ? val : acc + half;
    pix[off] = static_cast<P>(cint_pixel(units >> 8));
    off += dcol;
    if (i & 1) off += drow;
  }
}

static void cint_bar(int x, int y, int64_t n, ptrdiff_t dcol, ptrdiff_t drow, int wid, double v) {
  int64_t step = 262144 / wid;     // units per pixel: about wid pixels to 1.0
  int64_t val = sat_int(v * 262144);
  ptrdiff_t off = static_cast<ptrdiff_t>(y) * disp_my + x;
  if (disp_pix32)
    bar_pixels(disp_pix32, off, dcol, drow, n, step, val);
  else if (disp_pix16)
    bar_pixels(disp_pix16, off, dcol, drow, n, step, val);
}

void plot_cint_bar(int x, int y, int dx, int wid, double v) {
  int64_t n = std::abs(static_cast<int64_t>(dx));  // stops short of column x + dx
  cint_bar(x, y, n, dx < 0 ? -1 : 1, 0, wid, v);
}

void plot_cint_abar(int x, int y, int dx, int dy, int wid, double v) {
  // One row for every two columns, short of both column x + dx and row y + dy.
  int64_t n = std::min(std::abs(static_cast<int64_t>(dx)), 2 * std::abs(static_cast<int64_t>(dy)));
  ptrdiff_t drow = dy < 0 ? -static_cast<ptrdiff_t>(disp_my) : disp_my;
  cint_bar(x, y, n, dx < 0 ? -1 : 1, drow, wid, v);
}

void plot_hue(int x, int y, int len, double lum, double hue) {
  int b = clamp(sat_int(lum * 255), 0, 255);
  double t = hue * 6;
  // t as w + f / 256: w its integer part, f its fraction in 256ths, floored;
  // a negative hue borrows one from w, so that f runs from 0 to 256.
  int64_t w = sat_int(t);
  int64_t f = sat_int(std::floor((t - std::trunc(t)) * 256));
  if (hue < 0) f += 256, w -= 1;
  // Only a hue that is not finite leaves that range; it then gets no blend.
  f = f < 0 || f > 256 ? 0 : f;
  int h = static_cast<int>(w % 6);
  if (h < 0) h += 6;
  uint32_t lv[3];
  for (int ch = 0; ch < 3; ch++) {
    int64_t lo = pure_hue_data[h][ch][b], hi = pure_hue_data[h + 1][ch][b];
    lv[ch] = static_cast<uint32_t>(lo + ((hi - lo) * f >> 8));  // blend of rows h and h + 1, floored
  }
  store_run(x, y, disp_my, len, pack_rgb(lv[0], lv[1], lv[2]));
}

void plot_gray(int x, int y, int len, double v) {
  uint32_t g = static_cast<uint32_t>(clamp(sat_int(v * 255), 0, 255));  // below 0: black
  store_run(x, y, disp_my, len, pack_rgb(g, g, g));
}
