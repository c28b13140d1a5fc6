// Whole runs of the analyser: banner, program directory, options reaching the analysis, the batch.
#include <gtest/gtest.h>

#include "main_harness.h"

namespace {

TEST(MainRun, EmptyDirectoryShowsBannerAndScanLine) {
  ProgDir prog;
  ProcResult r = prog.run(kSmall);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + "Scanning directory: " + prog.path() + "/\n");
  EXPECT_EQ(r.err, kPrompt);
}

// The directory part of the program's path is where the scan looks.
TEST(MainRun, RelativeProgramPathScansThatDirectory) {
  ProgDir prog;
  write_file(prog / "a.wav", small_wav());
  ProcResult r = run_process(concat({"./quarn"}, kSmall), in_dir(prog.path()));
  EXPECT_EQ(r.status, 0);
  std::string head = kBanner + "Scanning directory: ./\n";
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_EQ(file_size(prog / "a.qrn"), qrn_size(3, kSmallBins));
}

// Started as plain "quarn" (found relative to the working directory): the
// program directory is empty, the wisdom file lies in the working directory,
// and the empty directory can't be listed.
TEST(MainRun, ProgramPathWithoutDirectory) {
  ProgDir prog;
  write_file(prog / "a.wav", small_wav());
  ProcResult r = run_process(concat({"quarn"}, kSmall), in_dir(prog.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner + "Scanning directory: \n");
  EXPECT_EQ(r.err, "Error accessing directory\n" + kPrompt);
  EXPECT_GT(file_size(prog / "quarn.wis"), 0);
  EXPECT_FALSE(file_exists(prog / "a.qrn"));
}

// With no recording names the program directory is scanned with the default settings.
class DefaultScan : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(DefaultScan, AnalysesDirectoryWithDefaults) {
  ProgDir prog;
  prog.copy_shared_wisdom();
  // One second: shorter than the default 7-second window, so only the header is written.
  write_file(prog / "a.wav", stereo_wav(44100, tone_pair(44100, 44100, 200, 210)));
  ProcResult r = prog.run(GetParam());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, kBanner.size()), kBanner);
  EXPECT_NE(r.out.find("Scanning directory: " + prog.path() + "/\n"), std::string::npos);
  EXPECT_EQ(file_size(prog / "a.qrn"), 48);
  Header h = read_header(prog / "a.qrn");
  // 44100 / 0.1 is 441000 or, in extended precision, 440999 DFT points.
  EXPECT_NEAR(h.bin_hz, 0.1, 1e-6);
  EXPECT_EQ(h.bin_start, 0);
  EXPECT_EQ(h.win_secs, 7.0);
  EXPECT_EQ(h.step_secs, 5.0);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, DefaultScan,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"-"},
                                           std::vector<std::string>{"-d"}));

// Option words as they reach the analysis of a named recording, seen in its
// analysis header. Each case names "x.wav", one second at 8000 Hz.
struct OptionCase {
  const char *name;
  std::vector<std::string> args;
  double bin_hz;
  int32_t n_bin;
  double win_secs, step_secs;
  int records;
};
void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.name; }

class OptionsReachAnalysis : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionsReachAnalysis, HeaderShowsTheSettings) {
  const OptionCase &c = GetParam();
  ProgDir prog;
  write_file(prog / "x.wav", small_wav());
  write_file(prog / "x.qrn", "an older analysis");
  ProcResult r = prog.run(c.args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Scanning directory"), std::string::npos);
  Header h = read_header(prog / "x.qrn");
  EXPECT_EQ(h.magic, std::string("quarn analysis\r\n"));
  EXPECT_EQ(h.bin_hz, c.bin_hz);
  EXPECT_EQ(h.bin_start, 0);
  EXPECT_EQ(h.n_bin, c.n_bin);
  EXPECT_EQ(h.win_secs, c.win_secs);
  EXPECT_EQ(h.step_secs, c.step_secs);
  EXPECT_EQ(file_size(prog / "x.qrn"), qrn_size(c.records, c.n_bin));
}

// Expected set-up at 8000 Hz, from the DFT length search (smallest
// trunc(k × 8000 / step) holding the window) and the band's top bin
// floor(end / 8000 × DFT length + 0.9999).
const OptionCase kOptionCases[] = {
    // 'd' and 'f' share a word; 'f' takes the next word. 4000 frames fit
    // 16000 points: 0.5 Hz bins, 0 to 100 Hz is bins 0 to 200.
    {"LettersShareOneWord", {"-r", "8000", "-t", "0.5/0.25", "-df", "0-100/0.5", "x.wav"},
     0.5, 201, 0.5, 0.25, 3},
    // 'f' takes '0-500/1', 't' the word after it. 32000 frames need k = 4:
    // 32000 points, 0.25 Hz bins, bins 0 to 2000; one second holds no window.
    {"EachLetterTakesTheNextWord", {"-r", "8000", "-ft", "0-500/1", "4/2", "x.wav"},
     0.25, 2001, 4, 2, 0},
    // The later -t wins: 32000 frames, k = 8 at 2 Hz, bins 0 to 4000.
    {"RepeatedOptionLaterWins", {"-r", "8000", "-f", "0-1000/2", "-t", "7/5", "-t", "4/2", "x.wav"},
     0.25, 4001, 4, 2, 0},
    // Blanks may surround the numbers inside a value word.
    {"BlanksAroundRate", {"-r", " 8000 ", "-t", "0.5/0.25", "-f", "0-1000/2", "x.wav"},
     2, kSmallBins, 0.5, 0.25, 3},
    {"BlankAfterDurations", {"-r", "8000", "-t", "0.5/0.25 ", "-f", "0-1000/2", "x.wav"},
     2, kSmallBins, 0.5, 0.25, 3},
    {"LoneDashBeforeOptions", {"-", "-r", "8000", "-t", "0.5/0.25", "-f", "0-1000/2", "x.wav"},
     2, kSmallBins, 0.5, 0.25, 3},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, OptionsReachAnalysis, ::testing::ValuesIn(kOptionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Reading of options stops at the first name: every later word is a name too.
TEST(MainRun, WordsAfterFirstNameAreAllNames) {
  ProgDir prog;
  write_file(prog / "x.wav", small_wav());
  ProcResult r = prog.run(concat(kSmall, {"x.wav", "-f", "0-100/1"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't open file: -f\n" + kPrompt);
  // x.wav was analysed with the small band, not 0 to 100 Hz.
  EXPECT_EQ(read_header(prog / "x.qrn").n_bin, kSmallBins);
  EXPECT_EQ(file_size(prog / "x.qrn"), qrn_size(3, kSmallBins));
  EXPECT_FALSE(file_exists(prog / "-f.qrn"));
}

TEST(MainRun, BatchStopsAtFirstFailingRecording) {
  ProgDir prog;
  write_file(prog / "a.wav", small_wav());
  write_file(prog / "b.wav", "not a recording");
  write_file(prog / "c.wav", small_wav());
  ProcResult r = prog.run(concat(kSmall, {"a.wav", "b.wav", "c.wav"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Problem reading WAV headers on 'b.wav':\n  WAV file has invalid headers\n" +
                       kPrompt);
  EXPECT_EQ(file_size(prog / "a.qrn"), qrn_size(3, kSmallBins));
  EXPECT_FALSE(file_exists(prog / "b.qrn"));
  EXPECT_FALSE(file_exists(prog / "c.qrn"));
  // The wisdom file is written before the first recording and stays.
  EXPECT_GT(file_size(prog / "quarn.wis"), 0);
}

}  // namespace
