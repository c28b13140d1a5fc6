// Tests of the event loop, its key table and its mouse bindings with real SDL events (dummy video driver).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display.h"
#include "events.h"
#include "graphics.h"
#include "magpane.h"
#include "qrn.h"
#include "quarn-view.h"
#include "sdl_events.h"
#include "tempdir.h"

namespace {

const char BAD_KEY[] =
    "\x8a BAD KEY \x80 Use: space backsp pgup pgdn arrows z x a 0-9 - = + [ ] g h j k l esc q";

TempDir *dir;
std::vector<std::string> names = {"one.qrn", "two.qrn", "zed.qrn"};
std::vector<std::string> paths;
FileRec recs[3];

// The stored status text of a message: 0x80, the message, 0x80, line feed.
std::string shown(const std::string &message) { return "\x80" + message + "\x80\n"; }

std::string status_text() { return status_str ? status_str : ""; }

SDL_Event button(int b, int x, int y) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.type = SDL_MOUSEBUTTONDOWN;
  ev.button.button = uint8_t(b);
  ev.button.state = SDL_PRESSED;
  ev.button.x = uint16_t(x);
  ev.button.y = uint16_t(y);
  return ev;
}

SDL_Event motion(int x, int y) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEMOTION;
  ev.motion.type = SDL_MOUSEMOTION;
  ev.motion.x = uint16_t(x);
  ev.motion.y = uint16_t(y);
  return ev;
}

SDL_Event of_type(int type) {
  SDL_Event ev{};
  ev.type = uint8_t(type);
  return ev;
}

SDL_Event resize(int w, int h) {
  SDL_Event ev{};
  ev.type = SDL_VIDEORESIZE;
  ev.resize.type = SDL_VIDEORESIZE;
  ev.resize.w = w;
  ev.resize.h = h;
  return ev;
}

void handle(const SDL_Event &ev) { handle_event(&ev); }

// The value stored at pixel (x, y), and the stored form of a pixel value: a
// window opened with depth 0 may have 2 bytes per pixel, which keep the low 16 bits.
uint32_t pixel(int x, int y) { return disp_pix32 ? disp_pix32[y * disp_my + x] : disp_pix16[y * disp_my + x]; }
uint32_t stored(uint32_t p) { return disp_pix32 ? p : p & 0xffff; }

class Events : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    dir = new TempDir;
    // Three recordings of the default band, two windows each, a tone pair in the first.
    QrnHeader h;
    h.n_bin = 15001;
    std::vector<QrnRecord> records(2, zero_record(h.n_bin));
    records[0].left[2000] = records[0].right[2100] = 0.25f;
    for (const std::string &n : names) {
      paths.push_back(*dir / n);
      write_qrn(paths.back(), h, records);
    }
  }
  static void TearDownTestSuite() {
    delete dir;
    SDL_Quit();
  }

  void SetUp() override {
    graphics_init(800, 600, 32);
    disp_font = 16;
    arrange_display();
    for (int i = 0; i < 3; i++) {
      FileRec &r = recs[i];
      r = FileRec{};
      r.bin_hz = 0.1;
      r.n_bin = 15001;
      r.win_secs = 7;
      r.step_secs = 5;
      r.name = const_cast<char *>(names[i].c_str());
      r.path = const_cast<char *>(paths[i].c_str());
      r.bright = 64;
    }
    file = recs;
    n_file = 3;
    curr = &recs[1];
    set_view(3, 700, 5);
    curr->off = 3;
    d_mode = 7;
    redraw = 0;
    rearrange = 0;
    status("%s", "old");
  }

  static void set_view(double scale, double midx, double midy) {
    curr->scale = scale;
    curr->midx = midx;
    curr->midy = midy;
  }
};

struct KeyCase {
  const char *what;
  int sym;
  uint16_t unicode;
  int mode;
  double scale, midx, midy, bright;
  int off, current;  // window index and position of the current recording
  int redraw;
  std::string status;
};

