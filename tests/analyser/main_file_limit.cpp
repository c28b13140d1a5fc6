// Whole runs under a file-size limit: a write past it ends the run with the message of the write that failed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "main_harness.h"

namespace {

// Settings and a ten-second recording to analyse with them.
struct Setting {
  std::vector<std::string> args;
  uint32_t rate;
  long long records, n_bin;  // window records of the whole recording, bins per record
  const char *summary;       // how the summary line begins
  bool shared_wisdom;        // the default lengths take seconds to plan without it
};

// Windows of 4000 frames every 2000: 39 records of 4012 bytes.
const Setting kSmall10s = {kSmall, 8000, 39, kSmallBins, "Processed 0m9s from 'p.wav'", false};
// One-second windows every second at the default band: 10 records of 120,012 bytes.
const Setting kDefault1s = {{"-t", "1/1"}, 44100, 10, 15001, "Processed 0m10s from 'p.wav'", true};

long long full_size(const Setting &s) { return qrn_size(s.records, s.n_bin); }

// Runs the analyser on a ten-second p.wav in `prog`, which holds `wisdom` as
// its wisdom file unless that is empty, with `limit` bytes as the file-size
// limit (negative for none).
ProcResult run_on(const ProgDir &prog, const Setting &s, const std::string &wisdom,
                  long long limit) {
  if (!wisdom.empty()) write_file(prog / "quarn.wis", wisdom);
  write_file(prog / "p.wav", stereo_wav(s.rate, tone_pair(s.rate, 10 * s.rate, 200, 210)));
  ProcOptions opt;
  opt.stdin_null = true;
  opt.file_size_limit = limit;
  return prog.run(concat(s.args, {"p.wav"}), opt);
}

// A run without a limit, made once per setting: the wisdom it leaves, which
// gives later runs the same plan and so the same amplitudes, and its analysis file.
struct Unlimited {
  std::string wisdom, analysis;
};

const Unlimited &unlimited(const Setting &s) {
  static std::map<const Setting *, Unlimited> runs;
  auto found = runs.find(&s);
  if (found != runs.end()) return found->second;
  ProgDir prog;
  ProcResult r = run_on(prog, s, s.shared_wisdom ? read_file(QUARN_WISDOM) : "", -1);
  EXPECT_EQ(r.status, 0) << r.err;
  return runs[&s] = {read_file(prog / "quarn.wis"), read_file(prog / "p.qrn")};
}

// Which write the limit stops.
enum class Stop { None, Wisdom, Record, Close };

struct LimitCase {
  const char *name;
  const Setting *setting;
  long long limit;  // bytes; negative for none
  Stop stop;
};
void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class FileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimit, WriteBeyondEndsThroughErrorPath) {
  const LimitCase &c = GetParam();
  const Setting &s = *c.setting;
  // The wisdom file is written first: a run that stops there starts without one.
  const std::string wisdom = c.stop == Stop::Wisdom ? "" : unlimited(s).wisdom;
  ProgDir prog;
  ProcResult r = run_on(prog, s, wisdom, c.limit);
  EXPECT_EQ(r.signal, 0);
  const bool summary = r.out.find(s.summary) != std::string::npos;
  switch (c.stop) {
    case Stop::None:
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, kPrompt);
      EXPECT_TRUE(summary) << r.out;
      EXPECT_EQ(file_size(prog / "p.qrn"), full_size(s));
      EXPECT_EQ(read_file(prog / "p.qrn"), unlimited(s).analysis);
      return;
    case Stop::Wisdom:
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "Can't create wisdom file: " + prog.path() + "/quarn.wis\n" + kPrompt);
      EXPECT_EQ(r.out, kBanner);
      // What was written stays: the wisdom up to the limit, and no analysis file.
      EXPECT_EQ(file_size(prog / "quarn.wis"), c.limit);
      if (c.limit > 0) {
        EXPECT_EQ(read_file(prog / "quarn.wis").rfind("(fftw-", 0), 0u);
      }
      EXPECT_FALSE(file_exists(prog / "p.qrn"));
      return;
    case Stop::Record:
    case Stop::Close:
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, (c.stop == Stop::Record ? "Write error on analysis file"
                                               : "Write error on file: p.qrn") +
                           std::string("\n") + kPrompt);
      // The summary line comes before the analysis file is closed.
      EXPECT_EQ(summary, c.stop == Stop::Close) << r.out;
      // The analysis file keeps every byte written before the limit.
      EXPECT_EQ(file_size(prog / "p.qrn"), c.limit);
      EXPECT_EQ(read_file(prog / "p.qrn"), unlimited(s).analysis.substr(0, c.limit));
      return;
  }
}

const LimitCase kLimitCases[] = {
    {"NoLimit", &kSmall10s, -1, Stop::None},
    {"NoLimitDefaultBand", &kDefault1s, -1, Stop::None},
    {"ZeroStopsTheWisdomFile", &kSmall10s, 0, Stop::Wisdom},
    {"InsideTheWisdomFile", &kSmall10s, 500, Stop::Wisdom},
    // 1000 bytes into window record 20.
    {"InsideARecord", &kSmall10s, qrn_size(20, kSmallBins) + 1000, Stop::Record},
    {"InsideARecordDefaultBand", &kDefault1s, qrn_size(4, 15001) + 77777, Stop::Record},
    // The last 40 bytes are still buffered when the analysis file is closed.
    {"OnTheBytesBufferedAtClose", &kSmall10s, full_size(kSmall10s) - 40, Stop::Close},
    {"OnTheBytesBufferedAtCloseDefaultBand", &kDefault1s, 1200128, Stop::Close},
};

INSTANTIATE_TEST_SUITE_P(Limits, FileSizeLimit, ::testing::ValuesIn(kLimitCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
