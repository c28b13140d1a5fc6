// The status line: stored text, permanence of messages and what is painted on the bottom row.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "display.h"
#include "graphics.h"

namespace {

// Pixel value at (x, y) of the screen, whatever its depth.
uint32_t pixel(int x, int y) {
  // disp_my is the distance between rows counted in pixels, not bytes, and the 32-bit pointer is
  // null on a 16-bit screen.
  return disp_pix32 ? disp_pix32[y * disp_my + x] : disp_pix16[y * disp_my + x];
}

// The same value as stored in a pixel of this screen.
uint32_t stored(uint32_t value) { return disp_pix32 ? value : value & 0xffff; }

// Whether every pixel of the rectangle holds `value`.
bool all_of(int x, int y, int w, int h, uint32_t value) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++)
      if (pixel(i, j) != stored(value)) return false;
  return true;
}

// An empty rectangle gives false here but true in all_of. Searching for the text colour proves
// that glyphs were drawn without fixing their shapes.
bool any_of(int x, int y, int w, int h, uint32_t value) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++)
      if (pixel(i, j) == stored(value)) return true;
  return false;
}

class Status : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL_Init reads the variable, so it is set first; the 0 keeps a driver already chosen in the
    // environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  }

  // A fresh screen of the given size with a red status row, and no permanent message.
  void open(int sx, int sy) {
    // The order matters: the layout needs the screen size and font, and the "%s" call replaces any
    // permanent message an earlier test left in the global status text. That call paints the
    // bottom row, so the red fill comes last.
    graphics_init(sx, sy, 0);
    disp_font = 16;
    arrange_display();
    red = map_rgb(0xff0000);
    status("%s", "");
    paint_red();
  }

  // Fills the whole screen, not just the status row, so that painting outside the row shows up
  // too.
  void paint_red() { clear_rect(0, 0, disp_sx, disp_sy, red); }

  std::string stored_text() const { return status_str; }

  uint32_t red = 0;
};

// The leading plus is dropped from the text and makes the message survive status(""). The
// brightness message has no plus, so the next empty format clears it.
TEST_F(Status, APermanentMessageStaysUntilANonEmptyFormatReplacesIt) {
  open(800, 600);
  status("+%s", "banner");
  // The literal is split because the hex escape would otherwise swallow the "ba" of "banner" as
  // further digits.
  EXPECT_EQ(stored_text(), "\x80" "banner\x80\n");
  paint_red();
  status("");
  EXPECT_EQ(stored_text(), "\x80" "banner\x80\n");
  EXPECT_TRUE(all_of(0, 0, 800, 600, red)) << "the empty format paints nothing";
  status("Brightness: %g", 64.0);
  EXPECT_EQ(stored_text(), "\x80" "Brightness: 64\x80\n");
  EXPECT_FALSE(any_of(0, 584, 800, 16, red));
  status("");
  EXPECT_EQ(stored_text(), "\x80\x80\n");
  EXPECT_TRUE(all_of(0, 584, 800, 16, colour[0])) << "the line is cleared to black";
  EXPECT_TRUE(all_of(0, 0, 800, 584, red)) << "only the bottom row is painted";
}

TEST_F(Status, APlusAloneStoresAPermanentEmptyMessage) {
  open(800, 600);
  status("+");
  EXPECT_EQ(stored_text(), "\x80\x80\n");
  EXPECT_TRUE(all_of(0, 584, 800, 16, colour[0]));
  paint_red();
  status("");
  status("");
  EXPECT_TRUE(all_of(0, 0, 800, 600, red));
}

TEST_F(Status, OnlyTheFirstPlusMarksPermanence) {
  open(800, 600);
  status("++x");
  EXPECT_EQ(stored_text(), "\x80+x\x80\n");
  status("");
  EXPECT_EQ(stored_text(), "\x80+x\x80\n");
}

// What counts as empty is the format, not the formatted result: "%s" with "" still replaces the
// banner.
TEST_F(Status, AnEmptyArgumentReplacesAPermanentMessageWhichThenIsNoLonger) {
  open(800, 600);
  status("+%s", "banner");
  status("%s", "");
  EXPECT_EQ(stored_text(), "\x80\x80\n");
  EXPECT_TRUE(all_of(0, 584, 800, 16, colour[0]));
  paint_red();
  status("");
  EXPECT_TRUE(all_of(0, 584, 800, 16, colour[0])) << "an empty format now paints";
}

TEST_F(Status, AMessageIsCutAfter4096Bytes) {
  open(800, 600);
  std::string longer(4100, 'a');
  status("%s", longer.c_str());
  EXPECT_EQ(stored_text(), "\x80" + std::string(4096, 'a') + "\x80\n");
  // 4100 is 1 + 4096 + 2 bytes of text and markers plus the terminating zero; that it equals the
  // input length is a coincidence.
  EXPECT_EQ(strlen(status_str) + 1, 4100u);
  // The text runs to the last whole cell: 100 cells of 'a' on a white-on-black line.
  EXPECT_TRUE(any_of(792, 584, 8, 16, colour[1]));
}

// The newline and what follows stay in the stored text; only the painting stops, after two cells
// of 8 pixels.
TEST_F(Status, AControlByteBlanksTheRestOfTheLine) {
  open(800, 600);
  status("AB\nCD");
  EXPECT_EQ(stored_text(), "\x80" "AB\nCD\x80\n");
  EXPECT_TRUE(any_of(0, 584, 16, 16, colour[1])) << "A and B are drawn";
  EXPECT_TRUE(all_of(16, 584, 784, 16, colour[0])) << "nothing after the newline";
}

// 803 / 8 gives 100 whole cells, so columns 800 to 802 are left untouched.
TEST_F(Status, PixelsRightOfTheLastWholeCellKeepTheirColour) {
  open(803, 600);
  status("x");
  EXPECT_TRUE(all_of(8, 584, 792, 16, colour[0]));
  EXPECT_TRUE(all_of(800, 584, 3, 16, red));
}

TEST_F(Status, DrawStatusRepaintsTheStoredMessage) {
  open(640, 480);
  status("Files: %s", "a.qrn");
  paint_red();
  draw_status();
  EXPECT_FALSE(any_of(0, 464, 640, 16, red));
  EXPECT_TRUE(any_of(0, 464, 640, 16, colour[1]));
  EXPECT_TRUE(all_of(0, 0, 640, 464, red));
}

// Row 14 is 30 - 16, and 40 / 8 gives the five cells. A height of 15 cannot hold a 16-pixel row,
// so nothing is painted, yet at 1x1 the message is still stored.
TEST_F(Status, TinyScreensTakeMessagesWithoutHarm) {
  open(40, 30);
  status("+%s", "a banner longer than the screen");
  EXPECT_FALSE(any_of(0, 14, 40, 16, red)) << "five whole cells fit on row 14";
  open(40, 15);
  status("x");
  EXPECT_TRUE(all_of(0, 0, 40, 15, red)) << "no whole cell row fits";
  open(1, 1);
  status("x");
  draw_status();
  EXPECT_EQ(stored_text(), "\x80x\x80\n");
}

}  // namespace
