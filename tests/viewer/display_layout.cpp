// Pane rectangles of the screen layout for several screen sizes and both fonts.
#include <gtest/gtest.h>

#include "display.h"
#include "graphics.h"

namespace {

// Origin and size in pixels, compared as a unit; w and h may be negative.
struct Rect {
  int x, y, w, h;
  bool operator==(const Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Googletest finds this by argument-dependent lookup, so it must stay in Rect's namespace for
// failures to print readable values.
std::ostream &operator<<(std::ostream &os, const Rect &r) {
  return os << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

struct Case {
  int sx, sy, font;
  Rect tim, hsc, vsc, mag;
};

TEST(DisplayLayout, PanesFollowTheScreenSizeAndFont) {
  // At 800x600 with font 16, the 48 x 16 time box leaves 800 - 48 = 752 columns and 600 - 2 * 16 =
  // 568 rows, because one text row stays free at the bottom.
  const Case cases[] = {
      {800, 600, 16, {0, 0, 48, 16}, {48, 0, 752, 16}, {0, 16, 48, 568}, {48, 16, 752, 568}},
      {641, 479, 16, {0, 0, 48, 16}, {48, 0, 593, 16}, {0, 16, 48, 447}, {48, 16, 593, 447}},
      {800, 600, 8, {0, 0, 36, 8}, {36, 0, 764, 8}, {0, 8, 36, 584}, {36, 8, 764, 584}},
      {800, 600, 12, {0, 0, 36, 12}, {36, 0, 764, 12}, {0, 12, 36, 576}, {36, 12, 764, 576}},
      // Screens too small for the panes leave empty or negative ones.
      {40, 30, 16, {0, 0, 48, 16}, {48, 0, -8, 16}, {0, 16, 48, -2}, {48, 16, -8, -2}},
      {48, 32, 16, {0, 0, 48, 16}, {48, 0, 0, 16}, {0, 16, 48, 0}, {48, 16, 0, 0}},
      {1, 1, 16, {0, 0, 48, 16}, {48, 0, -47, 16}, {0, 16, 48, -31}, {48, 16, -47, -31}},
  };
  for (const Case &c : cases) {
    // The layout is computed from these globals, so they are set before the call.
    disp_sx = c.sx, disp_sy = c.sy, disp_font = c.font;
    arrange_display();
    SCOPED_TRACE(testing::Message() << c.sx << "x" << c.sy << " font " << c.font);
    // The outer parentheses stop the macro from splitting the braced list at its commas.
    EXPECT_EQ((Rect{d_tim_xx, d_tim_yy, d_tim_sx, d_tim_sy}), c.tim);
    EXPECT_EQ((Rect{d_hsc_xx, d_hsc_yy, d_hsc_sx, d_hsc_sy}), c.hsc);
    EXPECT_EQ((Rect{d_vsc_xx, d_vsc_yy, d_vsc_sx, d_vsc_sy}), c.vsc);
    EXPECT_EQ((Rect{d_mag_xx, d_mag_yy, d_mag_sx, d_mag_sy}), c.mag);
  }
}

}  // namespace
