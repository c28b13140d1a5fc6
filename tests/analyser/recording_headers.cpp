// The WAV header check on in-memory and real streams: every message and every chunk rule.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "options.h"
#include "recording.h"
#include "tempdir.h"
#include "wav.h"

namespace {

const std::string invalid = "WAV file has invalid headers";

struct HeaderCase {
  const char *label;
  std::string head;         // bytes up to the first sample (all bytes for a refused file)
  std::string message;      // expected message, empty when the headers pass
  double rate = 44100;      // the -r value in force
  std::string tail = "";    // bytes after the first sample's position
};

void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.label; }

std::string data_hdr(uint32_t size) { return "data" + le32(size); }

const std::string pcm = fmt_body(1, 2, 44100, 16);
const std::string samples = samples_bytes({1, -2, 3, -4});

// A "fmt " chunk of declared size 0 followed by a 16-byte body that passes at
// 16 Hz: the check reads those 16 bytes, then the next header is read at the
// chunk's end, where the body's first 8 bytes form an unknown chunk of size 16.
std::string fmt_size0_rate16() {
  std::string body = fmt_body(1, 2, 16, 16);
  // Right after the 16 bytes: a header that would send a reader that did not
  // move back past the end of the file.
  return "fmt " + le32(0) + body + "xxxx" + le32(1000) + data_hdr(8);
}

std::vector<HeaderCase> header_cases() {
  return {
      {"empty", "", invalid},
      {"eleven bytes", std::string("RIFF\0\0\0\0WAV", 11), invalid},
      {"not RIFF", "RIFX" + le32(4) + "WAVE" + chunk("fmt ", pcm) + data_hdr(8), invalid},
      {"not WAVE", "RIFF" + le32(4) + "WAVf" + chunk("fmt ", pcm) + data_hdr(8), invalid},
      {"ids are case-sensitive", "riff" + le32(4) + "WAVE" + chunk("fmt ", pcm) + data_hdr(8),
       invalid},
      {"chunk header cut short", riff(chunk("fmt ", pcm) + "data" + std::string(3, '\0')),
       invalid},
      // A short read refuses the file before any format check.
      {"fmt body cut short", riff("fmt " + le32(16) + fmt_body(3, 1, 8000, 8).substr(0, 15)),
       invalid},
      {"short fmt near the end", riff("fmt " + le32(4) + le16(1) + le16(2) + data_hdr(0)), invalid},
      {"no data chunk", riff(chunk("fmt ", pcm) + chunk("LIST", "abcd")), invalid},
      {"DATA is not data", riff(chunk("fmt ", pcm) + chunk("DATA", "abcd")), invalid},
      {"size past end of file", riff(chunk("fmt ", pcm) + "junk" + le32(1000) + "abcd"),
       invalid},
      // 0xffffffff plus its pad byte is 2^32: in 32 bits it would wrap to 0
      // and find the data header that follows directly.
      {"huge size", riff(chunk("fmt ", pcm) + "junk" + le32(0xffffffff) + data_hdr(8)),
       invalid},
      {"extensible format tag", riff(chunk("fmt ", fmt_body(0xfffe, 2, 44100, 16)) + data_hdr(8)),
       "WAV file has unexpected format tag: 65534"},
      {"mono", riff(chunk("fmt ", fmt_body(1, 1, 44100, 16)) + data_hdr(8)),
       "WAV file has 1 channels, expecting 2"},
      {"48000 Hz", riff(chunk("fmt ", fmt_body(1, 2, 48000, 16)) + data_hdr(8)),
       "WAV file sampled at 48000Hz, expecting 44100Hz (see -r option)"},
      {"24-bit", riff(chunk("fmt ", fmt_body(1, 2, 44100, 24)) + data_hdr(8)),
       "WAV file has 24-bit samples, expecting 16-bit"},
      {"tag checked before channels", riff(chunk("fmt ", fmt_body(3, 1, 8000, 8)) + data_hdr(8)),
       "WAV file has unexpected format tag: 3"},
      {"channels before rate", riff(chunk("fmt ", fmt_body(1, 6, 8000, 8)) + data_hdr(8)),
       "WAV file has 6 channels, expecting 2"},
      {"rate before bits", riff(chunk("fmt ", fmt_body(1, 2, 8000, 8)) + data_hdr(8)),
       "WAV file sampled at 8000Hz, expecting 44100Hz (see -r option)"},
      {"rate read as signed", riff(chunk("fmt ", fmt_body(1, 2, 0xffffffff, 16)) + data_hdr(8)),
       "WAV file sampled at -1Hz, expecting 44100Hz (see -r option)"},
      {"fractional -r never matches", riff(chunk("fmt ", pcm) + data_hdr(8)),
       "WAV file sampled at 44100Hz, expecting 44100.5Hz (see -r option)", 44100.5},
      {"every fmt before data is checked",
       riff(chunk("fmt ", pcm) + chunk("fmt ", fmt_body(1, 1, 44100, 16)) + data_hdr(8)),
       "WAV file has 1 channels, expecting 2"},
      // Declared size 0: the 16 bytes read for the check are those of the data header and samples.
      {"short fmt checks following bytes", riff("fmt " + le32(0) + data_hdr(8) + samples),
       "WAV file has unexpected format tag: 24932"},

      {"plain", riff(chunk("fmt ", pcm) + data_hdr(8)), "", 44100, samples},
      {"RIFF size not looked at", "RIFF" + le32(0) + "WAVE" + chunk("fmt ", pcm) + data_hdr(8), "",
       44100, samples},
      {"fmt body of 18 bytes", riff(chunk("fmt ", pcm + le16(0)) + data_hdr(8)), "", 44100,
       samples},
      {"fmt body of 40 bytes", riff(chunk("fmt ", pcm + std::string(24, '\x7f')) + data_hdr(8)),
       "", 44100, samples},
      {"odd fmt body and its pad byte", riff(chunk("fmt ", pcm + "z") + data_hdr(8)), "", 44100,
       samples},
      {"odd unknown chunk and its pad byte",
       riff(chunk("LIST", "abc") + chunk("fmt ", pcm) + chunk("junk", "12345") + data_hdr(8)),
       "", 44100, samples},
      {"unknown chunks skipped",
       riff(chunk("fact", le32(2)) + chunk("fmt ", pcm) + chunk("DATA", "wxyz") +
                chunk("LIST", std::string(300, 'L')) + data_hdr(8)),
       "", 44100, samples},
      {"data before fmt needs no fmt", riff(data_hdr(8)), "", 44100, samples},
      {"data before a bad fmt", riff(data_hdr(8)), "", 44100,
       samples + chunk("fmt ", fmt_body(1, 1, 8000, 8))},
      {"data size not used", riff(chunk("fmt ", pcm) + data_hdr(0xffffffff)), "", 44100,
       samples},
      {"short fmt moves back to its end", riff(fmt_size0_rate16()), "", 16, samples},
  };
}

