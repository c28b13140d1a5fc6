// The scan of the program directory: which entries are analysed, in which order, and the skip rule.
#include <gtest/gtest.h>

#include <dirent.h>
#include <strings.h>

#include "main_harness.h"

namespace {

// The entry names of `dir` in listing order.
std::vector<std::string> listing(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent *e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

// The recording names of the summary lines, in the order they were printed.
std::vector<std::string> processed_names(const std::string &out) {
  std::vector<std::string> names;
  const std::string tag = "Processed ";
  for (size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1)) {
    size_t open = out.find(" from '", at) + 7;
    names.push_back(out.substr(open, out.find('\'', open) - open));
  }
  return names;
}

TEST(MainScan, AnalysesWavEndingsInAnyCaseInListingOrder) {
  ProgDir prog;
  const std::vector<std::string> wavs = {"A.WAV", "b.Wav", "c.wav", "d.wAV"};
  // Every other entry holds a good recording as well, so analysing it by
  // mistake would leave an analysis file.
  const std::vector<std::string> others = {"x.qrn", "x.wav.qrn", ".wav", "wav", "a.wavx", "xwav"};
  for (const std::string &n : wavs) write_file(prog / n, small_wav());
  for (const std::string &n : others) write_file(prog / n, small_wav());
  std::vector<std::string> expected_order;
  for (const std::string &n : listing(prog.path()))
    if (n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".wav") == 0)
      expected_order.push_back(n);
  ASSERT_EQ(expected_order.size(), wavs.size());

  ProcResult r = prog.run(kSmall);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, kPrompt);
  EXPECT_EQ(processed_names(r.out), expected_order);
  for (const char *n : {"A.qrn", "b.qrn", "c.qrn", "d.qrn"})
    EXPECT_EQ(file_size(prog / n), qrn_size(3, kSmallBins)) << n;
  for (const char *n : {"x.qrn.qrn", "x.wav.qrn.qrn", ".qrn", "wav.qrn", "a.wavx.qrn", "xwav.qrn"})
    EXPECT_FALSE(file_exists(prog / n)) << n;
}

// A recording with an analysis file is passed over without being opened,
// even when it is no recording at all.
TEST(MainScan, PassesOverRecordingsWithAnalysisFile) {
  ProgDir prog;
  write_file(prog / "done.wav", "not a recording");
  write_file(prog / "done.qrn", "kept as it is");
  write_file(prog / "new.wav", small_wav());
  ProcResult r = prog.run(kSmall);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kPrompt);
  EXPECT_EQ(read_file(prog / "done.qrn"), "kept as it is");
  EXPECT_EQ(processed_names(r.out), std::vector<std::string>{"new.wav"});
  EXPECT_EQ(file_size(prog / "new.qrn"), qrn_size(3, kSmallBins));
}

}  // namespace
