// Command lines that end in the usage text: shown before the banner, with the prompt, status 1.
#include <gtest/gtest.h>

#include "main_harness.h"

namespace {

struct UsageCase {
  const char *name;
  std::vector<std::string> args;
};
void PrintTo(const UsageCase &c, std::ostream *os) { *os << c.name; }

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ShowsUsageBeforeAnythingElse) {
  ProgDir prog;
  write_file(prog / "a.wav", small_wav());
  ProcResult r = prog.run(GetParam().args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kUsage + "\n" + kPrompt);
  // Nothing was set up: no wisdom file written, no recording analysed.
  EXPECT_FALSE(file_exists(prog / "quarn.wis"));
  EXPECT_FALSE(file_exists(prog / "a.qrn"));
}

const UsageCase kUsageCases[] = {
    {"LetterAtEndWithoutValue", {"-f"}},
    {"SecondLetterWithoutValue", {"-ft", "0-500/1"}},
    {"RateLetterAfterGoodOptions", {"-f", "0-100/1", "-r"}},
    {"BandMissingStep", {"-f", "0-1500"}},
    {"RateWithUnit", {"-r", "44100Hz"}},
    {"DurationsWithTrailingLetter", {"-t", "7/5x"}},
    {"DurationsWithThirdNumber", {"-t", "7/5/3"}},
    {"EmptyValue", {"-r", ""}},
    {"BlankValue", {"-r", "  "}},
    {"UnknownLetter", {"-x"}},
    {"DoubleDash", {"--"}},
    {"CapitalLetter", {"-F", "0-100/1"}},
    {"DigitAsLetter", {"-d1"}},
    {"ValueInsideOptionWord", {"-f0-100/1"}},
    {"BadLetterAfterGoodOptions", {"-r", "8000", "-dx", "x.wav"}},
    {"BadOptionBeforeNames", {"-x", "a.wav"}},
    // Values outside what the analysis can work with are refused the same way.
    {"ZeroRate", {"-r", "0"}},
    {"NegativeStart", {"-f", "-1-100/1"}},
    {"ZeroStep", {"-f", "0-1500/0"}},
    {"StepBeyondDftLengthSearch", {"-f", "0-1500/1e300"}},
    {"InfiniteStep", {"-f", "0-1500/inf"}},
    {"EmptyWindow", {"-t", "0/5"}},
    {"NoWindowStep", {"-t", "7/0"}},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, UsageError, ::testing::ValuesIn(kUsageCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
