// Loading of window records: good, missing and damaged records, the kept file, damaged headers.
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "display.h"
#include "graphics.h"
#include "qrn.h"
#include "records.h"
#include "tempdir.h"

namespace {

// status() puts \x80 before the text and \x80 and a newline after it, as the plain "before"
// message shows. Of the two closing \x80 here, the first therefore ends the \x8a colour inside the
// message and the second belongs to the wrapper.
const std::string eof_report = "\x80\x8a EOF \x80\x80\n";

std::string corrupt_report(const std::string &name) {
  return "\x80\x8aWARNING:\x80 Corrupt .qrn file: \x8c" + name + "\x80\x80\n";
}

// Record w of a test file: every value different, so that a wrong window shows.
QrnRecord record(int w, int n_bin) {
  // Window 2, bin 3 gives 2003.25 on the left and -2003.5 on the right. The fractions are exact in
  // a float, so the loaded bytes can be compared with memcmp.
  QrnRecord r;
  for (int b = 0; b < n_bin; b++) {
    r.left.push_back(1000.0f * w + b + 0.25f);
    r.right.push_back(-1000.0f * w - b - 0.5f);
  }
  return r;
}

std::vector<QrnRecord> records(int count, int n_bin) {
  std::vector<QrnRecord> rs;
  for (int w = 0; w < count; w++) rs.push_back(record(w, n_bin));
  return rs;
}

FileRec file_rec(const std::string &path, const std::string &name, int32_t n_bin) {
  // Names and paths live to the end of the process, as the viewer's own do.
  static std::deque<std::string> kept;
  // push_back on a deque leaves the existing elements where they are, so pointers from data() stay
  // valid over later calls. In a vector, growth would move short strings together with their
  // characters.
  kept.push_back(path);
  kept.push_back(name);
  FileRec f{};
  f.n_bin = n_bin;
  f.path = kept[kept.size() - 2].data();
  f.name = kept.back().data();
  f.bright = 64;
  return f;
}

// Paths of the files this process has open.
std::vector<std::string> open_files() {
  std::vector<std::string> paths;
  for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink(e.path(), ec);
    if (!ec) paths.push_back(target.string());
  }
  return paths;
}

// Compares the text of the links, so path must be absolute and free of symbolic links to be
// counted.
int times_open(const std::string &path) {
  int n = 0;
  for (const std::string &p : open_files()) n += p == path;
  return n;
}

// The loader keeps its state in globals that outlive a test, while the FileRecs they point to are
// locals of the tests. SetUp therefore drops that state each time; the screen is opened once for
// the whole suite.
class Records : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 keeps a video driver that the environment already names. It has to be
    // set before SDL_Init, which picks the driver.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    graphics_init(800, 600, 0);
    disp_font = 16;
    arrange_display();
  }

  void SetUp() override {
    forget_loaded();
    // A known message, so that a test can tell a load that reported nothing from one that did.
    status("%s", "before");
  }

  // Closes the loaded file, so that a record at the address of an earlier one counts as new.
  static void forget_loaded() {
    if (dat_in) fclose(dat_in);
    dat_in = nullptr;
    dat_file = nullptr;
  }

  // Loads window `off` of `f` as the current recording.
  void load(FileRec &f, int32_t off) {
    // The checks below hold for missing and damaged records too: the window counts as loaded even
    // when it gave only zeros. curr and dat_file keep the address of f, so f must outlive their
    // use.
    f.off = off;
    curr = &f;
    reload_dat();
    EXPECT_EQ(dat_file, &f);
    EXPECT_EQ(dat_off, off);
  }

  // dat holds all left bins, then all right bins, and dat_len counts floats: 5 bins give 10
  // values, 40 bytes compared.
  static void expect_dat(const QrnRecord &r) {
    std::vector<float> want = r.left;
    want.insert(want.end(), r.right.begin(), r.right.end());
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(memcmp(dat, want.data(), want.size() * sizeof(float)), 0);
    EXPECT_EQ(dat_len, want.size());
  }

  // dat_len tells how many values were loaded, not how much room there is: it is 0 here, yet all 2
  // * n_bin values must be readable and zero.
  static void expect_zero(int n_bin) {
    ASSERT_NE(dat, nullptr);
    for (int i = 0; i < 2 * n_bin; i++) ASSERT_EQ(dat[i], 0.0f) << "value " << i;
    EXPECT_EQ(dat_len, 0u);
  }

  TempDir dir;
};

