// Start-up of quarn-view as a real process: banner, file list, options and fatal messages.
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "messages.h"
#include "process.h"
#include "qrn.h"
#include "tempdir.h"

namespace {

// A program directory holding a link to the viewer.
struct ProgDir {
  TempDir tmp;
  ProgDir() { link_program(QUARN_VIEW_BIN, tmp.path(), "quarn-view"); }
  std::string operator/(const std::string &name) const { return tmp / name; }
  // The final slash belongs to the directory as the banner prints it.
  std::string dir() const { return tmp.path() + "/"; }
  void add_qrn(const std::string &name) const { write_qrn(tmp / name, QrnHeader{0.1, 0, 2}, {}); }
};

// Runs the viewer from `pd` with the given words after the program path.
// `quit` sends SIGTERM once SDL is up, which the viewer receives as a quit request.
ProcResult run_view(const ProgDir &pd, const std::vector<std::string> &words, bool quit,
                    const std::vector<std::string> &env = {}) {
  // The full path matters, because the viewer takes the directory to scan from its own program
  // path.
  std::vector<std::string> argv{pd / "quarn-view"};
  argv.insert(argv.end(), words.begin(), words.end());
  ProcOptions opt;
  opt.stdin_null = true;
  opt.env = env;
  opt.time_limit = 30;
  // Without the signal the viewer has to end by itself, which is what the tests of fatal messages
  // rely on.
  if (quit) opt.send_signal = SIGTERM;
  return run_process(argv, opt);
}

// The first three lines of the usage text, which the banner shares.
std::string banner(const std::string &dir) {
  std::string u = usage_text;
  // Each outer find starts one past the newline found by the inner one, so third is the index of
  // the third newline. For "a\nb\nc\nd" that is 5, and the six characters kept end with that
  // newline. The usage text needs at least three newlines: a failed find gives npos, and npos + 1
  // wraps to 0.
  size_t third = u.find('\n', u.find('\n', u.find('\n') + 1) + 1);
  return "quarn-view: " + u.substr(0, third + 1) + "\nScanning directory: " + dir + "\n";
}

const char no_files[] =
    "quarn-view: There are no .qrn files ready to display in this directory!\n"
    "You should drag the WAV files in, then run quarn to do the analysis first.\n\n";

TEST(StartupProcess, ListsTheFilesInByteOrderAndRunsUntilQuit) {
  ProgDir pd;
  // In bytes 'B' is 66, 'a' 97 and 'b' 98, so the capital comes first; a sort blind to case would
  // start with a.qrn. The files are created in a different order from the one expected.
  for (const char *name : {"b.qrn", "B.qrn", "a.qrn"}) pd.add_qrn(name);
  ProcResult r = run_view(pd, {}, true);
  EXPECT_EQ(r.err, banner(pd.dir()) + "  B.qrn\n  a.qrn\n  b.qrn\n");
  EXPECT_EQ(r.out, "");
  // handle_event answers SDL_QUIT with exit(0), so zero means the event loop was reached and took
  // the request.
  EXPECT_EQ(r.status, 0);
}

TEST(StartupProcess, TakesOnlyNamesLongerThanTheSuffixEndingInItInAnyCase) {
  ProgDir pd;
  for (const char *name : {"A.QRN", "b.Qrn", "c.qRn"}) pd.add_qrn(name);
  // Taken, each of these would end start-up with a bad header.
  for (const char *name : {".qrn", "qrn", "x.qrn.txt", "x.qr", "song.wav", "dqrn"})
    write_file(pd / name, "not an analysis file");
  // A directory is passed over here for want of the suffix, not for its kind: one named x.qrn is
  // taken and ends start-up.
  mkdir((pd / "sub").c_str(), 0755);
  ProcResult r = run_view(pd, {}, true);
  EXPECT_EQ(r.err, banner(pd.dir()) + "  A.QRN\n  b.Qrn\n  c.qRn\n");
  EXPECT_EQ(r.status, 0);
}

TEST(StartupProcess, OneFileGivesAOneLineList) {
  ProgDir pd;
  pd.add_qrn("only.qrn");
  ProcResult r = run_view(pd, {}, true);
  EXPECT_EQ(r.err, banner(pd.dir()) + "  only.qrn\n");
  EXPECT_EQ(r.status, 0);
}

TEST(StartupProcess, AcceptedCommandLinesStartTheViewer) {
  // The modes with depth 24 would be fatal if read, so a normal start proves that the options had
  // ended before them. The last two stay just inside the limits: 800 pixels of 4 bytes make rows
  // of 3200 bytes with 20000 under 32767, and 32767 pixels of 2 bytes make 65534 of the 65535
  // allowed.
  const std::vector<std::vector<std::string>> lines = {
      {"-W", "640x480"},
      {"-W", "640x480  "},  // blanks after the size
      {"-W", " 640x 480"},  // blanks before a number
      {"-FW", "800x600x16", "640x480"},
      {"-F", "640x480x32"},
      {"-F", "800x600x16", "-W", "640x480"},
      {"-W", "640x480", "-F", "1024x768x32"},
      {"-", "-F", "800x600x24"},          // a lone '-' ends the options
      {"word", "-F", "800x600x24", "-x"},  // so does a word without '-'
      {"-W", "640x480", "extra", "words"},
      {"-W", "40x30"},  // smaller than the panes need
      {"-W", "1x1"},
      {"-F", "800x20000x32"},  // within SDL's 16-bit pitch and coordinates
      {"-F", "32767x10x16"},
  };
  ProgDir pd;
  pd.add_qrn("a.qrn");
  for (const auto &words : lines) {
    std::string shown;
    for (const std::string &w : words) shown += "[" + w + "]";
    ProcResult r = run_view(pd, words, true);
    // The whole text is compared, so even a stray warning on stderr fails the case.
    EXPECT_EQ(r.err, banner(pd.dir()) + "  a.qrn\n") << shown;
    EXPECT_EQ(r.status, 0) << shown;
  }
}

TEST(StartupProcess, BadOptionsEndInTheirFatalMessage) {
  const std::string usage_report = std::string("quarn-view: ") + usage_text + "\n";
  struct Case {
    // Each option letter uses up one following word, so "-FW" with a single word leaves none for W
    // and gives the usage text, as a last "-W" does.
    std::vector<std::string> words;
    std::string err;
  } cases[] = {
      {{"-F", "800x600x24"}, "quarn-view: Bad mode-spec: 800x600x24\n"},
      {{"-F", "800x600"}, "quarn-view: Bad mode-spec: 800x600\n"},
      {{"-F", "800x600x16x"}, "quarn-view: Bad mode-spec: 800x600x16x\n"},
      {{"-F", "800x600x16 x"}, "quarn-view: Bad mode-spec: 800x600x16 x\n"},
      {{"-F", ""}, "quarn-view: Bad mode-spec: \n"},
      {{"-F", "99999999999x600x16"}, "quarn-view: Bad mode-spec: 99999999999x600x16\n"},
      {{"-W", "800x600x16"}, "quarn-view: Bad window size: 800x600x16\n"},
      {{"-W", "800X600"}, "quarn-view: Bad window size: 800X600\n"},
      {{"-W", "800 x600"}, "quarn-view: Bad window size: 800 x600\n"},
      {{"-W", "wide"}, "quarn-view: Bad window size: wide\n"},
      {{"-W", "800x99999999999"}, "quarn-view: Bad window size: 800x99999999999\n"},
      // The first bad option decides; later words are not looked at.
      {{"-W", "1x1", "-F", "1x1x8", "-x"}, "quarn-view: Bad mode-spec: 1x1x8\n"},
      {{"-x"}, usage_report},
      {{"-f", "800x600x16"}, usage_report},
      {{"-w", "640x480"}, usage_report},
      {{"--"}, usage_report},
      {{"-W"}, usage_report},
      {{"-F"}, usage_report},
      {{"-W", "640x480", "-W"}, usage_report},
      {{"-FW", "800x600x16"}, usage_report},
      {{"-Wx", "640x480"}, usage_report},
  };
  ProgDir pd;
  pd.add_qrn("a.qrn");
  for (const Case &c : cases) {
    std::string shown;
    for (const std::string &w : c.words) shown += "[" + w + "]";
    ProcResult r = run_view(pd, c.words, false);
    // Options are read before the banner is written.
    EXPECT_EQ(r.err, c.err) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(r.status, 1) << shown;
  }
}

TEST(StartupProcess, BadAnalysisFilesEndStartUpWithTheirPath) {
  std::string good = qrn_bytes(QrnHeader{0.1, 0, 2}, {});
  std::string wrong_first = good, wrong_last = good;
  wrong_first[0] = 'Q';
  // Together the two changes make the magic check cover index 0 and index 15; a comparison that
  // stopped earlier would accept this one.
  wrong_last[15] = '\r';
  struct Case {
    bool directory;
    // The 47-byte cut keeps the magic intact, so its message shows that a short header is refused
    // for its length.
    std::string content;
    std::string message;
  } cases[] = {
      {true, "", "Error opening file:\n  "},
      {false, "", "Problems reading file header:\n  "},
      {false, good.substr(0, 47), "Problems reading file header:\n  "},
      {false, wrong_first, "Bad magic on file:\n  "},
      {false, wrong_last, "Bad magic on file:\n  "},
  };
  for (const Case &c : cases) {
    // A new directory for each case, since x.qrn is a directory in one and a file in the others.
    ProgDir pd;
    std::string path = pd / "x.qrn";
    if (c.directory)
      mkdir(path.c_str(), 0755);
    else
      write_file(path, c.content);
    ProcResult r = run_view(pd, {}, false);
    EXPECT_EQ(r.err, banner(pd.dir()) + "quarn-view: " + c.message + path + "\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(StartupProcess, ABadFileStopsTheViewerWhateverTheOthersAre) {
  ProgDir pd;
  pd.add_qrn("a.qrn");
  pd.add_qrn("c.qrn");
  // The bad file sits between two good ones in list order, so checking just the first or the last
  // would miss it.
  write_file(pd / "b.qrn", "short");
  ProcResult r = run_view(pd, {}, false);
  EXPECT_NE(r.err.find("quarn-view: Problems reading file header:\n  " + (pd / "b.qrn") + "\n"),
            std::string::npos);
  EXPECT_EQ(r.err.find("  a.qrn\n"), std::string::npos);  // the list is not reached
  EXPECT_EQ(r.status, 1);
}

TEST(StartupProcess, NoAnalysisFileEndsWithTheMessageAndAnEmptyLine) {
  ProgDir pd;
  write_file(pd / "song.wav", "RIFF");
  ProcResult r = run_view(pd, {}, false);
  // With nothing to list, the message follows the banner at once.
  EXPECT_EQ(r.err, banner(pd.dir()) + no_files);
  EXPECT_EQ(r.status, 1);
}

TEST(StartupProcess, ABareProgramNameScansNoDirectory) {
  ProgDir pd;
  pd.add_qrn("a.qrn");
  ProcOptions opt;
  opt.stdin_null = true;
  // The current directory does hold a.qrn, so a viewer that fell back to it would start instead of
  // failing.
  opt.cwd = pd.tmp.path();
  opt.time_limit = 30;
  ProcResult r = run_process({"quarn-view"}, opt);
  EXPECT_EQ(r.err, banner("") + "quarn-view: Error accessing directory: \n");
  EXPECT_EQ(r.status, 1);
}

TEST(StartupProcess, AScreenSDLCannotDescribeIsAModeItCouldNotSet) {
  ProgDir pd;
  pd.add_qrn("a.qrn");
  // Both rows need 65536 bytes, one more than allowed: 16384 × 4 and 32768 × 2. The first width is
  // within the side limit, so it fails on row length alone, while the second breaks both limits.
  struct {
    const char *mode, *size, *bpp;
  } cases[] = {{"16384x10x32", "16384x10", "32"}, {"32768x10x16", "32768x10", "16"}};
  for (const auto &c : cases) {
    ProcResult r = run_view(pd, {"-F", c.mode}, false);
    // The file list comes first because the video mode is set after the files have been checked
    // and listed.
    EXPECT_EQ(r.err, banner(pd.dir()) + "  a.qrn\nquarn-view: Couldn't set video mode\n  Screen size " + c.size +
                         " at " + c.bpp + " bits per pixel is beyond rows of 65535 bytes and sides of 32767 pixels\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(StartupProcess, AFailingSDLSetUpIsReportedWithSDLsText) {
  ProgDir pd;
  pd.add_qrn("a.qrn");
  ProcResult r = run_view(pd, {}, false, {"SDL_VIDEODRIVER=no-such-driver"});
  std::string head = banner(pd.dir()) + "  a.qrn\nquarn-view: Couldn't initialize SDL\n  ";
  // Has to stop the test on failure, since the substr below throws when the output is shorter than
  // head.
  ASSERT_EQ(r.err.substr(0, head.size()), head);
  std::string sdl_text = r.err.substr(head.size());
  EXPECT_GT(sdl_text.size(), 1u);
  // The first newline must also be the last character, so SDL's text is one line. Empty output
  // would pass this check, as size() - 1 wraps to npos, which is why the length is checked before
  // it.
  EXPECT_EQ(sdl_text.find('\n'), sdl_text.size() - 1);
  EXPECT_EQ(r.status, 1);
}

}  // namespace
