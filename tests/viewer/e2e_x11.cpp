// End-to-end tests of quarn-view in a real X window on a virtual X server, driven by xdotool and read back with xwd.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"
#include "qrn.h"
#include "tempdir.h"

namespace {

const uint32_t DARK_RED = 0x990000, DARK_GREEN = 0x005500, BLUE = 0x0000ff, YELLOW = 0xffff00;
const uint32_t BLACK = 0x000000, WHITE = 0xffffff, RED = 0xcc0000;
const double WAIT_SECS = 30;  // for the server and the viewer to show what is expected

double now_secs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void sleep_ms(int ms) { usleep(ms * 1000); }

// Full path of a program found on PATH, or "".
std::string which(const std::string &name) {
  const char *path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Colour of step i of the colour-intensity ramp, as 0xRRGGBB, from its control points.
uint32_t ramp_rgb(int i) {
  static const int pts[8][4] = {{0, 0, 0, 0},       {81, 0, 0, 192},   {204, 192, 0, 192},
                                {266, 224, 0, 0},   {460, 224, 192, 0}, {604, 0, 255, 0},
                                {819, 0, 255, 255}, {1024, 255, 255, 255}};
  int s = 0;
  while (pts[s + 1][0] <= i) s++;
  int a = i - pts[s][0], b = pts[s + 1][0] - i, n = pts[s + 1][0] - pts[s][0];
  uint32_t rgb = 0;
  for (int c = 1; c <= 3; c++) rgb = rgb << 8 | uint32_t((pts[s][c] * b + pts[s + 1][c] * a) / n);
  return rgb;
}

// A screenshot of the whole X screen as 0xRRGGBB values.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[size_t(y) * w + x]; }
  // Every pixel of the rectangle has the colour.
  bool all(int x, int y, int cw, int ch, uint32_t c) const {
    for (int j = y; j < y + ch; j++)
      for (int i = x; i < x + cw; i++)
        if (at(i, j) != c) return false;
    return true;
  }
};

uint32_t be32(const std::string &d, size_t off) {
  return uint32_t(uint8_t(d[off])) << 24 | uint32_t(uint8_t(d[off + 1])) << 16 |
         uint32_t(uint8_t(d[off + 2])) << 8 | uint32_t(uint8_t(d[off + 3]));
}

// Reads an XWD dump of a TrueColor screen (header of 25 big-endian words, name,
// colour map, then rows of bytes_per_line bytes).
bool parse_xwd(const std::string &d, Shot &shot) {
  if (d.size() < 100) return false;
  uint32_t header_size = be32(d, 0), width = be32(d, 16), height = be32(d, 20), byte_order = be32(d, 28);
  uint32_t bits = be32(d, 44), bpl = be32(d, 48), rmask = be32(d, 56), gmask = be32(d, 60),
           bmask = be32(d, 64), ncolors = be32(d, 76);
  int bytes = bits == 32 || bits == 24 ? int(bits / 8) : 0;
  size_t data = size_t(header_size) + size_t(ncolors) * 12;
  if (!bytes || !rmask || !gmask || !bmask || d.size() < data + size_t(bpl) * height) return false;
  auto field = [](uint32_t v, uint32_t mask) {
    int shift = __builtin_ctz(mask);
    uint32_t max = mask >> shift;
    return ((v & mask) >> shift) * 255 / max;
  };
  shot.w = int(width);
  shot.h = int(height);
  shot.rgb.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      const unsigned char *p = reinterpret_cast<const unsigned char *>(d.data()) + data + size_t(y) * bpl + x * bytes;
      uint32_t v = 0;
      for (int k = 0; k < bytes; k++) v |= uint32_t(p[k]) << (byte_order == 0 ? 8 * k : 8 * (bytes - 1 - k));
      shot.rgb[size_t(y) * width + x] = field(v, rmask) << 16 | field(v, gmask) << 8 | field(v, bmask);
    }
  return true;
}