TEST_F(Records, GoodRecordsLoadBothChannelsWithoutAReport) {
  const int n_bin = 5;
  write_qrn(dir / "a.qrn", QrnHeader{0.1, 3, n_bin}, records(4, n_bin));
  FileRec a = file_rec(dir / "a.qrn", "a.qrn", n_bin);
  // Forward, backward and skipping steps, so each position must follow from the window number and
  // not from where the last read ended.
  for (int w : {0, 3, 1, 2, 0}) {
    load(a, w);
    expect_dat(record(w, n_bin));
    // The literal is split because b, e and f are hex digits and would otherwise be taken into the
    // \x80 escape.
    EXPECT_EQ(status_str, std::string("\x80" "before\x80\n")) << w;
  }
}

TEST_F(Records, MissingRecordsGiveTheEOFReportAndZeros) {
  const int n_bin = 3;
  write_qrn(dir / "a.qrn", QrnHeader{0.1, 0, n_bin}, records(2, n_bin));
  write_qrn(dir / "empty.qrn", QrnHeader{0.1, 0, n_bin}, {});  // 48 bytes: no record at all
  FileRec a = file_rec(dir / "a.qrn", "a.qrn", n_bin);
  FileRec empty = file_rec(dir / "empty.qrn", "empty.qrn", n_bin);
  // Records are 4 + 8 * 3 = 28 bytes long. Window -1 would start at byte 48 - 28 = 20, inside the
  // header, and INT32_MAX lies near byte 60 billion, beyond 32-bit positions; both must count as
  // missing, not as corrupt.
  struct Case {
    FileRec *f;
    int32_t off;
  } cases[] = {{&a, 2}, {&a, 3}, {&a, 1000000}, {&a, INT32_MAX}, {&a, -1}, {&empty, 0}};
  for (const Case &c : cases) {
    status("%s", "before");
    load(*c.f, c.off);
    EXPECT_EQ(status_str, eof_report) << c.f->name << " " << c.off;
    expect_zero(n_bin);
  }
  // Stepping back reads the record again.
  load(a, 1);
  expect_dat(record(1, n_bin));
}

TEST_F(Records, ARecordCutShortIsCorruptOnceItsMarkerIsWhole) {
  const int n_bin = 4;
  const long rec_len = 4 + 8 * n_bin;
  std::string whole = qrn_bytes(QrnHeader{0.1, 0, n_bin}, records(3, n_bin));
  struct Case {
    long cut;  // bytes kept of record 2
    bool corrupt;
  } cases[] = {{1, false}, {3, false}, {4, true}, {5, true}, {rec_len - 1, true}};
  for (const Case &c : cases) {
    std::string name = "cut" + std::to_string(c.cut) + ".qrn";
    write_file(dir / name, whole.substr(0, 48 + 2 * rec_len + c.cut));
    FileRec f = file_rec(dir / name, name, n_bin);
    forget_loaded();
    // Fills dat with nonzero values first, so that the zeros expected after window 2 prove that
    // the buffer was cleared.
    load(f, 1);
    expect_dat(record(1, n_bin));
    load(f, 2);
    EXPECT_EQ(status_str, c.corrupt ? corrupt_report(name) : eof_report) << name;
    // Payload bytes that were read are cleared again.
    expect_zero(n_bin);
    load(f, 3);
    EXPECT_EQ(status_str, eof_report) << name;
  }
}