const double Z_IN = 2.1213203435596424;  // 3 × 2^−0.5
const double Z_OUT = 4.242640687119286;  // 3 × 2^0.5
const double UP = 69.79249489057649;     // 64 × 2^0.125
const double DOWN = 58.68825876509896;   // 64 × 2^−0.125

// Before each key: scale 3, midx 700, midy 5, brightness 64, window 3, the second
// of three recordings current, style 7 and an ordinary message on the status line.
TEST_F(Events, KeyTable) {
  const std::string cleared = shown("");
  const std::string files_prev =
      shown("Files: prev \x8c" "zed.qrn\x80 curr \x8a" "one.qrn\x80 next \x8c" "two.qrn\x80");
  const std::string files_next =
      shown("Files: prev \x8c" "two.qrn\x80 curr \x8a" "zed.qrn\x80 next \x8c" "one.qrn\x80");
  const KeyCase cases[] = {
      {"g", 'g', 'g', -2, 3, 700, 5, 64, 3, 1, 1, cleared},
      {"G", 'g', 'G', -2, 3, 700, 5, 64, 3, 1, 1, cleared},
      {"Ctrl-g", 'g', 7, -2, 3, 700, 5, 64, 3, 1, 1, cleared},
      {"g without a character", 'g', 0, -2, 3, 700, 5, 64, 3, 1, 1, cleared},
      {"h", 'h', 'h', -1, 3, 700, 5, 64, 3, 1, 1, cleared},
      {"j", 'j', 'j', 0, 3, 700, 5, 64, 3, 1, 1, cleared},
      {"k", 'k', 'k', 1, 3, 700, 5, 64, 3, 1, 1, cleared},
      {"L", 'l', 'L', 2, 3, 700, 5, 64, 3, 1, 1, cleared},
      // A quarter of the pane: 0.25 × 3 × 568 × 0.2 = 85.2 of beat, 0.25 × 3 × 752 = 564 Hz.
      {"Up", SDLK_UP, 0, 7, 3, 700, -80.2, 64, 3, 1, 1, cleared},
      {"Down", SDLK_DOWN, 0, 7, 3, 700, 90.2, 64, 3, 1, 1, cleared},
      {"Right", SDLK_RIGHT, 0, 7, 3, 1264, 5, 64, 3, 1, 1, cleared},
      {"Left", SDLK_LEFT, 0, 7, 3, 136, 5, 64, 3, 1, 1, cleared},
      {"Page Up", SDLK_PAGEUP, 0, 7, 3, 700, 5, 64, 2, 1, 1, cleared},
      {"Backspace", SDLK_BACKSPACE, 8, 7, 3, 700, 5, 64, 2, 1, 1, cleared},
      {"Page Down", SDLK_PAGEDOWN, 0, 7, 3, 700, 5, 64, 4, 1, 1, cleared},
      {"space", ' ', ' ', 7, 3, 700, 5, 64, 4, 1, 1, cleared},
      {"+", SDLK_EQUALS, '+', 7, 3, 700, 5, UP, 3, 1, 1, shown("Brightness: 69.7925")},
      {"=", SDLK_EQUALS, '=', 7, 3, 700, 5, UP, 3, 1, 1, shown("Brightness: 69.7925")},
      {"keypad +", SDLK_KP_PLUS, '+', 7, 3, 700, 5, UP, 3, 1, 1, shown("Brightness: 69.7925")},
      {"-", SDLK_MINUS, '-', 7, 3, 700, 5, DOWN, 3, 1, 1, shown("Brightness: 58.6883")},
      {"_", SDLK_MINUS, '_', 7, 3, 700, 5, DOWN, 3, 1, 1, shown("Brightness: 58.6883")},
      {"1", '1', '1', 7, 3, 700, 5, 1, 3, 1, 1, shown("Brightness: 1")},
      {"5", '5', '5', 7, 3, 700, 5, 16, 3, 1, 1, shown("Brightness: 16")},
      {"9", '9', '9', 7, 3, 700, 5, 256, 3, 1, 1, shown("Brightness: 256")},
      {"0", '0', '0', 7, 3, 700, 5, 512, 3, 1, 1, shown("Brightness: 512")},
      {"keypad 0", SDLK_KP0, '0', 7, 3, 700, 5, 512, 3, 1, 1, shown("Brightness: 512")},
      {"[", '[', '[', 7, 0, 0, 0, 64, 0, 0, 1, files_prev},
      {"Ctrl-[", '[', 27, 7, 0, 0, 0, 64, 0, 0, 1, files_prev},
      {"[ without a character", '[', 0, 7, 0, 0, 0, 64, 0, 0, 1, files_prev},
      {"]", ']', ']', 7, 0, 0, 0, 64, 0, 2, 1, files_next},
      {"Ctrl-]", ']', 29, 7, 0, 0, 0, 64, 0, 2, 1, files_next},
      {"a", 'a', 'a', 7, 2, 750, 0, 64, 3, 1, 1, cleared},
      {"A", 'a', 'A', 7, 2, 750, 0, 64, 3, 1, 1, cleared},
      {"z", 'z', 'z', 7, Z_IN, 700, 5, 64, 3, 1, 1, cleared},
      {"Z", 'z', 'Z', 7, Z_IN, 700, 5, 64, 3, 1, 1, cleared},
      {"Ctrl-z", 'z', 26, 7, Z_IN, 700, 5, 64, 3, 1, 1, cleared},
      {"z without a character", 'z', 0, 7, Z_IN, 700, 5, 64, 3, 1, 1, cleared},
      {"x", 'x', 'x', 7, Z_OUT, 700, 5, 64, 3, 1, 1, cleared},
      {"X", 'x', 'X', 7, Z_OUT, 700, 5, 64, 3, 1, 1, cleared},
      {"b", 'b', 'b', 7, 3, 700, 5, 64, 3, 1, 0, shown(BAD_KEY)},
      {"?", '/', '?', 7, 3, 700, 5, 64, 3, 1, 0, shown(BAD_KEY)},
      {"Ctrl-b", 'b', 2, 7, 3, 700, 5, 64, 3, 1, 0, cleared},
      {"F1", SDLK_F1, 0, 7, 3, 700, 5, 64, 3, 1, 0, cleared},
      {"Shift", SDLK_LSHIFT, 0, 7, 3, 700, 5, 64, 3, 1, 0, cleared},
      {"Tab", SDLK_TAB, 9, 7, 3, 700, 5, 64, 3, 1, 0, cleared},
      {"Enter", SDLK_RETURN, 13, 7, 3, 700, 5, 64, 3, 1, 0, cleared},
      {"Delete", SDLK_DELETE, 127, 7, 3, 700, 5, 64, 3, 1, 0, cleared},
      {"e acute", SDLK_WORLD_73, 0xe9, 7, 3, 700, 5, 64, 3, 1, 0, cleared},
  };
  for (const KeyCase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    handle(key_event(c.sym, c.unicode));
    ASSERT_EQ(curr, &recs[c.current]);
    EXPECT_EQ(d_mode, c.mode);
    EXPECT_DOUBLE_EQ(curr->scale, c.scale);
    EXPECT_DOUBLE_EQ(curr->midx, c.midx);
    EXPECT_DOUBLE_EQ(curr->midy, c.midy);
    EXPECT_DOUBLE_EQ(curr->bright, c.bright);
    EXPECT_EQ(curr->off, c.off);
    EXPECT_EQ(redraw, c.redraw);
    EXPECT_EQ(status_text(), c.status);
    // The recording left keeps its view state.
    if (c.current != 1) {
      EXPECT_EQ(recs[1].scale, 3);
    }
  }
}

