// Tests of vline and hline: the pixels set and the clipping at the screen's edges.
#include <algorithm>
#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include "graphics.h"
#include "graphics_screen.h"

namespace {

const int W = 40, H = 30;

struct Line {
  int a, b, len;  // vline: x, y, len; hline: y, x, len
};

// The same cases serve both lines, with the axes exchanged.
const Line cases[] = {
    {3, -5, 10},  {3, 0, 10},       {3, H - 2, 10},   {3, 2, 0},          {3, 2, -4},
    {-1, 0, 10},  {3, H, 10},       {W - 1, 0, 1},    {0, 0, 1000},       {3, INT_MIN, INT_MAX},
    {3, 1, INT_MAX}, {3, INT_MAX, 5}, {INT_MIN, 0, 5}, {3, -INT_MAX, INT_MIN},
};

// Pixels of the run from `from` with length len along an axis of `size` pixels.
bool on_run(int64_t p, int64_t from, int64_t len, int64_t size) {
  return p >= std::max<int64_t>(from, 0) && p < std::min(from + len, size);
}

TEST_P(ScreenDepth, VlineIsCutAtTheScreen) {
  Framed f(W, H, GetParam());
  const uint32_t pixel = 0x00abcdef;
  for (const Line &c : cases) {
    SCOPED_TRACE(testing::Message() << "vline " << c.a << "," << c.b << " len " << c.len);
    f.fill(SENTINEL);
    vline(c.a, c.b, c.len, pixel);
    f.expect([&](int x, int y) -> uint64_t {
      return x == c.a && x >= 0 && x < W && on_run(y, c.b, c.len, H) ? pixel : KEEP;
    });
  }
  // Also at the right edge.
  f.fill(SENTINEL);
  vline(W, 0, 10, pixel);
  f.expect([](int, int) { return KEEP; });
}

TEST_P(ScreenDepth, HlineIsCutAtTheScreen) {
  Framed f(W, H, GetParam());
  const uint32_t pixel = 0x00abcdef;
  for (const Line &c : cases) {
    SCOPED_TRACE(testing::Message() << "hline " << c.b << "," << c.a << " len " << c.len);
    f.fill(SENTINEL);
    hline(c.b, c.a, c.len, pixel);
    f.expect([&](int x, int y) -> uint64_t {
      return y == c.a && y >= 0 && y < H && on_run(x, c.b, c.len, W) ? pixel : KEEP;
    });
  }
  f.fill(SENTINEL);
  hline(W - 3, 5, 10, pixel);  // three pixels
  f.expect([&](int x, int y) -> uint64_t { return y == 5 && x >= W - 3 && x < W ? pixel : KEEP; });
}

INSTANTIATE_TEST_SUITE_P(Bpp, ScreenDepth, ::testing::Values(16, 32));

}  // namespace
