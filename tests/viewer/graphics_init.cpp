// Tests of the video mode, the pixel format globals, the colour tables and clear_rect.
#include <algorithm>
#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include "graphics.h"
#include "graphics_screen.h"

namespace {

struct Screen {
  Screen(int w, int h, int bpp) { open_screen(w, h, bpp); }
  ~Screen() { SDL_Quit(); }
};

TEST(GraphicsInit, SixteenBitScreen) {
  Screen s(64, 48, 16);
  EXPECT_EQ(disp_sx, 64);
  EXPECT_EQ(disp_sy, 48);
  ASSERT_NE(disp_pix16, nullptr);
  EXPECT_EQ(disp_pix32, nullptr);
  EXPECT_EQ(static_cast<void *>(disp_pix16), disp->pixels);
  EXPECT_EQ(disp_my, disp->pitch / 2);
  EXPECT_NE(disp->flags & SDL_FULLSCREEN, 0u);
  // 5-6-5 with green quantised like red.
  EXPECT_EQ(disp_rl, 3);
  EXPECT_EQ(disp_gl, 3);
  EXPECT_EQ(disp_bl, 3);
  EXPECT_EQ(disp_rs, 11);
  EXPECT_EQ(disp_gs, 6);
  EXPECT_EQ(disp_bs, 0);
  EXPECT_EQ(disp_am, 0u);
}

TEST(GraphicsInit, ThirtyTwoBitScreen) {
  Screen s(64, 48, 32);
  ASSERT_NE(disp_pix32, nullptr);
  EXPECT_EQ(disp_pix16, nullptr);
  EXPECT_EQ(static_cast<void *>(disp_pix32), disp->pixels);
  EXPECT_EQ(disp_my, disp->pitch / 4);
  EXPECT_EQ(disp_rl, 0);
  EXPECT_EQ(disp_gl, 0);
  EXPECT_EQ(disp_bl, 0);
  EXPECT_EQ(disp_rs, 16);
  EXPECT_EQ(disp_gs, 8);
  EXPECT_EQ(disp_bs, 0);
}

TEST(GraphicsInit, MapsOnA565Screen) {
  Screen s(64, 48, 16);
  const struct {
    int32_t rgb;
    uint32_t pixel;
  } cases[] = {
      {0xffffff, 0xFFDF}, {0x00ff00, 0x07C0}, {0xffff00, 0xFFC0}, {0xff0000, 0xF800},
      {0x0000ff, 0x001F}, {0x000000, 0x0000}, {0x0c0c0c, 0x0841},
      {0x000400, 0x0000},  // green below red's resolution is dropped
      {0x7f00ff00, 0x07C0},  // bits above bit 23 play no part
  };
  for (auto &c : cases) EXPECT_EQ(map_rgb(c.rgb), c.pixel) << std::hex << c.rgb;
}

TEST(GraphicsInit, MapsAnyFormatByItsGlobals) {
  Screen s(64, 48, 16);
  // 5-5-5 and a format with alpha, set by hand: the dummy driver's own
  // 15-bit surface has a pitch too short for its width.
  disp_rl = disp_gl = disp_bl = 3;
  disp_rs = 10, disp_gs = 5, disp_bs = 0;
  disp_am = 0;
  EXPECT_EQ(map_rgb(0xffffff), 0x7FFFu);
  EXPECT_EQ(map_rgb(0x00ff00), 0x03E0u);
  disp_rl = disp_gl = disp_bl = 0;
  disp_rs = 0, disp_gs = 8, disp_bs = 16;
  disp_am = 0xff000000u;
  EXPECT_EQ(map_rgb(0x123456), 0xff563412u);
}

TEST(GraphicsInit, ColourTableIsThePaletteOnA32BitScreen) {
  Screen s(64, 48, 32);
  for (int k = 0; k < 28; k++)
    EXPECT_EQ(colour[k], static_cast<uint32_t>(colour_data[k])) << "entry " << k;
  for (int k : {20, 22, 26}) EXPECT_EQ(colour[k], 0xffffffffu) << "entry " << k;
  EXPECT_EQ(colour[0], 0x000000u);
  EXPECT_EQ(colour[19], 0xffff00u);
  EXPECT_EQ(colour[27], 0xccccccu);
}

TEST(GraphicsInit, ColourTableOnA16BitScreen) {
  Screen s(64, 48, 16);
  for (int k = 0; k < 28; k++) {
    int32_t c = colour_data[k];
    uint32_t want = c == -1 ? 0xffffffffu : rgb565(c >> 16 & 0xff, c >> 8 & 0xff, c & 0xff);
    EXPECT_EQ(colour[k], want) << "entry " << k;
  }
  for (int k : {20, 22, 26}) EXPECT_EQ(colour[k], 0xffffffffu) << "entry " << k;
}

// Ramp steps as (red, green, blue) before mapping.
const struct {
  int step;
  uint32_t r, g, b;
} ramp_steps[] = {
    {0, 0, 0, 0},        {1, 0, 0, 2},      {80, 0, 0, 189},     {81, 0, 0, 192},
    {100, 29, 0, 192},   {204, 192, 0, 192}, {265, 223, 0, 3},    {266, 224, 0, 0},
    {512, 143, 214, 0},  {604, 0, 255, 0},   {819, 0, 255, 255},  {1000, 225, 255, 255},
    {1023, 253, 255, 255},
};

TEST_P(ScreenDepth, CintTableSteps) {
  Screen s(64, 48, GetParam());
  for (auto &c : ramp_steps)
    EXPECT_EQ(cint_table[c.step], rgb_on_screen(c.r, c.g, c.b)) << "step " << c.step;
}

TEST(GraphicsInit, CintTableOn32BitIsTheColourItself) {
  Screen s(64, 48, 32);
  EXPECT_EQ(cint_table[81], 0x0000C0u);
  EXPECT_EQ(cint_table[1023], 0xFDFFFFu);
}

TEST(GraphicsInit, PureHueRamps) {
  Screen s(64, 48, 32);
  const uint8_t *red_off = pure_hue_data[0][1], *red_on = pure_hue_data[0][0];
  EXPECT_EQ(red_on[75], 251);
  EXPECT_EQ(red_on[76], 255);
  EXPECT_EQ(red_off[76], 0);
  EXPECT_EQ(red_off[77], 1);
  EXPECT_EQ(red_off[255], 255);
  EXPECT_EQ(pure_hue_data[4][2][1], 9);  // blue, L 28

  const int L[6] = {76, 226, 150, 178, 28, 104};
  const int on[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  for (int h = 0; h < 6; h++)
    for (int ch = 0; ch < 3; ch++) {
      SCOPED_TRACE(testing::Message() << "hue " << h << " channel " << ch);
      EXPECT_EQ(pure_hue_data[h][ch][0], 0);  // black at 0
      EXPECT_EQ(pure_hue_data[h][ch][L[h]], on[h][ch] ? 255 : 0);  // the full hue at L
      EXPECT_EQ(pure_hue_data[h][ch][255], 255);  // white at 255
      // Each ramp is one of the hue's two ramps in pure_hue_mem.
      EXPECT_EQ(pure_hue_data[h][ch], pure_hue_mem + h * 512 + (on[h][ch] ? 256 : 0));
      EXPECT_EQ(pure_hue_data[6][ch], pure_hue_data[0][ch]);
    }
}

// After every call the whole new screen is black, and a later window's
// depth follows the display's current depth.
TEST(GraphicsInit, ReopensAsAWindow) {
  Screen s(64, 48, 32);
  uint32_t *first = colour;
  uint32_t old[28];
  std::copy(colour, colour + 28, old);
  clear_rect(0, 0, 64, 48, colour[1]);

  graphics_init(80, 60, 0);
  EXPECT_EQ(disp_sx, 80);
  EXPECT_EQ(disp_sy, 60);
  EXPECT_EQ(disp->flags & SDL_FULLSCREEN, 0u);
  ASSERT_NE(disp_pix32, nullptr);
  EXPECT_EQ(disp_pix16, nullptr);
  EXPECT_NE(colour, first);
  for (int k = 0; k < 28; k++) EXPECT_EQ(colour[k], old[k]) << "entry " << k;
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 80; x++) ASSERT_EQ(disp_pix32[y * disp_my + x], 0u) << x << "," << y;

  graphics_init(64, 48, 16);
  graphics_init(70, 50, 0);
  EXPECT_NE(disp_pix16, nullptr);
  EXPECT_EQ(disp_pix32, nullptr);
  EXPECT_EQ(disp_gs, 6);
}

TEST(GraphicsInit, MousePointer) {
  Screen s(64, 48, 32);
  mouse_pointer(0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  mouse_pointer(7);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  mouse_pointer(0);
  update(0, 0, 64, 48);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST(GraphicsInitDeathTest, ThreeBytesPerPixelIsFatal) {
  Screen s(64, 48, 32);
  EXPECT_EXIT(graphics_init(64, 48, 24), ::testing::ExitedWithCode(1),
              "^quarn-view: Unexpected error -- SDL didn't give me the number of bpp I asked for\n$");
  EXPECT_EXIT(graphics_init(64, 48, 8), ::testing::ExitedWithCode(1),
              "^quarn-view: Unexpected error -- SDL didn't give me the number of bpp I asked for\n$");
}

TEST(GraphicsInitDeathTest, NoVideoModeIsFatal) {
  // SDL opens its video subsystem on demand and fails without a driver.
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        graphics_init(64, 48, 16);
      },
      ::testing::ExitedWithCode(1), "^quarn-view: Couldn't set video mode\n  [^\n]+\n$");
}

// SDL 1.2 holds a row of at most 65535 bytes (its 16-bit pitch) and sides of at
// most 32767 pixels (its 16-bit rectangle coordinates). Sizes within both open
// and work as any other; sizes beyond either are refused before SDL sees them.
struct SizeCase {
  int w, h, bpp;
  bool opens;
};

const SizeCase size_cases[] = {
    {16383, 10, 32, true},  {16384, 10, 32, false},   // a row of 65532 or 65536 bytes
    {800, 20000, 32, true}, {10, 32767, 32, true},    {10, 32768, 32, false},
    {32767, 10, 16, true},  {32768, 10, 16, false},   // a row of 65534 bytes, then the side
    {20000, 100, 16, true}, {10, 32767, 16, true},    {10, 32768, 16, false},
    {32768, 32768, 32, false}, {16384, 100, 32, false}, {100, 65537, 32, false},
};

TEST(GraphicsInitDeathTest, OnlySizesSdlCannotDescribeAreRefused) {
  for (const SizeCase &c : size_cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bpp);
    Screen s(64, 48, 32);
    if (!c.opens) {
      EXPECT_EXIT(graphics_init(c.w, c.h, c.bpp), ::testing::ExitedWithCode(1),
                  "^quarn-view: Couldn't set video mode\n  Screen size [0-9]+x[0-9]+ at [0-9]+ bits per pixel is "
                  "beyond rows of 65535 bytes and sides of 32767 pixels\n$");
      continue;
    }
    graphics_init(c.w, c.h, c.bpp);
    ASSERT_EQ(disp->format->BitsPerPixel, c.bpp);
    EXPECT_EQ(disp_sx, c.w);
    EXPECT_EQ(disp_sy, c.h);
    EXPECT_EQ(disp_my * disp->format->BytesPerPixel, disp->pitch);
    EXPECT_GE(disp_my, c.w);
    const uint32_t pixel = 0x12345678;
    clear_rect(0, 0, c.w, c.h, pixel);
    size_t wrong = 0;
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        size_t i = size_t(y) * size_t(disp_my) + size_t(x);
        wrong += (disp_pix16 ? disp_pix16[i] : disp_pix32[i]) != stored(pixel);
      }
    EXPECT_EQ(wrong, 0u);
    update(0, 0, c.w, c.h);
    update(c.w - 1, c.h - 1, 1, 1);
  }
}