TEST_F(Records, AWrongMarkerIsCorruptAndLaterRecordsStillLoad) {
  const int n_bin = 3;
  std::vector<QrnRecord> rs = records(3, n_bin);
  // Only the marker is wrong. The payload is intact but must not be shown, and the record keeps
  // its length, so record 2 is still found at 48 + 2 * 28 = 104.
  rs[1].marker = 0x12345679;
  write_qrn(dir / "m.qrn", QrnHeader{0.1, 0, n_bin}, rs);
  FileRec f = file_rec(dir / "m.qrn", "m.qrn", n_bin);
  load(f, 1);
  EXPECT_EQ(status_str, corrupt_report("m.qrn"));
  expect_zero(n_bin);
  load(f, 2);
  expect_dat(rs[2]);
}

TEST_F(Records, ReportsReplaceAPermanentMessageAndAreNotPermanent) {
  write_qrn(dir / "a.qrn", QrnHeader{0.1, 0, 2}, {});
  FileRec f = file_rec(dir / "a.qrn", "a.qrn", 2);
  status("+%s", "banner");
  load(f, 0);
  EXPECT_EQ(status_str, eof_report);
  // An empty message brings back neither the banner nor the report.
  status("");
  EXPECT_EQ(status_str, std::string("\x80\x80\n"));
}

TEST_F(Records, TheFileStaysOpenWithinARecordingAndIsClosedOnAChange) {
  const int n_bin = 2;
  write_qrn(dir / "a.qrn", QrnHeader{0.1, 0, n_bin}, records(3, n_bin));
  write_qrn(dir / "b.qrn", QrnHeader{0.1, 0, n_bin}, records(3, n_bin));
  FileRec a = file_rec(dir / "a.qrn", "a.qrn", n_bin);
  FileRec b = file_rec(dir / "b.qrn", "b.qrn", n_bin);
  load(a, 0);
  EXPECT_EQ(times_open(dir / "a.qrn"), 1);
  // Removed after loading, the file is still read through the open stream.
  unlink((dir / "a.qrn").c_str());
  load(a, 2);
  expect_dat(record(2, n_bin));
  load(b, 1);
  expect_dat(record(1, n_bin));
  EXPECT_EQ(times_open(dir / "b.qrn"), 1);
  // Linux adds " (deleted)" to the link target of an unlinked file, so this is the name under
  // which a leaked stream would appear.
  EXPECT_EQ(times_open(dir / "a.qrn (deleted)"), 0);
  EXPECT_EQ(times_open(dir / "a.qrn"), 0);
  // Back to a: it must be opened again, and it is gone.
  curr = &a;
  // The statement runs in a child process, so the exit does not end the test program. load() is
  // not used, as its checks come after a call that must not return.
  EXPECT_EXIT(reload_dat(), ::testing::ExitedWithCode(1), "^quarn-view: Problems reading file: a.qrn\n$");
}

TEST_F(Records, AFileThatCannotBeOpenedIsFatal) {
  FileRec f = file_rec(dir / "gone.qrn", "gone.qrn", 2);
  curr = &f;
  EXPECT_EXIT(reload_dat(), ::testing::ExitedWithCode(1), "^quarn-view: Problems reading file: gone.qrn\n$");
}