class ReadWavHeaders : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ReadWavHeaders, MessageAndPosition) {
  const HeaderCase &c = GetParam();
  rate = c.rate;
  std::string bytes = c.head + c.tail;
  FILE *in = fmemopen(bytes.data(), bytes.size(), "rb");
  ASSERT_NE(in, nullptr);
  char *msg = read_wav_headers(in);
  if (c.message.empty()) {
    EXPECT_EQ(msg, nullptr) << msg;
    EXPECT_EQ(ftello(in), static_cast<off_t>(c.head.size()));
    std::string rest(c.tail.size(), '\0');
    EXPECT_EQ(fread(rest.data(), 1, rest.size(), in), rest.size());
    EXPECT_EQ(rest, c.tail);
  } else {
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg, c.message);
  }
  free(msg);
  fclose(in);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadWavHeaders, ::testing::ValuesIn(header_cases()),
                         [](const ::testing::TestParamInfo<HeaderCase> &info) {
                           std::string name;
                           for (const char *p = info.param.label; *p; p++)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// On a real file a chunk of 2^32 - 1 bytes is passed over in 64-bit
// positions: the data header lies beyond byte 2^32 of a sparse file.
TEST(ReadWavHeadersFile, ChunkPast4GiB) {
  rate = 44100;
  TempDir dir;
  std::string path = dir / "big.wav";
  std::string head = riff(chunk("fmt ", pcm) + "junk" + le32(0xffffffff));
  off_t data_at = static_cast<off_t>(head.size()) + 0x100000000LL;  // body + pad byte
  std::string rest = data_hdr(4) + samples_bytes({7, -7});
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(pwrite(fd, rest.data(), rest.size(), data_at), static_cast<ssize_t>(rest.size()));
  close(fd);

  FILE *in = fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  char *msg = read_wav_headers(in);
  EXPECT_EQ(msg, nullptr) << msg;
  EXPECT_EQ(ftello(in), data_at + 8);
  free(msg);
  fclose(in);
}

// Every stored input, among them those that once went wrong, is read to a result.
TEST(ReadWavHeadersFixtures, EveryInputReturns) {
  rate = 44100;
  int n = 0;
  for (const auto &entry :
       std::filesystem::directory_iterator(std::string(QUARN_FIXTURES) + "/wav-headers")) {
    std::string bytes = read_file(entry.path().string());
    FILE *in = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(in, nullptr) << entry.path();
    free(read_wav_headers(in));
    fclose(in);
    n++;
  }
  EXPECT_GT(n, 0);
}

}  // namespace
