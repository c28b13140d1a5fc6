// The bounds that read_options puts on the option values, each tried just inside and just outside.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "options.h"

namespace {

struct BoundCase {
  const char *name;
  std::vector<std::string> args;  // the words after the program name
  bool accepted;
};
void PrintTo(const BoundCase &c, std::ostream *os) { *os << c.name; }

// Reads the options of `args` from fresh defaults, as main does.
int read_words(const std::vector<std::string> &args) {
  std::vector<std::string> words = {"quarn"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  set_defaults();
  return read_options(static_cast<int>(words.size()), argv.data());
}

class OptionBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(OptionBounds, AcceptsOrRefusesAsUsage) {
  const BoundCase &c = GetParam();
  // Run in a child, since a refusal ends the process; it waits for RETURN
  // first, and an empty input ends that wait. An accepted line leaves with
  // status 0 when the reading stopped after the last word.
  auto read_in_child = [&c] {
    if (!freopen("/dev/null", "r", stdin)) abort();
    exit(read_words(c.args) == static_cast<int>(c.args.size()) + 1 ? 0 : 2);
  };
  if (c.accepted)
    EXPECT_EXIT(read_in_child(), ::testing::ExitedWithCode(0), "");
  else
    EXPECT_EXIT(read_in_child(), ::testing::ExitedWithCode(1), "Usage: quarn");
}

// 1 / (2^31 - 1) to 17 digits: the smallest step whose DFT length, about
// 2^31 - 1 at rate 1, still fits 32 bits.
std::string smallest_fitting_step() {
  char buf[40];
  snprintf(buf, sizeof buf, "0-0/%.17g", 1.0 / 2147483647.0);
  return buf;
}

const BoundCase kBoundCases[] = {
    {"Defaults", {}, true},
    // rate > 0 and finite. 2^-20 Hz with windows of 2^20 s holds exactly one frame.
    {"TinyRate", {"-r", "9.5367431640625e-07", "-t", "1048576/1048576", "-f", "0-0/9.5367431640625e-07"}, true},
    {"ZeroRate", {"-r", "0"}, false},
    {"NegativeRate", {"-r", "-44100"}, false},
    {"InfiniteRate", {"-r", "inf"}, false},
    {"NanRate", {"-r", "nan"}, false},
    // freq_step > 0 and finite.
    {"SmallestFittingStep", {"-r", "1", "-t", "1/1", "-f", smallest_fitting_step()}, true},
    {"StepWithDftLengthOf2To31", {"-r", "1", "-t", "1/1", "-f", "0-0/0x1p-31"}, false},
    {"ZeroStep", {"-f", "0-1500/0"}, false},
    {"NegativeStep", {"-f", "0-1500/-0.1"}, false},
    {"InfiniteStep", {"-f", "0-1500/inf"}, false},
    {"NanStep", {"-f", "0-1500/nan"}, false},
    {"HugeStep", {"-f", "0-1500/1e300"}, false},
    // The multiple k of the DFT length search must fit 32 bits: at rate 1 and a
    // one-frame window, a step of s Hz needs k = s.
    {"LargestStepSearchable", {"-r", "1", "-t", "1/1", "-f", "0-0/2147483647"}, true},
    {"StepBeyondSearch", {"-r", "1", "-t", "1/1", "-f", "0-0/2147483648"}, false},
    // freq_start >= 0 and finite.
    {"ZeroStart", {"-f", "0-100/1"}, true},
    {"NegativeStart", {"-f", "-0.001-100/1"}, false},
    {"InfiniteStart", {"-f", "inf-100/1"}, false},
    {"NanStart", {"-f", "nan-100/1"}, false},
    // freq_end >= 0 and finite.
    {"ZeroEnd", {"-f", "0-0/1"}, true},
    {"NegativeEnd", {"-f", "0--0.001/1"}, false},
    {"InfiniteEnd", {"-f", "0-inf/1"}, false},
    {"NanEnd", {"-f", "0-nan/1"}, false},
    // rate × win_dur >= 1: 1024 Hz × 2^-10 s is exactly one frame.
    {"OneFrameWindow", {"-r", "1024", "-t", "0.0009765625/1"}, true},
    {"WindowUnderOneFrame", {"-r", "1024", "-t", "0.0009765/1"}, false},
    {"NegativeWindow", {"-t", "-7/5"}, false},
    {"InfiniteWindow", {"-t", "inf/5"}, false},
    {"NanWindow", {"-t", "nan/5"}, false},
    // trunc(rate × win_dur) <= 2^31 - 1.
    {"LargestWindow", {"-r", "2147483647.5", "-t", "1/1", "-f", "0-0/1"}, true},
    {"WindowOf2To31Frames", {"-r", "2147483648", "-t", "1/1", "-f", "0-0/1"}, false},
    {"WindowBeyondDoubleRange", {"-r", "1e300", "-t", "1e300/1", "-f", "0-0/1e300"}, false},
    // rate × step_dur >= 1.
    {"OneFrameStep", {"-r", "1024", "-t", "1/0.0009765625"}, true},
    {"StepUnderOneFrame", {"-r", "1024", "-t", "1/0.0009765"}, false},
    {"ZeroWindowStep", {"-t", "7/0"}, false},
    {"InfiniteWindowStep", {"-t", "7/inf"}, false},
    {"NanWindowStep", {"-t", "7/nan"}, false},
    // trunc(rate × step_dur) <= 2^31 - 1.
    {"LargestWindowStep", {"-r", "1", "-t", "1/2147483647.9", "-f", "0-0/1"}, true},
    {"WindowStepOf2To31Frames", {"-r", "1", "-t", "1/2147483648", "-f", "0-0/1"}, false},
    {"HugeWindowStep", {"-t", "7/1e300"}, false},
    // The bounds apply to the values in force after all options.
    {"BadValueReplacedLater", {"-t", "0/0", "-t", "7/5"}, true},
    {"GoodValueReplacedLater", {"-t", "7/5", "-t", "0/0"}, false},
};

INSTANTIATE_TEST_SUITE_P(Values, OptionBounds, ::testing::ValuesIn(kBoundCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