TEST_F(Events, QuitKeysAndRequestExitZero) {
  EXPECT_EXIT(handle(key_event('q', 'q')), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(handle(key_event('q', 'Q')), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(handle(key_event(SDLK_ESCAPE, 27)), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(handle(key_event(SDLK_ESCAPE, 0)), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(handle(of_type(SDL_QUIT)), testing::ExitedWithCode(0), "");
}

// The first key press leaves a permanent message; once an ordinary one has
// replaced it, the next key press clears the line.
TEST_F(Events, KeyPressesKeepThePermanentBanner) {
  const std::string banner = shown("\x8a banner");
  status("+\x8a banner");
  handle(key_event('g', 'g'));
  EXPECT_EQ(status_text(), banner);
  handle(key_event(SDLK_F1, 0));
  EXPECT_EQ(status_text(), banner);
  handle(key_event('b', 'b'));
  EXPECT_EQ(status_text(), shown(BAD_KEY));
  handle(key_event('g', 'g'));
  EXPECT_EQ(status_text(), shown(""));
}

TEST_F(Events, PageUpStopsAtTheFirstWindow) {
  curr->off = 0;
  for (SDL_Event ev : {key_event(SDLK_PAGEUP, 0), key_event(SDLK_BACKSPACE, 8)}) {
    handle(ev);
    EXPECT_EQ(curr->off, 0);
    EXPECT_EQ(redraw, 0);
  }
  handle(key_event(' ', ' '));
  EXPECT_EQ(curr->off, 1);
  handle(key_event(SDLK_PAGEUP, 0));
  EXPECT_EQ(curr->off, 0);
}

TEST_F(Events, OneRecordingIsNamedThreeTimes) {
  n_file = 1;
  curr = &recs[0];
  for (SDL_Event ev : {key_event('[', '['), key_event(']', ']')}) {
    redraw = 0;
    handle(ev);
    EXPECT_EQ(curr, &recs[0]);
    EXPECT_EQ(redraw, 1);
    EXPECT_EQ(status_text(),
              shown("Files: prev \x8c" "one.qrn\x80 curr \x8a" "one.qrn\x80 next \x8c" "one.qrn\x80"));
  }
}

struct ClickCase {
  const char *what;
  int button, x, y;  // screen position
  double scale, midx, midy;
  int redraw;
};

// A click inside the mag pane re-centres with the scale from before the click
// and zooms in (left) or out (right); elsewhere it does nothing.
TEST_F(Events, Clicks) {
  // Pane pixel (100, 50): midx 700 + (100 − 376) × 3, midy 5 + (50 − 284) × 3 × 0.2.
  const ClickCase cases[] = {
      {"left", SDL_BUTTON_LEFT, 148, 66, Z_IN, -128, -135.4, 1},
      {"right", SDL_BUTTON_RIGHT, 148, 66, Z_OUT, -128, -135.4, 1},
      {"middle", SDL_BUTTON_MIDDLE, 148, 66, 3, -128, -135.4, 1},
      {"wheel up", SDL_BUTTON_WHEELUP, 148, 66, 3, -128, -135.4, 1},
      {"wheel down", SDL_BUTTON_WHEELDOWN, 148, 66, 3, -128, -135.4, 1},
      {"middle at the centre", SDL_BUTTON_MIDDLE, 48 + 376, 16 + 284, 3, 700, 5, 1},
      {"last pane pixel", SDL_BUTTON_MIDDLE, 799, 583, 3, 700 + 375 * 3, 5 + 283 * 0.6, 1},
      {"time box", SDL_BUTTON_LEFT, 10, 10, 3, 700, 5, 0},
      {"horizontal scale", SDL_BUTTON_LEFT, 100, 5, 3, 700, 5, 0},
      {"vertical scale", SDL_BUTTON_LEFT, 47, 300, 3, 700, 5, 0},
      {"status line", SDL_BUTTON_LEFT, 100, 584, 3, 700, 5, 0},
      {"past the right edge", SDL_BUTTON_LEFT, 800, 300, 3, 700, 5, 0},
  };
  for (const ClickCase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    handle(button(c.button, c.x, c.y));
    EXPECT_DOUBLE_EQ(curr->scale, c.scale);
    EXPECT_DOUBLE_EQ(curr->midx, c.midx);
    EXPECT_DOUBLE_EQ(curr->midy, c.midy);
    EXPECT_EQ(redraw, c.redraw);
    EXPECT_EQ(status_text(), shown("old"));
  }
  // The exact centre of an even pane changes no value at all.
  SetUp();
  handle(button(SDL_BUTTON_MIDDLE, 48 + 376, 16 + 284));
  EXPECT_EQ(curr->midx, 700);
  EXPECT_EQ(curr->midy, 5);
}

// Motion over the mag pane shows the pointer read-out and asks for no repaint;
// elsewhere it does nothing.
TEST_F(Events, MotionShowsTheReadOutOverTheMagPaneOnly) {
  for (SDL_Event ev : {motion(10, 10), motion(100, 5), motion(20, 300), motion(300, 590), motion(800, 300)}) {
    handle(ev);
    EXPECT_EQ(status_text(), shown("old"));
  }
  handle(motion(48 + 100, 16 + 50));
  EXPECT_EQ(status_text().rfind("\x80\x8c" "CURSOR:\x80 time \x8c" "0:18\x80", 0), 0u) << status_text();
  EXPECT_EQ(redraw, 0);
  EXPECT_EQ(curr->scale, 3);
  EXPECT_EQ(curr->midx, 700);
  EXPECT_EQ(curr->off, 3);
}

TEST_F(Events, OtherEventsAreIgnored) {
  for (int type : {SDL_KEYUP, SDL_MOUSEBUTTONUP, SDL_ACTIVEEVENT, SDL_VIDEOEXPOSE, SDL_SYSWMEVENT, SDL_USEREVENT}) {
    SDL_Event ev = of_type(type);
    handle(ev);
    EXPECT_EQ(redraw, 0);
    EXPECT_EQ(rearrange, 0);
    EXPECT_EQ(status_text(), shown("old"));
  }
}

// A resize reopens the video mode at the new size and asks for a re-layout,
// which clears the screen, repaints the status line and then the panes.
TEST_F(Events, ResizeReopensAndRearranges) {
  redraw = 1;
  serve_flags();
  EXPECT_EQ(curr->scale, 3);
  status("%s", "\x8c" "X");
  handle(resize(640, 480));
  EXPECT_EQ(disp_sx, 640);
  EXPECT_EQ(disp_sy, 480);
  EXPECT_EQ(rearrange, 1);
  EXPECT_EQ(d_mag_sx, 752) << "the layout waits for the next pass";
  long before = repaint_count;
  serve_flags();
  EXPECT_EQ(rearrange, 0);
  EXPECT_EQ(redraw, 0);
  EXPECT_EQ(repaint_count, before + 1);
  EXPECT_EQ(d_mag_sx, 592);
  EXPECT_EQ(d_mag_sy, 448);
  EXPECT_EQ(pixel(d_hsc_xx, 0), stored(colour[3]));
  EXPECT_EQ(pixel(0, d_vsc_yy + d_vsc_sy - 1), stored(colour[4]));
  EXPECT_EQ(pixel(0, 464), stored(colour[12])) << "status line not repainted";
  // The mag pane's first column and row, which style −1 does not paint, are black.
  EXPECT_EQ(d_mode, 7);
  d_mode = -1;
  redraw = 1;
  serve_flags();
  EXPECT_EQ(pixel(d_mag_xx, d_mag_yy + 100), stored(colour[0]));
  EXPECT_EQ(pixel(d_mag_xx + 100, d_mag_yy), stored(colour[0]));
}

// Windows of no or few pixels: the loop's steps, keys and clicks neither crash nor hang.
TEST_F(Events, TinyWindows) {
  const int sizes[][2] = {{40, 30}, {1, 1}, {48, 32}, {57, 40}, {49, 33}, {800, 33}, {49, 600}};
  for (const auto &s : sizes) {
    SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
    for (FileRec &r : recs) r.scale = 0;
    for (int mode : {-2, -1, 0, 1, 2}) {
      d_mode = mode;
      handle(resize(s[0], s[1]));
      serve_flags();
      EXPECT_EQ(rearrange, 0);
      EXPECT_EQ(redraw, 0);
    }
    for (SDL_Event ev : {key_event(SDLK_UP, 0), key_event('z', 'z'), key_event('a', 'a'), key_event(']', ']'), key_event(' ', ' '),
                         button(SDL_BUTTON_LEFT, 0, 0), button(SDL_BUTTON_RIGHT, s[0] - 1, s[1] - 1),
                         motion(s[0] / 2, s[1] / 2), motion(48, 16)}) {
      handle(ev);
      serve_flags();
    }
  }
}

// Keys, clicks and motion queued together are all handled, in order, before
// the one repaint of the next pass; the flags are served before each wait.
TEST_F(Events, ABatchOfEventsGivesOneRepaint) {
  long before = repaint_count;
  SDL_Event batch[] = {key_event('x', 'x'), key_event(' ', ' '), button(SDL_BUTTON_LEFT, 148, 66), motion(148, 66)};
  for (SDL_Event &ev : batch) ASSERT_EQ(SDL_PushEvent(&ev), 0);
  loop_pass();
  EXPECT_EQ(repaint_count, before);
  EXPECT_EQ(redraw, 1);
  EXPECT_EQ(curr->off, 4);
  // Re-centred with the scale after x: 700 + (100 − 376) × 3 × 2^0.5, then zoomed in.
  EXPECT_DOUBLE_EQ(curr->midx, 700 - 276 * Z_OUT);
  EXPECT_DOUBLE_EQ(curr->midy, 5 - 234 * Z_OUT * 0.2);
  EXPECT_DOUBLE_EQ(curr->scale, 3);
  EXPECT_EQ(status_text().rfind("\x80\x8c" "CURSOR:\x80 time \x8c" "0:23\x80", 0), 0u) << status_text();

  SDL_Event up = of_type(SDL_KEYUP);
  ASSERT_EQ(SDL_PushEvent(&up), 0);
  loop_pass();
  EXPECT_EQ(repaint_count, before + 1);
  EXPECT_EQ(redraw, 0);

  rearrange = 1;
  ASSERT_EQ(SDL_PushEvent(&up), 0);
  loop_pass();
  EXPECT_EQ(repaint_count, before + 2);
  EXPECT_EQ(rearrange, 0);
  EXPECT_EQ(redraw, 0);
}

// A recording shown for the first time is fitted before its repaint.
TEST_F(Events, FirstRepaintFitsTheView) {
  curr->scale = 0;
  redraw = 1;
  serve_flags();
  EXPECT_DOUBLE_EQ(curr->scale, 2);
  EXPECT_DOUBLE_EQ(curr->midx, 750);
  EXPECT_EQ(curr->midy, 0);
  EXPECT_EQ(pixel(48, 0), colour[3]);
  EXPECT_EQ(pixel(0, 16), colour[4]);
}

void report_state() {
  fprintf(stderr, "repaints %ld off %d scale %g\n", repaint_count, curr->off, curr->scale);
}

// Queues a batch that ends in a quit request and a key after it, then runs the loop.
void run_loop_to_quit() {
  repaint_count = 0;
  redraw = 1;
  SDL_Event batch[] = {key_event(' ', ' '), key_event('x', 'x'), of_type(SDL_QUIT), key_event(' ', ' ')};
  for (SDL_Event &ev : batch) SDL_PushEvent(&ev);
  atexit(report_state);
  event_loop();
}

// The loop repaints what start-up asked for, handles the queued events in order
// and exits with status 0 at the quit request, running the exit handlers.
TEST_F(Events, LoopRepaintsThenExitsAtQuit) {
  EXPECT_EXIT(run_loop_to_quit(), testing::ExitedWithCode(0), "repaints 1 off 4 scale 4.24264");
}

}  // namespace
