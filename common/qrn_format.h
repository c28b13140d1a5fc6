// Layout constants of the .qrn analysis file, shared by writer and reader.
#pragma once
#include <cstdint>

// 16 bytes, no terminator is written.
constexpr char QRN_MAGIC[] = "quarn analysis\r\n";
constexpr int QRN_MAGIC_LEN = 16;
constexpr int QRN_HEADER_LEN = 48;
constexpr int32_t QRN_MARKER = 0x12345678;

// Byte offset of window record `w` in a file of `n_bin` bins per channel:
// 48 + w × (4 + 8 × n_bin). Returns -1 when that does not fit 64 bits or the
// inputs are negative (possible only with a damaged header).
inline int64_t qrn_record_offset(int64_t w, int64_t n_bin) {
  int64_t rec, off;
  if (w < 0 || n_bin < 0 || __builtin_mul_overflow(w, 4 + 8 * n_bin, &rec) ||
      __builtin_add_overflow(rec, int64_t{QRN_HEADER_LEN}, &off))
    return -1;
  return off;
}
