// Builds WAV recordings and raw RIFF chunk sequences for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Little-endian field encoders.
std::string le16(uint16_t v);
std::string le32(uint32_t v);

// One RIFF chunk: id, 32-bit size and body, plus a pad byte after an odd body.
// `size` overrides the stored size when not -1.
std::string chunk(const std::string &id, const std::string &body, long long size = -1);

// The 16-byte body of a "fmt " chunk.
std::string fmt_body(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits);

// "RIFF" size "WAVE" followed by the given chunks.
std::string riff(const std::string &chunks);

// Interleaved 16-bit samples as little-endian bytes.
std::string samples_bytes(const std::vector<int16_t> &samples);

// A 16-bit stereo PCM recording of the given interleaved samples.
std::string stereo_wav(uint32_t rate, const std::vector<int16_t> &interleaved);

// Interleaved stereo frames of two sinusoids (peak amplitude `amp`), frequencies in Hz.
std::vector<int16_t> tone_pair(double rate, long frames, double left_hz, double right_hz,
                               double amp = 32767);
