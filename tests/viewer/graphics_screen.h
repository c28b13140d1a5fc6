// Test screens for the rendering layer: real SDL surfaces through the dummy video driver.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "graphics.h"

// Fills every pixel that no drawing call should touch. No mapped colour can
// equal it: on 4-byte screens its top byte is set and there is no alpha, on
// 2-byte screens the lowest bit of the green field (bit 5) is set.
constexpr uint32_t SENTINEL = 0xA5A5A5A5u;

// Marks a pixel that the model says is left as it was.
constexpr uint64_t KEEP = 1ull << 32;

// Opens a real screen of w x h pixels (bpp 0: a window, else full screen).
inline void open_screen(int w, int h, int bpp) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  graphics_init(w, h, bpp);
}

// The value a pixel value leaves in the screen's memory.
inline uint32_t stored(uint32_t pixel) { return disp_pix16 ? pixel & 0xffff : pixel; }

// A w x h screen that lies inside a larger real surface with a margin of
// MARGIN pixels on every side: the screen globals describe only the inner
// part, so that any write outside the screen lands in the margin, where the
// test can see it.
class Framed {
 public:
  static constexpr int MARGIN = 12;

  Framed(int w, int h, int bpp) : w_(w), h_(h) {
    open_screen(w + 2 * MARGIN, h + 2 * MARGIN, bpp);
    base16_ = disp_pix16;
    base32_ = disp_pix32;
    ptrdiff_t inner = static_cast<ptrdiff_t>(MARGIN) * disp_my + MARGIN;
    if (disp_pix16) disp_pix16 += inner;
    if (disp_pix32) disp_pix32 += inner;
    disp_sx = w;
    disp_sy = h;
    fill(SENTINEL);
  }
  ~Framed() { SDL_Quit(); }

  // Sets every pixel of the surface, margin included.
  void fill(uint32_t v) {
    for (int y = -MARGIN; y < h_ + MARGIN; y++)
      for (int x = -MARGIN; x < w_ + MARGIN; x++) set(x, y, v);
  }

  // Pixel at screen coordinates; -MARGIN <= x < w + MARGIN, likewise y.
  uint32_t at(int x, int y) const {
    ptrdiff_t i = static_cast<ptrdiff_t>(y + MARGIN) * disp_my + x + MARGIN;
    return base32_ ? base32_[i] : base16_[i];
  }
  void set(int x, int y, uint32_t v) {
    ptrdiff_t i = static_cast<ptrdiff_t>(y + MARGIN) * disp_my + x + MARGIN;
    if (base32_)
      base32_[i] = v;
    else
      base16_[i] = static_cast<uint16_t>(v);
  }

  // Compares the whole surface with a model that gives, for each pixel, the
  // pixel value expected there or KEEP for "unchanged since fill".
  void expect(const std::function<uint64_t(int x, int y)> &model, uint32_t filled = SENTINEL) {
    int bad = 0;
    for (int y = -MARGIN; y < h_ + MARGIN; y++)
      for (int x = -MARGIN; x < w_ + MARGIN; x++) {
        uint64_t m = model(x, y);
        uint32_t want = stored(m == KEEP ? filled : static_cast<uint32_t>(m));
        if (at(x, y) != want && bad++ < 8)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << at(x, y)
                        << ", expected 0x" << want;
      }
    EXPECT_EQ(bad, 0) << "pixels that differ";
  }

  int w() const { return w_; }
  int h() const { return h_; }

 private:
  int w_, h_;
  uint16_t *base16_;
  uint32_t *base32_;
};

// The 5-6-5 pixel value of 8-bit levels, green cut to 5 bits like red.
inline uint32_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
  return (r >> 3) << 11 | (g >> 3) << 6 | b >> 3;
}

// The 8-8-8 pixel value of 8-bit levels.
inline uint32_t rgb888(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

// The pixel value of 8-bit levels on the dummy driver's 16- or 32-bit screen.
inline uint32_t rgb_on_screen(uint32_t r, uint32_t g, uint32_t b) {
  return disp_pix16 ? rgb565(r, g, b) : rgb888(r, g, b);
}

// Tests run on each of the two depths that the viewer uses.
class ScreenDepth : public ::testing::TestWithParam<int> {};