TEST_F(Records, RecordsBeyondTwoGibibytesAreReached) {
  const int n_bin = 1000;
  const long long rec_len = 4 + 8 * n_bin;
  // The first window that starts past 2^31: with 8004-byte records this is 268302, at byte
  // 2147489256.
  const int32_t w = static_cast<int32_t>(((1LL << 31) - 48) / rec_len + 1);
  const long long pos = 48 + w * rec_len;
  ASSERT_GT(pos, 1LL << 31);
  std::string path = dir / "long.qrn";
  write_qrn(path, QrnHeader{0.01, 0, n_bin}, {});
  std::string rec = qrn_bytes(QrnHeader{}, {record(7, n_bin)}).substr(48);
  // Mode r+b keeps the header just written; wb would empty the file.
  FILE *out = fopen(path.c_str(), "r+b");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(fseeko(out, pos, SEEK_SET), 0);  // the gap stays a hole
  ASSERT_EQ(fwrite(rec.data(), 1, rec.size(), out), rec.size());
  ASSERT_EQ(fclose(out), 0);
  FileRec f = file_rec(path, "long.qrn", n_bin);
  load(f, w);
  expect_dat(record(7, n_bin));
  EXPECT_EQ(status_str, std::string("\x80" "before\x80\n"));
  load(f, w - 1);  // zeros in the hole: no marker
  EXPECT_EQ(status_str, corrupt_report("long.qrn"));
  load(f, w + 1);
  EXPECT_EQ(status_str, eof_report);
}

TEST_F(Records, AHeaderWithoutBinsIsCorrupt) {
  for (int32_t n_bin : {0, -1, INT32_MIN}) {
    std::string name = "n" + std::to_string(n_bin) + ".qrn";
    // The 64 extra bytes give the loader something to read after the header, so a plain end of
    // file cannot explain the result.
    write_file(dir / name, qrn_bytes(QrnHeader{0.1, 0, n_bin}, {}) + std::string(64, '\x78'));
    FileRec f = file_rec(dir / name, name, n_bin);
    forget_loaded();
    status("%s", "before");
    load(f, 0);
    EXPECT_NE(dat, nullptr);
    EXPECT_EQ(status_str, corrupt_report(name));
  }
}

TEST_F(Records, AHeaderClaimingHugeRecordsCostsNoMoreThanTheFileHolds) {
  // 512 MiB of room for each record, in a file of one short record.
  const int32_t n_bin = 1 << 26;
  std::string bytes = qrn_bytes(QrnHeader{0.1, 0, n_bin}, {}) + "\x78\x56\x34\x12";
  for (int i = 0; i < 1000; i++) bytes += "\x01\x02\x03\x04";
  write_file(dir / "big.qrn", bytes);
  FileRec f = file_rec(dir / "big.qrn", "big.qrn", n_bin);
  load(f, 0);
  EXPECT_EQ(status_str, corrupt_report("big.qrn"));
  // The file holds 1000 payload values, which must be cleared after the short read. The check runs
  // somewhat past them and then looks at the last value, without touching the whole 512 MiB.
  for (int i = 0; i < 4096; i++) ASSERT_EQ(dat[i], 0.0f) << i;
  EXPECT_EQ(dat[2 * n_bin - 1], 0.0f);
  EXPECT_EQ(dat_len, 0u);
  load(f, 1);
  EXPECT_EQ(status_str, eof_report);
}

#if !defined(__SANITIZE_ADDRESS__)
// (AddressSanitizer cannot run under an address-space limit.)
TEST_F(Records, RoomThatCannotBeHadIsFatal) {
  write_qrn(dir / "huge.qrn", QrnHeader{0.1, 0, INT32_MAX}, {});
  FileRec f = file_rec(dir / "huge.qrn", "huge.qrn", INT32_MAX);
  curr = &f;
  auto load_limited = [] {
    rlimit lim;
    // Without a limit the system might grant the 16 GiB, since memory is often backed only once it
    // is touched. The limit applies only to the child process of EXPECT_EXIT, so later tests keep
    // their address space.
    lim.rlim_cur = lim.rlim_max = 1L << 30;  // 1 GiB of address space, far below the 16 GiB asked
    setrlimit(RLIMIT_AS, &lim);
    reload_dat();
  };
  EXPECT_EXIT(load_limited(), ::testing::ExitedWithCode(1), "^quarn-view: Out of mem\n$");
}
#endif

}  // namespace
