// Builds WAV recordings and raw RIFF chunk sequences for tests.
#include "wav.h"

#include <cmath>

// Builds recordings as byte strings from the inside out: samples and format fields become
// little-endian bytes, chunk() frames them, and riff() puts the outer header in front.
std::string le16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); }

std::string chunk(const std::string &id, const std::string &body, long long size) {
  // A size of 0 or more is stored as given, even where it disagrees with the body.
  std::string c = id + le32(size < 0 ? body.size() : static_cast<uint32_t>(size)) + body;
  // The pad byte is not counted in the stored size: a 3-byte body stores 3 but the chunk takes 12
  // bytes.
  if (body.size() % 2) c += '\0';
  return c;
}

std::string fmt_body(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  // Bytes per frame: 2 channels of 16 bits give 4.
  uint16_t align = channels * bits / 8;
  return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

std::string riff(const std::string &chunks) {
  // The 4 counts "WAVE"; "RIFF" and the size field itself are left out.
  return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks;
}

std::string samples_bytes(const std::vector<int16_t> &samples) {
  std::string s;
  s.reserve(samples.size() * 2);
  for (int16_t v : samples) s += le16(static_cast<uint16_t>(v));
  return s;
}

std::string stereo_wav(uint32_t rate, const std::vector<int16_t> &interleaved) {
  return riff(chunk("fmt ", fmt_body(1, 2, rate, 16)) + chunk("data", samples_bytes(interleaved)));
}

std::vector<int16_t> tone_pair(double rate, long frames, double left_hz, double right_hz,
                               double amp) {
  std::vector<int16_t> s(frames * 2);
  for (long i = 0; i < frames; i++) {
    // Peaks up to 32767 fit int16_t after rounding; both tones start at phase 0, so the first
    // frame is silent.
    s[2 * i] = static_cast<int16_t>(std::lround(amp * std::sin(2 * M_PI * left_hz * i / rate)));
    s[2 * i + 1] = static_cast<int16_t>(std::lround(amp * std::sin(2 * M_PI * right_hz * i / rate)));
  }
  return s;
}