// Window record with a left tone at stored bin l and a right tone at bin r, amplitude 0.25.
QrnRecord pair_record(int n_bin, int l, int r) {
  QrnRecord rec = zero_record(n_bin);
  rec.left[l] = 0.25f;
  rec.right[r] = 0.25f;
  return rec;
}

class X11 : public testing::Test {
 protected:
  void SetUp() override {
    xvfb_bin = which("Xvfb");
    xdotool_bin = which("xdotool");
    xwd_bin = which("xwd");
    if (xvfb_bin.empty() || xdotool_bin.empty() || xwd_bin.empty())
      GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
    ASSERT_TRUE(start_xvfb()) << "no virtual X server could be started";
    // The default analysis band, 0.1 Hz bins. Window 0: 199 Hz left and 209 Hz
    // right (carrier 204, beat coordinate 10); window 1: 209 and 219 (carrier 214).
    QrnHeader h;
    h.n_bin = 15001;
    write_qrn(dir / "pair.qrn", h, {pair_record(h.n_bin, 1990, 2090), pair_record(h.n_bin, 2090, 2190)});
    link_program(QUARN_VIEW_BIN, dir.path(), "quarn-view");
    ASSERT_TRUE(server_answers()) << "the virtual X server on " << display << " takes no clients";
    xdotool({"mousemove", "1020", "760"});
  }

  void TearDown() override {
    if (viewer > 0) {
      kill(viewer, SIGKILL);
      waitpid(viewer, nullptr, 0);
    }
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }

