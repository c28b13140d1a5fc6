// Rendering layer: video mode, pixel format, colour tables, lines, text and colour plots.
#pragma once
#include <cstdint>

#include <SDL.h>

// Screen globals, set by graphics_init().
extern SDL_Surface *disp;
extern int disp_sx, disp_sy;  // screen size in pixels, as requested
extern int disp_my;           // pixels per screen row
extern uint16_t *disp_pix16;  // pixel memory of a 2-byte screen, else null
extern uint32_t *disp_pix32;  // pixel memory of a 4-byte screen, else null
extern int disp_rl, disp_gl, disp_bl;  // bits dropped from 8-bit red, green, blue
extern int disp_rs, disp_gs, disp_bs;  // left shifts placing red, green, blue
extern uint32_t disp_am;               // alpha mask ORed into every pixel

// Colour definitions: 0xRRGGBB or -1 for transparent.
extern const int32_t colour_data[28];
// Hues: red on, green on, blue on, luminance.
extern const int32_t pure_hue_src[6][4];

// Derived tables.
extern uint32_t *colour;           // 28 pixel values, -1 kept for transparent
extern uint32_t cint_table[1024];  // colour-intensity ramp
extern uint8_t pure_hue_mem[6 * 2 * 256];  // per hue: off ramp, then on ramp
extern uint8_t *pure_hue_data[7][3];       // per hue row: red, green, blue ramp; row 6 = row 0

// Video mode and tables.
void graphics_init(int sx, int sy, int bpp);
uint32_t map_rgb(int32_t rgb);
void init_pure_hues();
void init_cint_table();
void clear_rect(int x, int y, int w, int h, uint32_t pixel);
void update(int x, int y, int w, int h);
void mouse_pointer(int on);

// Lines and text; clipped to the screen.
void vline(int x, int y, int len, uint32_t pixel);
void hline(int x, int y, int len, uint32_t pixel);
void drawtext(int fh, int x, int y, const char *txt);

// Colour-intensity plots; the caller keeps every pixel on the screen.
void plot_cint(int x, int y, double v);
void plot_cint_bar(int x, int y, int dx, int wid, double v);
void plot_cint_abar(int x, int y, int dx, int dy, int wid, double v);
void plot_hue(int x, int y, int len, double lum, double hue);
void plot_gray(int x, int y, int len, double v);
