// The wisdom file quarn.wis in the program directory: read if it can be, written on every run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include <fftw3.h>

#include "main_harness.h"

namespace {

// True when FFTW itself takes `text` as wisdom.
bool fftw_accepts(const std::string &text) {
  fftw_forget_wisdom();
  return fftw_import_wisdom_from_string(text.c_str()) == 1;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct BadWisdomCase {
  const char *name;
  bool present;
  std::string content;
};
void PrintTo(const BadWisdomCase &c, std::ostream *os) { *os << c.name; }

class BadWisdom : public ::testing::TestWithParam<BadWisdomCase> {};

TEST_P(BadWisdom, PassedOverSilentlyAndRewritten) {
  const BadWisdomCase &c = GetParam();
  ProgDir prog;
  if (c.present) write_file(prog / "quarn.wis", c.content);
  ProcResult r = prog.run(kSmall);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + "Scanning directory: " + prog.path() + "/\n");
  EXPECT_EQ(r.err, kPrompt);
  std::string wisdom = read_file(prog / "quarn.wis");
  EXPECT_EQ(wisdom.rfind("(fftw-", 0), 0u) << wisdom;
  EXPECT_TRUE(fftw_accepts(wisdom));
}

const BadWisdomCase kBadWisdomCases[] = {
    {"Missing", false, ""},
    {"Empty", true, ""},
    {"NotWisdom", true, "this is no wisdom\n"},
    {"CutShort", true, "(fftw-3.3.10 fftw_wisdom #x4be12fff #x7b2df9b2\n  (fftw_codelet_r2cf_32 0 #x"},
};

INSTANTIATE_TEST_SUITE_P(Files, BadWisdom, ::testing::ValuesIn(kBadWisdomCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The file written holds the wisdom that was read together with what the
// planning of this run added.
TEST(MainWisdom, ImportedWisdomIsWrittenBackWithTheNew) {
  ProgDir prog;
  prog.copy_shared_wisdom();
  std::string before = read_file(prog / "quarn.wis");
  ASSERT_TRUE(fftw_accepts(before));
  ProcResult r = prog.run(kSmall);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string after = read_file(prog / "quarn.wis");
  EXPECT_GT(after.size(), before.size());
  for (const std::string &line : lines_of(before))
    EXPECT_NE(after.find(line + "\n"), std::string::npos) << line;
}

struct UncreatableCase {
  const char *name;
  bool make_directory;                // a directory named quarn.wis, so that opening fails
  std::vector<std::string> launcher;  // words that start the program
};
void PrintTo(const UncreatableCase &c, std::ostream *os) { *os << c.name; }

class UncreatableWisdom : public ::testing::TestWithParam<UncreatableCase> {};

TEST_P(UncreatableWisdom, EndsRunBeforeAnyRecording) {
  const UncreatableCase &c = GetParam();
  ProgDir prog;
  write_file(prog / "a.wav", small_wav());
  if (c.make_directory) {
    ASSERT_EQ(mkdir((prog / "quarn.wis").c_str(), 0755), 0);
  }
  std::vector<std::string> argv = concat(c.launcher, concat({prog / "quarn"}, kSmall));
  ProcResult r = run_process(concat(argv, {"a.wav"}), in_dir(prog.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(r.err, "Can't create wisdom file: " + prog.path() + "/quarn.wis\n" + kPrompt);
  EXPECT_FALSE(file_exists(prog / "a.qrn"));
}

const UncreatableCase kUncreatableCases[] = {
    {"DirectoryInItsPlace", true, {}},
    // A file size limit of 0 lets the file be created but every write to it
    // fail (the limit's signal ignored): the failure shows when it is closed.
    {"WritesFail", false, {"/bin/sh", "-c", "ulimit -f 0; trap '' XFSZ; exec \"$0\" \"$@\""}},
};

INSTANTIATE_TEST_SUITE_P(Files, UncreatableWisdom, ::testing::ValuesIn(kUncreatableCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
