// The viewer's two bitmap fonts, as row strings of 8 glyphs each.
#pragma once

// 8x16 cells: 192 row strings of 64 characters, '0' is ink.
extern const char *const font8x16[192];
// 6x8 cells: 96 row strings of 48 characters, '0' is ink.
extern const char *const font6x8[96];
