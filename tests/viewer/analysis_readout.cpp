// Tests of the pointer read-out on a real dummy-driver screen with real analysis files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "analysis.h"
#include "display.h"
#include "graphics.h"
#include "qrn.h"
#include "quarn-view.h"
#include "records.h"
#include "tempdir.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

class Readout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    graphics_init(800, 600, 32);
    arrange_display();
  }

  TempDir dir;
  std::vector<std::string> names;

  // An analysis file of `records` named `name`, as recording `slot` of the file list.
  void add_file(int slot, const std::string &name, const QrnHeader &h, const std::vector<QrnRecord> &records) {
    std::string path = dir / name;
    write_qrn(path, h, records);
    FileRec &f = file[slot];
    f = FileRec{};
    memcpy(f.magic, "quarn analysis\r\n", 16);
    f.bin_hz = h.bin_hz;
    f.bin_start = h.bin_start;
    f.n_bin = h.n_bin;
    f.win_secs = h.win_secs;
    f.step_secs = h.step_secs;
    f.name = strdup(name.c_str());
    f.path = strdup(path.c_str());
    f.bright = 1;
  }

  void SetUp() override {
    file = new FileRec[2]();
    n_file = 2;
  }

  void TearDown() override {
    // The next test starts with nothing loaded.
    if (dat_in) fclose(dat_in);
    dat_in = nullptr;
    dat_file = nullptr;
    for (int i = 0; i < n_file; i++) free(file[i].name), free(file[i].path);
    delete[] file;
    file = curr = nullptr;
  }

  // The read-out as stored on the status line, without the leading 0x80
  // and the closing 0x80, 0x0a.
  static std::string readout(int x, int y) {
    show_mag_status(x, y);
    std::string s = status_str;
    EXPECT_GE(s.size(), 3u);
    EXPECT_EQ(s.substr(0, 1), "\x80");
    EXPECT_EQ(s.substr(s.size() - 2), "\x80\n");
    return s.substr(1, s.size() - 3);
  }
};

// A record of n_bin zeros per channel with one left and one right value.
QrnRecord pair_record(int n_bin, int left_bin, float left, int right_bin, float right) {
  QrnRecord r = zero_record(n_bin);
  r.left[left_bin] = left;
  r.right[right_bin] = right;
  return r;
}

std::string expected(const char *time, const char *nearby, const char *point, const char *name) {
  return std::string("\x8c" "CURSOR:\x80 time \x8c") + time + "\x80 nearby peak \x8c" + nearby +
         "\x80 point \x8c" + point + "\x80 file \x8a" + name + "\x80";
}

// Default band; with scale 1, midx 200 and midy 0 in the 752 × 568 pane,
// pixel (376, 234) stands for carrier 200 Hz and beat +10 Hz, (376, 334) for −10 Hz.
QrnHeader default_header() {
  QrnHeader h;
  h.bin_hz = 0.1;
  h.n_bin = 15001;
  return h;
}

void view(FileRec &f, int off) {
  f.scale = 1;
  f.midx = 200;
  f.midy = 0;
  f.off = off;
  curr = &f;
}

TEST_F(Readout, TimePeaksAndNameInTheirFormats) {
  std::vector<QrnRecord> recs(25, pair_record(15001, 2050, 0.5f, 1950, 0.4f));
  add_file(0, "song.qrn", default_header(), recs);
  ASSERT_EQ(d_mag_sx, 752);
  ASSERT_EQ(d_mag_sy, 568);

  view(file[0], 3);
  EXPECT_EQ(readout(376, 234), expected("0:18", "200.00+10.00/40.00", "200.00+10.00/40.00", "song.qrn"));
  view(file[0], 24);
  EXPECT_EQ(readout(376, 234), expected("2:03", "200.00+10.00/40.00", "200.00+10.00/40.00", "song.qrn"));
}

TEST_F(Readout, RightToneAboveLeftGivesNegativeBeat) {
  add_file(0, "down.qrn", default_header(), {pair_record(15001, 1950, 0.4f, 2050, 0.5f)});
  view(file[0], 0);
  EXPECT_EQ(readout(376, 334), expected("0:03", "200.00-10.00/40.00", "200.00-10.00/40.00", "down.qrn"));
}

TEST_F(Readout, PercentInFileNameIsShownLiterally) {
  add_file(0, "100%s %d%n.qrn", default_header(), {pair_record(15001, 2050, 0.5f, 1950, 0.4f)});
  view(file[0], 0);
  EXPECT_EQ(readout(376, 234), expected("0:03", "200.00+10.00/40.00", "200.00+10.00/40.00", "100%s %d%n.qrn"));
}

