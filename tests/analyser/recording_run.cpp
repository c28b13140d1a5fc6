// The analyser run as a process on real recordings: messages, names, skipping, progress, windows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "process.h"
#include "tempdir.h"
#include "wav.h"

namespace {

const char prompt[] = "\nPress <RETURN> to continue: ";

// Small settings: 8000 Hz, windows of 4000 frames every 2000, DFT of 4000
// points (2 Hz bins), bins 0 to 500, so a window record is 4012 bytes.
const std::vector<std::string> small = {"-r", "8000", "-t", "0.5/0.25", "-f", "0-1000/2"};
const int small_n_bin = 501;
const long small_record = 4 + 8 * small_n_bin;

// A temporary program directory holding a link to the analyser.
struct Program {
  TempDir dir;
  explicit Program(bool shared_wisdom = false) {
    link_program(QUARN_BIN, dir.path(), "quarn");
    if (shared_wisdom) write_file(dir / "quarn.wis", read_file(QUARN_WISDOM));
  }
  // Runs the analyser with `args`, in the program directory unless `cwd` is given.
  ProcResult run(const std::vector<std::string> &args, const std::string &cwd = "") const {
    std::vector<std::string> argv = {dir / "quarn"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcOptions opt;
    opt.cwd = cwd.empty() ? dir.path() : cwd;
    opt.stdin_null = true;
    opt.time_limit = 120;
    return run_process(argv, opt);
  }
  ProcResult run_small(const std::vector<std::string> &names) const {
    std::vector<std::string> args = small;
    args.insert(args.end(), names.begin(), names.end());
    return run(args);
  }
  std::string operator/(const std::string &name) const { return dir / name; }
};

// Interleaved stereo frames of full-range pseudo-random samples.
std::vector<int16_t> noise(long frames, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> d(-32768, 32767);
  std::vector<int16_t> s(2 * frames);
  for (int16_t &v : s) v = static_cast<int16_t>(d(gen));
  return s;
}

std::vector<int16_t> frames_from(const std::vector<int16_t> &s, long first) {
  return std::vector<int16_t>(s.begin() + 2 * first, s.end());
}

// Console text from the first progress line on.
std::string progress_part(const std::string &out) {
  size_t p = out.find("Processing ");
  return p == std::string::npos ? "" : out.substr(p);
}

// The progress lines of `windows` analysed windows `step_secs` apart, and the
// one of the read that ends the loop.
std::string progress_lines(const std::string &name, int windows, double step_secs) {
  std::string s;
  char line[256];
  for (int w = 0; w <= windows; w++) {
    int secs = static_cast<int>(w * step_secs);
    snprintf(line, sizeof line, "Processing %02d:%02d of '%s' ...\r", secs / 60, secs % 60,
             name.c_str());
    s += line;
  }
  return s;
}

// Checks a summary line: `analysed_secs` as "%dm%ds", then the elapsed time and its ratio.
void expect_summary(const std::string &line, const std::string &name, double analysed_secs) {
  int c = static_cast<int>(analysed_secs);
  std::string head = "Processed " + std::to_string(c / 60) + "m" + std::to_string(c % 60) +
                     "s from '" + name + "' in ";
  ASSERT_EQ(line.substr(0, head.size()), head) << line;
  int em = -1, es = -1;
  ASSERT_EQ(sscanf(line.c_str() + head.size(), "%dm%ds", &em, &es), 2) << line;
  int e = em * 60 + es;
  char want[512];
  if (e == 0)
    snprintf(want, sizeof want, "%s%dm%ds (>%.1fx)\n", head.c_str(), em, es, analysed_secs);
  else
    snprintf(want, sizeof want, "%s%dm%ds (%.1fx)\n", head.c_str(), em, es, analysed_secs / e);
  EXPECT_EQ(line, want);
}

struct Qrn {
  double bin_hz, win_secs, step_secs;
  int32_t bin_start, n_bin;
  std::vector<std::vector<float>> left, right;
};

template <typename T>
T get(const std::string &s, size_t at) {
  T v;
  memcpy(&v, s.data() + at, sizeof v);
  return v;
}

Qrn parse_qrn(const std::string &s) {
  Qrn q{};
  EXPECT_EQ(s.substr(0, 16), std::string("quarn analysis\r\n"));
  q.bin_hz = get<double>(s, 16);
  q.bin_start = get<int32_t>(s, 24);
  q.n_bin = get<int32_t>(s, 28);
  q.win_secs = get<double>(s, 32);
  q.step_secs = get<double>(s, 40);
  size_t rec = 4 + 8 * static_cast<size_t>(q.n_bin);
  EXPECT_EQ((s.size() - 48) % rec, 0u);
  for (size_t at = 48; at + rec <= s.size(); at += rec) {
    EXPECT_EQ(get<int32_t>(s, at), 0x12345678);
    std::vector<float> l(q.n_bin), r(q.n_bin);
    memcpy(l.data(), s.data() + at + 4, 4 * q.n_bin);
    memcpy(r.data(), s.data() + at + 4 + 4 * q.n_bin, 4 * q.n_bin);
    q.left.push_back(l);
    q.right.push_back(r);
  }
  return q;
}

// Amplitudes of bins 0 .. n_bin-1 of one channel of `win_len` frames from
// `first`, by a direct DFT of `fft_len` points with the normalised Blackman
// window, in long double.
std::vector<long double> direct_spectrum(const std::vector<int16_t> &s, long first, int win_len,
                                         int fft_len, int n_bin, int channel) {
  std::vector<long double> w(win_len);
  long double sum = 0;
  for (int i = 0; i < win_len; i++) {
    long double x = ((i + 1.0L) / (win_len + 1) - 0.5L) * 2 * M_PIl;
    w[i] = 0.42L + 0.5L * cosl(x) + 0.08L * cosl(2 * x);
    sum += w[i];
  }
  std::vector<std::complex<long double>> root(fft_len);
  for (int m = 0; m < fft_len; m++) root[m] = std::polar(1.0L, -2 * M_PIl * m / fft_len);
  std::vector<long double> amp(n_bin);
  for (int k = 0; k < n_bin; k++) {
    std::complex<long double> acc = 0;
    for (int i = 0; i < win_len; i++)
      acc += root[(static_cast<long>(k) * i) % fft_len] *
             static_cast<long double>(s[2 * (first + i) + channel]) * w[i];
    amp[k] = std::abs(acc) / (32767 * sum) * (k ? 2 : 1);
  }
  return amp;
}

// Record `rec` of `q` against the direct DFT of the frames from `first`.
void expect_record_matches(const Qrn &q, size_t rec, const std::vector<int16_t> &s, long first,
                           int win_len, int fft_len) {
  ASSERT_LT(rec, q.left.size());
  for (int c = 0; c < 2; c++) {
    std::vector<long double> want = direct_spectrum(s, first, win_len, fft_len, q.n_bin, c);
    const std::vector<float> &got = c ? q.right[rec] : q.left[rec];
    for (int k = 0; k < q.n_bin; k++)
      ASSERT_NEAR(got[k], static_cast<double>(want[k]), 1e-6 + 1e-5 * static_cast<double>(want[k]))
          << "record " << rec << " channel " << c << " bin " << k;
  }
}

// ---- Failures ----

struct RefusedCase {
  const char *label;
  std::string bytes;
  std::string message;
};

TEST(AnalyseFile, RefusedHeadersLeaveNoFile) {
  const std::vector<RefusedCase> cases = {
      {"not a WAV", "RIFF" + le32(4) + "AVI " + chunk("fmt ", fmt_body(1, 2, 8000, 16)),
       "WAV file has invalid headers"},
      {"mono", riff(chunk("fmt ", fmt_body(1, 1, 8000, 16)) + chunk("data", std::string(64, 'a'))),
       "WAV file has 1 channels, expecting 2"},
      {"rate", riff(chunk("fmt ", fmt_body(1, 2, 44100, 16)) + chunk("data", std::string(64, 'a'))),
       "WAV file sampled at 44100Hz, expecting 8000Hz (see -r option)"},
  };
  for (const RefusedCase &c : cases) {
    SCOPED_TRACE(c.label);
    Program p;
    write_file(p / "x.wav", c.bytes);
    ProcResult r = p.run_small({"x.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Problem reading WAV headers on 'x.wav':\n  " + c.message + "\n" + prompt);
    EXPECT_EQ(r.out.find("Processing"), std::string::npos);
    EXPECT_FALSE(file_exists(p / "x.qrn"));
  }
}

TEST(AnalyseFile, MissingRecording) {
  Program p;
  ProcResult r = p.run_small({"missing.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("Can't open file: missing.wav\n") + prompt);
  EXPECT_FALSE(file_exists(p / "missing.qrn"));
}

TEST(AnalyseFile, AnalysisFileCannotBeCreated) {
  Program p;
  write_file(p / "x.wav", stereo_wav(8000, noise(5000, 1)));
  ASSERT_EQ(mkdir((p / "x.qrn").c_str(), 0755), 0);
  ProcResult r = p.run_small({"x.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("Can't create file for writing: x.qrn\n") + prompt);
  EXPECT_EQ(r.out.find("Processing"), std::string::npos);
}

// An analysis file on a full device: the buffered header fails when the file
// is closed, records fail as they go out.
TEST(AnalyseFile, FullDevice) {
  struct Case {
    long frames;
    std::string message;
  };
  for (const Case &c : {Case{3000, "Write error on file: x.qrn"},
                        Case{12000, "Write error on analysis file"}}) {
    SCOPED_TRACE(c.frames);
    Program p;
    write_file(p / "x.wav", stereo_wav(8000, noise(c.frames, 2)));
    ASSERT_EQ(symlink("/dev/full", (p / "x.qrn").c_str()), 0);
    ProcResult r = p.run_small({"x.wav"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message + "\n" + prompt);
  }
}

// ---- Names and the skip rule ----

TEST(AnalyseFile, AnalysisFileNamedAfterRecording) {
  struct Case {
    const char *word, *qrn;
  };
  for (const Case &c : {Case{"SONG.WAV", "SONG.qrn"}, Case{"take1", "take1.qrn"},
                        Case{"sub/b.Wav", "sub/b.qrn"}}) {
    SCOPED_TRACE(c.word);
    Program p;
    mkdir((p / "sub").c_str(), 0755);
    write_file(p / c.word, stereo_wav(8000, noise(4000, 3)));
    ProcResult r = p.run_small({c.word});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file_size(p / c.qrn), 48 + small_record);
  }
}

// A relative path of `length` characters below `root`: 20 directories of 200
// characters, then a file name that ends in `suffix`. The directories are made
// one at a time, since the whole path is too long to name from outside; the
// result is an open descriptor of the innermost one, and `name` its file name.
int deep_dir(const std::string &root, size_t length, const std::string &suffix, std::string &rel,
             std::string &name) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  rel.clear();
  for (int i = 0; i < 20; i++) {
    std::string d(200, char('a' + i));
    mkdirat(fd, d.c_str(), 0755);
    int next = openat(fd, d.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    rel += d + "/";
  }
  name = std::string(length - rel.size() - suffix.size(), 'r') + suffix;
  rel += name;
  return fd;
}

bool exists_at(int fd, const std::string &name) {
  struct stat st;
  return fstatat(fd, name.c_str(), &st, 0) == 0;
}

// The analysis file's path is the in-path and four more characters, which
// must stay within 4094: in-paths of up to 4090 characters are analysed,
// longer ones are fatal, whether or not they end in ".wav".
TEST(AnalyseFile, LongestInPathsForTheAnalysisFileName) {
  struct Case {
    size_t length;
    const char *suffix;
    bool analysed;
  };
  const Case cases[] = {{4090, ".wav", true}, {4090, "", true}, {4091, ".wav", false}, {4091, "", false}};
  std::string wav = stereo_wav(8000, noise(4000, 3));
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " characters, suffix '" << c.suffix << "'");
    Program p;
    std::string rel, name;
    int fd = deep_dir(p.dir.path(), c.length, c.suffix, rel, name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(rel.size(), c.length);
    int out = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    ASSERT_EQ(write(out, wav.data(), wav.size()), ssize_t(wav.size()));
    close(out);
    std::string qrn = name.substr(0, name.size() - strlen(c.suffix)) + ".qrn";

    ProcResult r = p.run_small({rel});
    if (c.analysed) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(exists_at(fd, qrn));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string("StrDupF exceeded buffer\n") + prompt);
      EXPECT_EQ(r.out.find("Processing"), std::string::npos);
      EXPECT_FALSE(exists_at(fd, qrn));
    }
    close(fd);
  }
}

TEST(AnalyseFile, ScanSkipsAnalysedRecordingsCommandLineReplaces) {
  Program p;
  write_file(p / "a.wav", stereo_wav(8000, noise(4000, 4)));
  write_file(p / "a.qrn", "old");
  write_file(p / "b.wav", "not a recording");
  write_file(p / "b.qrn", "old");
  write_file(p / "c.wav", stereo_wav(8000, noise(4000, 5)));

  // From another directory: the scan finds the recordings in the program's.
  ProcResult r = p.run(small, "/");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(p / "a.qrn"), "old");
  EXPECT_EQ(read_file(p / "b.qrn"), "old");
  EXPECT_EQ(file_size(p / "c.qrn"), 48 + small_record);
  EXPECT_EQ(r.out.find("a.wav"), std::string::npos);
  EXPECT_EQ(r.out.find("b.wav"), std::string::npos);
  EXPECT_NE(r.out.find("Processed 0m0s from 'c.wav'"), std::string::npos) << r.out;

  r = p.run_small({"a.wav"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_size(p / "a.qrn"), 48 + small_record);
}

// ---- Progress and windows ----

// The default settings on a minute of sound: 11 windows 5 s apart.
TEST(AnalyseFile, MinuteAtDefaults) {
  Program p(true);
  write_file(p / "x.wav", stereo_wav(44100, tone_pair(44100, 60 * 44100, 200, 210, 10000)));
  ProcResult r = p.run({"x.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string part = progress_part(r.out);
  std::string lines = progress_lines("x.wav", 11, 5);
  ASSERT_EQ(part.substr(0, lines.size()), lines);
  EXPECT_NE(lines.find("Processing 00:55 of 'x.wav' ...\r"), std::string::npos);
  expect_summary(part.substr(lines.size()), "x.wav", 55);
  EXPECT_EQ(file_size(p / "x.qrn"), 1320180);
}

// floor((T - win) / step) + 1 records of 4012 bytes each, none below one window.
TEST(AnalyseFile, RecordCountAndProgress) {
  Program p;
  for (long frames : {0L, 3999L, 4000L, 5999L, 6000L, 24001L}) {
    SCOPED_TRACE(frames);
    write_file(p / "x.wav", stereo_wav(8000, noise(frames, 6)));
    ProcResult r = p.run_small({"x.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    int k = frames < 4000 ? 0 : static_cast<int>((frames - 4000) / 2000 + 1);
    std::string s = read_file(p / "x.qrn");
    EXPECT_EQ(static_cast<long>(s.size()), 48 + k * small_record);
    Qrn q = parse_qrn(s);
    EXPECT_EQ(q.bin_hz, 2.0);
    EXPECT_EQ(q.bin_start, 0);
    EXPECT_EQ(q.n_bin, small_n_bin);
    EXPECT_EQ(q.win_secs, 0.5);
    EXPECT_EQ(q.step_secs, 0.25);
    std::string part = progress_part(r.out);
    std::string lines = progress_lines("x.wav", k, 0.25);
    ASSERT_EQ(part.substr(0, lines.size()), lines);
    expect_summary(part.substr(lines.size()), "x.wav", k * 0.25);
  }
}

// Overlapping windows, and windows that meet: window w is frames w × step on,
// the same as window 0 of a recording that starts there.
TEST(AnalyseFile, OverlappingWindows) {
  struct Case {
    const char *t;
    long win, step;
  };
  for (const Case &c : {Case{"0.5/0.25", 4000, 2000}, Case{"0.25/0.25", 2000, 2000}}) {
    SCOPED_TRACE(c.t);
    Program p;
    std::vector<int16_t> s = noise(c.win + 4 * c.step, 7);
    write_file(p / "a.wav", stereo_wav(8000, s));
    write_file(p / "b.wav", stereo_wav(8000, frames_from(s, 3 * c.step)));
    ProcResult r = p.run({"-r", "8000", "-t", c.t, "-f", "0-1000/2", "a.wav", "b.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    Qrn a = parse_qrn(read_file(p / "a.qrn")), b = parse_qrn(read_file(p / "b.qrn"));
    ASSERT_EQ(a.left.size(), 5u);
    ASSERT_EQ(b.left.size(), 2u);
    for (size_t w = 0; w < 2; w++) {
      EXPECT_EQ(a.left[3 + w], b.left[w]);
      EXPECT_EQ(a.right[3 + w], b.right[w]);
    }
    for (size_t w : {0, 1}) expect_record_matches(a, w, s, w * c.step, c.win, 4000);
  }
}

// Windows of 2000 frames every 4000: the frames between them do not count.
TEST(AnalyseFile, GapFramesSkipped) {
  Program p;
  const long win = 2000, step = 4000, frames = win + 3 * step + 1000;
  std::vector<int16_t> s = noise(frames, 8), g = s, other = noise(frames, 9);
  for (long f = 0; f < frames; f++)
    if (f % step >= win) {
      g[2 * f] = other[2 * f];
      g[2 * f + 1] = other[2 * f + 1];
    }
  write_file(p / "a.wav", stereo_wav(8000, s));
  write_file(p / "g.wav", stereo_wav(8000, g));
  write_file(p / "c.wav", stereo_wav(8000, frames_from(s, step)));
  ProcResult r =
      p.run({"-r", "8000", "-t", "0.25/0.5", "-f", "0-1000/2", "a.wav", "g.wav", "c.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string a = read_file(p / "a.qrn"), c = read_file(p / "c.qrn");
  EXPECT_EQ(static_cast<long>(a.size()), 48 + 4 * small_record);
  EXPECT_EQ(read_file(p / "g.qrn"), a);
  EXPECT_EQ(c.substr(48), a.substr(48 + small_record));
  Qrn q = parse_qrn(a);
  EXPECT_EQ(q.step_secs, 0.5);
  expect_record_matches(q, 1, s, step, win, 4000);
}

// Everything after the data chunk's header is sample data, up to the last whole window.
TEST(AnalyseFile, SampleDataRunsToEndOfFile) {
  Program p;
  std::vector<int16_t> s = noise(4000, 10);
  std::string tail = chunk("LIST", std::string(7992, 'T'));  // 8000 bytes: 2000 more frames
  std::string data = samples_bytes(s);
  std::string fmt = chunk("fmt ", fmt_body(1, 2, 8000, 16));
  write_file(p / "tagged.wav", riff(fmt + chunk("data", data) + tail));
  write_file(p / "plain.wav", riff(fmt + "data" + le32(data.size() + tail.size()) + data + tail));

  struct Extra {
    const char *name;
    std::string bytes;
  };
  const std::vector<Extra> extras = {{"one.wav", "\x01"}, {"two.wav", "\x01\x02"},
                                     {"three.wav", "\x01\x02\x03"}};
  std::vector<std::string> args = small;
  args.insert(args.end(), {"tagged.wav", "plain.wav", "exact.wav"});
  std::string exact = riff(fmt + chunk("data", data));
  write_file(p / "exact.wav", exact);
  for (const Extra &e : extras) {
    write_file(p / e.name, exact + e.bytes);
    args.push_back(e.name);
  }
  ProcResult r = p.run(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_size(p / "tagged.qrn"), 48 + 2 * small_record);
  EXPECT_EQ(read_file(p / "tagged.qrn"), read_file(p / "plain.qrn"));
  EXPECT_EQ(file_size(p / "exact.qrn"), 48 + small_record);
  for (const Extra &e : extras) {
    SCOPED_TRACE(e.name);
    std::string q = e.name;
    q.replace(q.size() - 4, 4, ".qrn");
    EXPECT_EQ(read_file(p / q), read_file(p / "exact.qrn"));
  }
}

// A sparse recording beyond 2^32 bytes with windows of 8 frames every
// 8,000,000 (32 MB): positions, seeks and times stay exact past 32 bits.
TEST(AnalyseFile, RecordingBeyond4GiB) {
  Program p;
  const long long step_bytes = 8000000LL * 4, last = 140;
  std::string head = riff(chunk("fmt ", fmt_body(1, 2, 8000, 16))) + "data" + le32(0xffffffff);
  std::vector<int16_t> window(16);
  for (int i = 0; i < 8; i++) window[2 * i] = 32767;  // left full scale, right silent
  std::string tail = samples_bytes(window);
  off_t at = static_cast<off_t>(head.size() + last * step_bytes);
  ASSERT_GT(at, 0x100000000LL);
  int fd = open((p / "big.wav").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), at), static_cast<ssize_t>(tail.size()));
  close(fd);

  ProcResult r = p.run({"-r", "8000", "-t", "0.001/1000", "-f", "0-1000/2", "big.wav"});
  unlink((p / "big.wav").c_str());
  ASSERT_EQ(r.status, 0) << r.err;
  Qrn q = parse_qrn(read_file(p / "big.qrn"));
  ASSERT_EQ(q.left.size(), static_cast<size_t>(last + 1));
  EXPECT_NEAR(q.left[last][0], 1.0, 1e-6);
  EXPECT_EQ(q.right[last], std::vector<float>(q.n_bin, 0.0f));
  EXPECT_EQ(q.left[last - 1], std::vector<float>(q.n_bin, 0.0f));
  std::string part = progress_part(r.out);
  std::string lines = progress_lines("big.wav", last + 1, 1000);
  ASSERT_EQ(part.substr(0, lines.size()), lines);
  EXPECT_NE(lines.find("Processing 2333:20 of 'big.wav' ...\r"), std::string::npos);
  expect_summary(part.substr(lines.size()), "big.wav", (last + 1) * 1000.0);
}

}  // namespace
