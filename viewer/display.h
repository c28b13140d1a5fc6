// Screen layout of the viewer's panes and the status line.
#pragma once

extern int disp_font;  // cell height of the text font; 16 selects the 8x16 font

// Pane rectangles: left edge, top edge, width, height.
extern int d_tim_xx, d_tim_yy, d_tim_sx, d_tim_sy;  // time box
extern int d_hsc_xx, d_hsc_yy, d_hsc_sx, d_hsc_sy;  // horizontal scale
extern int d_vsc_xx, d_vsc_yy, d_vsc_sx, d_vsc_sy;  // vertical scale
extern int d_mag_xx, d_mag_yy, d_mag_sx, d_mag_sy;  // mag pane

// Stored status text: 0x80, message, 0x80, 0x0a; null before the first message.
extern char *status_str;

// Sets the pane rectangles from the screen size and disp_font.
void arrange_display();

// Formats, stores and paints a status message; a leading '+' makes it
// permanent, and an empty format leaves a permanent message in place.
void status(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Repaints the stored status text.
void draw_status();