TEST_F(Readout, LoadsTheCurrentRecordFirst) {
  // Recording 0 with few bins is loaded; the pointer moves after a switch to
  // recording 1, whose record is larger and not loaded yet.
  QrnHeader small = default_header();
  small.n_bin = 100;
  add_file(0, "small.qrn", small, {pair_record(100, 50, 0.9f, 50, 0.9f)});
  add_file(1, "big.qrn", default_header(),
           {pair_record(15001, 2050, 0.5f, 1950, 0.4f), pair_record(15001, 2050, 0.25f, 1950, 0.2f)});
  view(file[0], 0);
  reload_dat();
  view(file[1], 1);
  EXPECT_EQ(readout(376, 234), expected("0:08", "200.00+10.00/20.00", "200.00+10.00/20.00", "big.qrn"));
  EXPECT_EQ(dat_file, &file[1]);
  EXPECT_EQ(dat_off, 1);
}

TEST_F(Readout, MissingRecordReadsAsZeros) {
  add_file(0, "short.qrn", default_header(), {pair_record(15001, 2050, 0.5f, 1950, 0.4f)});
  view(file[0], 5);
  std::string s = readout(376, 234);
  // All values 0: each peak is the last bin of its range. Pixel (376, 234)
  // reaches left bins up to 2056 and right bins up to 1956, its 8 × 8 box up
  // to 2094 and 1994.
  EXPECT_EQ(s, expected("0:28", "204.40+10.00/0.00", "200.60+10.00/0.00", "short.qrn"));
}

TEST_F(Readout, TextIsCutAt1023Bytes) {
  // The name shown is longer than a directory entry can be; the file is another.
  std::string name(1500, 'n');
  add_file(0, "long.qrn", default_header(), {pair_record(15001, 2050, 0.5f, 1950, 0.4f)});
  free(file[0].name);
  file[0].name = strdup(name.c_str());
  view(file[0], 0);
  std::string s = readout(376, 234);
  std::string full = expected("0:03", "200.00+10.00/40.00", "200.00+10.00/40.00", name.c_str());
  EXPECT_EQ(s, full.substr(0, 1023));
}

TEST_F(Readout, DamagedWindowTimesStayWithinInt) {
  struct {
    double step_secs, win_secs;
    int off;
    const char *time;
  } cases[] = {
      {NaN, 7, 1, "0:00"},
      {5, NaN, 1, "0:00"},
      {Inf, 7, 1, "35791394:07"},
      {1e300, 7, 1, "35791394:07"},
      {-1e300, 7, 1, "-35791394:-8"},
      {-5, 7, 1, "0:-2"},
      {Inf, 7, 0, "0:00"},  // 0 × inf is not a number
  };
  for (auto &c : cases) {
    QrnHeader h = default_header();
    h.step_secs = c.step_secs;
    h.win_secs = c.win_secs;
    add_file(0, "odd.qrn", h, {pair_record(15001, 2050, 0.5f, 1950, 0.4f)});
    view(file[0], c.off);
    std::string s = readout(376, 234);
    std::string want = std::string(" time \x8c") + c.time + "\x80";
    EXPECT_NE(s.find(want), std::string::npos) << c.step_secs << " " << c.win_secs << ": " << s;
    free(file[0].name), free(file[0].path);
    file[0].name = file[0].path = nullptr;
    if (dat_in) fclose(dat_in);
    dat_in = nullptr;
    dat_file = nullptr;
  }
}

TEST_F(Readout, DamagedBandsDoNotCrash) {
  struct {
    double bin_hz;
    int32_t n_bin;
  } cases[] = {{0, 100}, {-0.1, 100}, {NaN, 100}, {Inf, 100}, {1e300, 100}, {0.1, 1}};
  for (auto &c : cases) {
    QrnHeader h = default_header();
    h.bin_hz = c.bin_hz;
    h.n_bin = c.n_bin;
    add_file(0, "odd.qrn", h, {pair_record(c.n_bin, 0, 0.5f, 0, 0.4f)});
    curr = &file[0];
    auto_adjust();
    for (int y : {0, 284, 567})
      for (int x : {0, 376, 751}) EXPECT_EQ(readout(x, y).substr(0, 9), "\x8c" "CURSOR:\x80");
    free(file[0].name), free(file[0].path);
    file[0].name = file[0].path = nullptr;
    if (dat_in) fclose(dat_in);
    dat_in = nullptr;
    dat_file = nullptr;
  }
}

}  // namespace
