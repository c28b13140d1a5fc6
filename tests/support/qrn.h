// Writes .qrn analysis files for viewer tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct QrnHeader {
  double bin_hz = 0.1;
  int32_t bin_start = 0;
  int32_t n_bin = 0;
  double win_secs = 7.0;
  double step_secs = 5.0;
};

// One window record: left amplitudes then right, n_bin each.
struct QrnRecord {
  std::vector<float> left, right;
  int32_t marker = 0x12345678;
};

// A record of n_bin zero amplitudes in each channel.
QrnRecord zero_record(int32_t n_bin);

// The 48-byte header followed by the records, as the analyser lays them out.
std::string qrn_bytes(const QrnHeader &h, const std::vector<QrnRecord> &records);
void write_qrn(const std::string &path, const QrnHeader &h, const std::vector<QrnRecord> &records);