  // Starts Xvfb on the first display number from 97 that is free and
  // answers; it writes its number to the pipe once it accepts clients. It
  // must not reset when its last client leaves: a viewer started just after
  // another quit would find no display during the reset.
  bool start_xvfb() {
    for (int n = 97; n < 200; n++) {
      if (file_exists("/tmp/.X11-unix/X" + std::to_string(n)) || file_exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      int fd[2];
      if (pipe(fd) != 0) return false;
      pid_t pid = fork();
      if (pid == 0) {
        close(fd[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::string disp = ":" + std::to_string(n), wfd = std::to_string(fd[1]);
        execl(xvfb_bin.c_str(), "Xvfb", disp.c_str(), "-displayfd", wfd.c_str(), "-screen", "0", "1024x768x24",
              "-nolisten", "tcp", "-br", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
      }
      close(fd[1]);
      std::string got;
      pollfd p = {fd[0], POLLIN, 0};
      char buf[16];
      ssize_t r;
      while (got.find('\n') == std::string::npos && poll(&p, 1, int(WAIT_SECS * 1000)) > 0 &&
             (r = read(fd[0], buf, sizeof buf)) > 0)
        got.append(buf, size_t(r));
      close(fd[0]);
      if (atoi(got.c_str()) == n && got.find('\n') != std::string::npos) {
        server = pid;
        display = ":" + std::to_string(n);
        return true;
      }
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    return false;
  }

  // Whether a client gets through to the server within the wait: a busy
  // machine can leave a fresh server slow to take its first clients.
  bool server_answers() {
    double end = now_secs() + WAIT_SECS;
    do {
      if (xdotool({"getdisplaygeometry"}).status == 0) return true;
      sleep_ms(50);
    } while (now_secs() < end);
    return false;
  }

  ProcResult xdotool(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {xdotool_bin};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcOptions opt;
    opt.env = {"DISPLAY=" + display};
    opt.stdin_null = true;
    opt.time_limit = WAIT_SECS;
    return run_process(argv, opt);
  }

  Shot screenshot() {
    std::string out = dir / "shot.xwd";
    ProcOptions opt;
    opt.env = {"DISPLAY=" + display};
    opt.stdin_null = true;
    opt.time_limit = WAIT_SECS;
    Shot shot;
    if (run_process({xwd_bin, "-root", "-silent", "-out", out}, opt).status == 0) parse_xwd(read_file(out), shot);
    return shot;
  }

  // Screenshots until `ok` holds for one; that one, or the last taken when time runs out.
  bool wait_for(const std::function<bool(const Shot &)> &ok, Shot &shot) {
    double end = now_secs() + WAIT_SECS;
    do {
      shot = screenshot();
      if (shot.w >= 1024 && shot.h >= 768 && ok(shot)) return true;
      sleep_ms(50);
    } while (now_secs() < end);
    return false;
  }

  // The viewer in the test's directory; a non-zero `address_space` limits it to that many bytes.
  void start_viewer(const std::vector<std::string> &args, rlim_t address_space = 0) {
    std::string prog = dir / "quarn-view";
    std::string out = dir / "viewer.out", err = dir / "viewer.err";
    viewer = fork();
    if (viewer == 0) {
      if (address_space) {
        rlimit lim{address_space, address_space};
        if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(126);
      }
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      std::vector<char *> argv = {const_cast<char *>(prog.c_str())};
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(prog.c_str(), argv.data());
      _exit(127);
    }
  }

  // Exit status of the viewer once it ends, -1 if it is killed by a signal or
  // still runs after the wait; `peak_kib` gets its peak resident memory.
  int viewer_exit(long *peak_kib = nullptr) {
    double end = now_secs() + WAIT_SECS;
    int st;
    rusage use;
    while (now_secs() < end) {
      pid_t r = wait4(viewer, &st, WNOHANG, &use);
      if (r == viewer) {
        viewer = -1;
        if (peak_kib) *peak_kib = use.ru_maxrss;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      }
      sleep_ms(20);
    }
    return -1;
  }

  std::string viewer_window() {
    double end = now_secs() + WAIT_SECS;
    while (now_secs() < end) {
      ProcResult r = xdotool({"search", "--classname", "quarn-view"});
      if (r.status == 0 && !r.out.empty()) return r.out.substr(0, r.out.find('\n'));
      sleep_ms(50);
    }
    return "";
  }

  void key(const std::string &k) { ASSERT_EQ(xdotool({"key", k}).status, 0); }

  std::string xvfb_bin, xdotool_bin, xwd_bin, display;
  pid_t server = -1, viewer = -1;
  TempDir dir;
};

// The six cells of the time box: blue ground with yellow glyphs, the first cell blank.
bool time_box_ok(const Shot &s) {
  int yellow = 0;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 48; x++) {
      uint32_t c = s.at(x, y);
      if (c != BLUE && c != YELLOW) return false;
      yellow += c == YELLOW;
    }
  return yellow > 20 && s.all(0, 0, 8, 16, BLUE);
}

// The pane grounds of a window of the given size at the screen's top-left corner:
// the horizontal scale's top row dark red, the vertical scale's left cell column
// dark green (neither carries ink there), and the time box.
bool panes_ok(const Shot &s, int w, int h) {
  return s.all(48, 0, w - 48, 1, DARK_RED) && s.all(0, 16, 8, h - 32, DARK_GREEN) && time_box_ok(s);
}

std::vector<uint32_t> time_box(const Shot &s) {
  std::vector<uint32_t> box;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 48; x++) box.push_back(s.at(x, y));
  return box;
}

// Start-up picture, styles, brightness, time steps, a click, resizes down to a
// single pixel and back, and q: in an 800x600 window the mag pane spans (48, 16)
// to (799, 583) at 2 Hz per column and 0.4 Hz of beat per row, centred on 750 Hz;
// the pair of window 0 lies in its cell (103, 309), screen pixel (151, 325).
TEST_F(X11, ViewerShowsPanesAndFollowsKeysClicksAndResizes) {
  start_viewer({});
  Shot s;
  ASSERT_TRUE(wait_for([](const Shot &s) { return panes_ok(s, 800, 600); }, s)) << read_file(dir / "viewer.err");
  std::vector<uint32_t> box0 = time_box(s);
  // Style −1: bars from the pair's cells run up and left, white beyond 75 pixels.
  int white = 0;
  bool elsewhere = false;
  for (int y = 16; y < 584; y++)
    for (int x = 48; x < 800; x++)
      if (s.at(x, y) == WHITE) {
        white++;
        elsewhere |= x > 151 || y > 325 || y < 200;
      }
  EXPECT_GT(white, 100);
  EXPECT_FALSE(elsewhere);
  EXPECT_TRUE(s.all(48 + 300, 16 + 100, 100, 100, BLACK));

  ASSERT_EQ(xdotool({"mousemove", "10", "5"}).status, 0);  // over the time box, for the keyboard
  key("j");  // flat: one pixel per cell, 0.25 × 64 is beyond the ramp's top
  EXPECT_TRUE(wait_for([](const Shot &s) { return s.at(151, 325) == WHITE && s.at(60, 280) == BLACK; }, s));
  key("1");  // brightness 1: 0.25 is ramp step 256
  const uint32_t step256 = ramp_rgb(256);
  EXPECT_EQ(step256, 0xda001eu);
  EXPECT_TRUE(wait_for([&](const Shot &s) { return s.at(151, 325) == step256; }, s));
  key("space");  // window 1: its pair lies five columns right, the time box says 0:08
  EXPECT_TRUE(wait_for([&](const Shot &s) { return s.at(156, 325) == step256 && s.at(151, 325) == BLACK; }, s));
  EXPECT_TRUE(time_box_ok(s));
  EXPECT_NE(time_box(s), box0);
  key("BackSpace");
  EXPECT_TRUE(wait_for([&](const Shot &s) { return s.at(151, 325) == step256 && s.at(156, 325) == BLACK; }, s));
  EXPECT_EQ(time_box(s), box0);

  // Motion over the pane puts the read-out on the status line ("CURSOR:" on blue);
  // the click centres the pair and zooms in.
  ASSERT_EQ(xdotool({"mousemove", "151", "325"}).status, 0);
  ASSERT_EQ(xdotool({"click", "1"}).status, 0);
  EXPECT_TRUE(wait_for([&](const Shot &s) { return s.at(48 + 376, 16 + 284) == step256 && s.at(0, 584) == BLUE; }, s));
  EXPECT_EQ(s.at(151, 325), BLACK);

  std::string win = viewer_window();
  ASSERT_FALSE(win.empty());
  ASSERT_EQ(xdotool({"windowsize", win, "400", "300"}).status, 0);
  // The pane is 352 × 268 now, still centred on the pair.
  EXPECT_TRUE(wait_for([&](const Shot &s) {
    return panes_ok(s, 400, 300) && s.at(48 + 176, 16 + 134) == step256 && s.all(400, 0, 10, 300, BLACK) &&
           s.all(0, 300, 400, 10, BLACK);
  }, s));
  ASSERT_EQ(xdotool({"windowsize", win, "40", "30"}).status, 0);
  EXPECT_TRUE(wait_for([&](const Shot &s) { return s.all(0, 0, 8, 14, BLUE) && s.all(40, 0, 10, 40, BLACK); }, s));
  // Each size settles before the next: SDL answers every resize by setting
  // the window's size itself, so sizes sent in a burst can overtake each other.
  ASSERT_EQ(xdotool({"windowsize", win, "1", "1"}).status, 0);
  EXPECT_TRUE(wait_for([&](const Shot &s) { return s.all(0, 0, 8, 14, BLACK); }, s));
  ASSERT_EQ(xdotool({"windowsize", win, "57", "40"}).status, 0);
  EXPECT_TRUE(wait_for([&](const Shot &s) { return s.all(0, 0, 8, 14, BLUE) && s.all(57, 0, 10, 40, BLACK); }, s));
  ASSERT_EQ(xdotool({"windowsize", win, "500", "400"}).status, 0);
  EXPECT_TRUE(wait_for([&](const Shot &s) { return panes_ok(s, 500, 400); }, s));

  ASSERT_EQ(xdotool({"mousemove", "10", "5"}).status, 0);
  key("q");
  EXPECT_EQ(viewer_exit(), 0) << read_file(dir / "viewer.err");
}

// The status line of an 800x600 window: the corrupt report names the file
// from cell 28 on, in white on blue, after "WARNING:" on red and 20 cells on
// black; the EOF report is 5 cells on red, then black.
bool corrupt_report_shown(const Shot &s) {
  return s.at(0, 584) == RED && s.at(8 * 8, 584) == BLACK && s.at(28 * 8, 584) == BLUE;
}

bool eof_report_shown(const Shot &s) {
  return s.at(0, 584) == RED && s.at(5 * 8, 584) == BLACK && s.at(28 * 8, 584) == BLACK;
}

// The time box and the horizontal scale's top row of an 800x600 window; the
// vertical scale's labels of a band this wide fill its whole width.
bool top_panes_ok(const Shot &s) { return time_box_ok(s) && s.all(48, 0, 752, 1, DARK_RED); }

// A header that claims 300,000,000 bins a channel in a file of 92 bytes: one
// marker and 40 zero bytes of payload. Under a 4 GiB address-space limit the
// viewer reports the damage on its status line, takes keys and the pointer and
// quits normally, with no more memory resident than a small file needs.
TEST_F(X11, HeaderClaimingHugeRecordsCostsNoMoreThanTheFileHolds) {
  ASSERT_EQ(remove((dir / "pair.qrn").c_str()), 0);
  QrnHeader h;
  h.n_bin = 300000000;
  std::string bytes = qrn_bytes(h, {}) + "\x78\x56\x34\x12" + std::string(40, '\0');
  ASSERT_EQ(bytes.size(), 92u);
  write_file(dir / "claims.qrn", bytes);
#ifdef __SANITIZE_ADDRESS__
  // AddressSanitizer reserves far more address space than any limit allows,
  // and its own memory would hide the viewer's: here only the behaviour counts.
  start_viewer({});
#else
  start_viewer({}, rlim_t(4) << 30);
#endif
  Shot s;
  ASSERT_TRUE(wait_for([](const Shot &s) { return top_panes_ok(s) && corrupt_report_shown(s); }, s))
      << read_file(dir / "viewer.err");

  ASSERT_EQ(xdotool({"mousemove", "10", "5"}).status, 0);  // over the time box, for the keyboard
  key("space");  // window 1 lies past the end of the file
  EXPECT_TRUE(wait_for(eof_report_shown, s));
  for (const char *k : {"z", "x", "a"}) key(k);
  EXPECT_TRUE(wait_for([](const Shot &s) { return top_panes_ok(s) && s.at(0, 584) == BLACK; }, s));
  for (const char *at : {"400", "300", "200"}) ASSERT_EQ(xdotool({"mousemove", at, at}).status, 0);
  EXPECT_TRUE(wait_for([](const Shot &s) { return s.at(0, 584) == BLUE; }, s));  // the read-out

  ASSERT_EQ(xdotool({"mousemove", "10", "5"}).status, 0);
  key("q");
  long peak_kib = 0;
  EXPECT_EQ(viewer_exit(&peak_kib), 0) << read_file(dir / "viewer.err");
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(peak_kib, 64 * 1024) << "peak resident memory in KiB";
#endif
  printf("peak resident memory: %ld KiB\n", peak_kib);
}

// Windows too small for the panes open, take keys and quit with status 0.
TEST_F(X11, TinyWindowsStartAndQuit) {
  struct Case {
    const char *size, *quit;
  };
  for (const Case &c : {Case{"40x30", "q"}, Case{"1x1", "Escape"}, Case{"57x40", "Q"}}) {
    SCOPED_TRACE(c.size);
    start_viewer({"-W", c.size});
    ASSERT_FALSE(viewer_window().empty()) << read_file(dir / "viewer.err");
    Shot s;
    if (std::string(c.size) != "1x1") {
      EXPECT_TRUE(wait_for([](const Shot &s) { return s.all(0, 0, 8, 14, BLUE); }, s));
    }
    ASSERT_EQ(xdotool({"mousemove", "0", "0"}).status, 0);
    for (const char *k : {"space", "z", "a", "Up", "g", "l"}) key(k);
    ASSERT_EQ(xdotool({"click", "1"}).status, 0);
    key(c.quit);
    EXPECT_EQ(viewer_exit(), 0) << read_file(dir / "viewer.err");
  }
}

}  // namespace
