// The analysis file's field writes on real streams, their failure, and the analysis file name rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qrn_write.h"
#include "tempdir.h"

namespace {

// What `write` puts into a fresh file through a stream of `buffer` bytes
// (0: the stream's own buffer).
std::string written(const std::function<void(FILE *)> &write, size_t buffer = 0) {
  TempDir dir;
  std::string path = dir / "f.qrn";
  FILE *out = fopen(path.c_str(), "wb");
  std::vector<char> buf(buffer);
  if (buffer) setvbuf(out, buf.data(), _IOFBF, buffer);
  write(out);
  EXPECT_EQ(fclose(out), 0);
  return read_file(path);
}

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

TEST(QrnWrite, HeaderLayout) {
  std::string h = written([](FILE *out) { write_analysis_header(out, 0.1, 7, 15001, 7.0, 5.0); });
  std::string want = std::string("quarn analysis\r\n") +
                     bytes({0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f}) +  // 0.1
                     bytes({7, 0, 0, 0}) + bytes({0x99, 0x3a, 0, 0}) +          // 7, 15001
                     bytes({0, 0, 0, 0, 0, 0, 0x1c, 0x40}) +                    // 7.0
                     bytes({0, 0, 0, 0, 0, 0, 0x14, 0x40});                     // 5.0
  EXPECT_EQ(h, want);
  EXPECT_EQ(h.size(), 48u);
}

TEST(QrnWrite, IntegersLittleEndian) {
  std::string s = written([](FILE *out) {
    write_int(out, 0x12345678);
    write_int(out, -2);
  });
  EXPECT_EQ(s, bytes({0x78, 0x56, 0x34, 0x12, 0xfe, 0xff, 0xff, 0xff}));
}

// Each value goes out as the nearest binary32; halfway values go to the even one.
TEST(QrnWrite, FloatsRoundToNearest) {
  struct {
    double v;
    uint32_t bits;
  } const cases[] = {
      {0.0, 0x00000000},
      {1.0, 0x3f800000},
      {0.1, 0x3dcccccd},                    // nearer to the value above
      {1 + 0x1p-24 + 0x1p-50, 0x3f800001},  // just above halfway: up
      {1 + 0x1p-23 - 0x1p-50, 0x3f800001},  // just below the upper float
      {1 + 0x1p-24, 0x3f800000},            // halfway: to the even 1.0
      {1 + 3 * 0x1p-24, 0x3f800002},        // halfway: to the even 1 + 2^-22
      {32767.9999999, 0x47000000},          // 32768
  };
  for (const auto &c : cases) {
    std::string s = written([&](FILE *out) { write_float(out, c.v); });
    EXPECT_EQ(s, bytes({static_cast<int>(c.bits & 0xff), static_cast<int>(c.bits >> 8 & 0xff),
                        static_cast<int>(c.bits >> 16 & 0xff), static_cast<int>(c.bits >> 24)}))
        << c.v;
  }
}

// Many fields through buffers of several sizes, so that fields fall across
// the buffer's end, give the same bytes as the fields laid end to end.
TEST(QrnWrite, FieldsAcrossBufferEnds) {
  std::string want;
  for (int i = 0; i < 3000; i++) {
    int32_t n = i * 7919 - 1000000;
    float f = static_cast<float>(i) / 8;
    double d = i * 0.25;
    char b[16];
    for (int j = 0; j < 4; j++) b[j] = static_cast<char>(static_cast<uint32_t>(n) >> 8 * j);
    uint32_t fb;
    memcpy(&fb, &f, 4);
    for (int j = 0; j < 4; j++) b[4 + j] = static_cast<char>(fb >> 8 * j);
    uint64_t db;
    memcpy(&db, &d, 8);
    for (int j = 0; j < 8; j++) b[8 + j] = static_cast<char>(db >> 8 * j);
    want.append(b, 16);
  }
  for (size_t buffer : {0, 1, 7, 13, 4096}) {
    std::string got = written(
        [](FILE *out) {
          for (int i = 0; i < 3000; i++) {
            write_int(out, i * 7919 - 1000000);
            write_float(out, static_cast<double>(i) / 8);
            write_double(out, i * 0.25);
          }
        },
        buffer);
    EXPECT_EQ(got, want) << "buffer " << buffer;
  }
}

// Writing to /dev/full: the write of a field fails, unbuffered at once,
// buffered once the stream's buffer is full. error() then waits for RETURN,
// so standard input comes from /dev/null.
TEST(QrnWriteDeathTest, FailedWriteIsFatal) {
  struct {
    const char *name;
    bool buffered;
    std::function<void(FILE *)> write;
  } const cases[] = {
      {"magic", false, [](FILE *out) { write_magic(out); }},
      {"double", false, [](FILE *out) { write_double(out, 1.5); }},
      {"int", false, [](FILE *out) { write_int(out, 1); }},
      {"float", false, [](FILE *out) { write_float(out, 1.5); }},
      {"header", true,
       [](FILE *out) {
         for (int i = 0; i < 1000; i++) write_analysis_header(out, 0.1, 0, 1, 7, 5);
       }},
      {"floats", true,
       [](FILE *out) {
         for (int i = 0; i < 100000; i++) write_float(out, i);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          if (!freopen("/dev/null", "r", stdin)) abort();
          FILE *out = fopen("/dev/full", "wb");
          if (!out) abort();
          if (!c.buffered) setvbuf(out, nullptr, _IONBF, 0);
          c.write(out);
          fclose(out);
        },
        testing::ExitedWithCode(1),
        "^Write error on analysis file\n\nPress <RETURN> to continue: $");
  }
}

TEST(QrnWrite, AnalysisFileName) {
  struct {
    const char *in, *out;
  } const cases[] = {
      {"song.WAV", "song.qrn"},
      {"SONG.WAV", "SONG.qrn"},
      {"b.wAv", "b.qrn"},
      {"a.wav.wav", "a.wav.qrn"},
      {"take1.aiff", "take1.aiff.qrn"},
      {".wav", ".wav.qrn"},  // only 4 characters
      {"dir/.wav", "dir/.qrn"},
      {"D:\\rec\\x.wav", "D:\\rec\\x.qrn"},
      {"take1", "take1.qrn"},
      {"a.wavx", "a.wavx.qrn"},
      {"wav", "wav.qrn"},
  };
  for (const auto &c : cases) {
    char *got = qrn_path_for(c.in);
    EXPECT_STREQ(got, c.out) << c.in;
    free(got);
  }
}

}  // namespace