// clear_rect against the intersection of its rectangle with the screen.
TEST_P(ScreenDepth, ClearRectClipsAtEveryEdge) {
  const int W = 40, H = 30;
  Framed f(W, H, GetParam());
  const struct {
    int x, y, w, h;
  } cases[] = {
      {-5, -5, 10, 10}, {3, 4, 5, 6},       {W - 3, H - 2, 10, 10}, {W, 0, 10, 10},
      {0, H, 10, 10},   {-10, 0, 10, 5},    {0, -10, 5, 10},        {10, 10, 0, 5},
      {10, 10, 5, -1},  {0, 0, W, H},       {-100, -100, 1000, 1000}, {W - 1, H - 1, 1, 1},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {1, 1, INT_MAX, INT_MAX},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {-1, -1, INT_MIN, 3},
  };
  const uint32_t pixel = 0x12345678;  // a 2-byte screen keeps 0x5678
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "rect " << c.x << "," << c.y << " " << c.w << "x" << c.h);
    f.fill(SENTINEL);
    clear_rect(c.x, c.y, c.w, c.h, pixel);
    int64_t x0 = std::max<int64_t>(c.x, 0), x1 = std::min<int64_t>(int64_t(c.x) + c.w, W);
    int64_t y0 = std::max<int64_t>(c.y, 0), y1 = std::min<int64_t>(int64_t(c.y) + c.h, H);
    f.expect([&](int x, int y) -> uint64_t {
      return x >= x0 && x < x1 && y >= y0 && y < y1 ? pixel : KEEP;
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Bpp, ScreenDepth, ::testing::Values(16, 32));

}  // namespace
