// The RETURN prompt that ends every run: what ends the wait, and the exit status after it.
#include <gtest/gtest.h>

#include <algorithm>

#include "main_harness.h"

namespace {

struct ReturnCase {
  const char *name;
  bool complete_run;     // a run that succeeds, or one that ends in a usage error
  std::string input;     // typed on standard input
  bool keep_stdin_open;  // no end of input after it
  bool ends;             // the wait ends without more input
};
void PrintTo(const ReturnCase &c, std::ostream *os) { *os << c.name; }

class ReturnPrompt : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(ReturnPrompt, WaitsForLineEndOrEndOfInput) {
  const ReturnCase &c = GetParam();
  ProgDir prog;
  ProcOptions opt = in_dir(prog.path());
  opt.input = c.input;
  opt.keep_stdin_open = c.keep_stdin_open;
  // A run still waiting is stopped at this limit.
  opt.time_limit = c.ends ? 60 : 2;
  ProcResult r = prog.run(c.complete_run ? kSmall : std::vector<std::string>{"-x"}, opt);
  // The prompt is shown in either case before the wait.
  std::string ending = kPrompt;
  EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), ending.size())), ending);
  if (c.ends) {
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.complete_run ? 0 : 1);
  } else {
    EXPECT_TRUE(r.timed_out);
  }
}

const ReturnCase kReturnCases[] = {
    {"LineFeed", true, "\n", true, true},
    {"CarriageReturn", true, "\r", true, true},
    {"TextThenLineFeed", true, "typed text\n", true, true},
    {"EndOfInput", true, "", false, true},
    {"TextThenEndOfInput", true, "typed text", false, true},
    {"NoLineEnd", true, "typed text", true, false},
    {"NothingTyped", true, "", true, false},
    {"ErrorThenLineFeed", false, "\n", true, true},
    {"ErrorThenEndOfInput", false, "", false, true},
    {"ErrorWithoutLineEnd", false, "typed text", true, false},
};

INSTANTIATE_TEST_SUITE_P(Inputs, ReturnPrompt, ::testing::ValuesIn(kReturnCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
