// Checked writes of the fields of an analysis file, and the rule that names it.
#include "qrn_write.h"

#include <cstddef>
#include <cstring>

#include "../common/alloc.h"
#include "../common/qrn_format.h"
#include "../common/suffix.h"
#include "messages.h"

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "binary32 and binary64 fields");

// Writes `n` bytes as one field. A record holds up to hundreds of thousands
// of fields, so while the stream's put area (glibc's _IO_write_ptr ..
// _IO_write_end, the one that putc_unlocked fills) has room the field is
// copied straight into it; otherwise fwrite_unlocked hands it over and
// reports a short write. The analyser is single-threaded and needs no lock.
static void write_bytes(FILE *out, const void *bytes, size_t n) {
  if (out->_IO_write_end - out->_IO_write_ptr >= static_cast<ptrdiff_t>(n)) {
    memcpy(out->_IO_write_ptr, bytes, n);
    out->_IO_write_ptr += n;
  } else if (fwrite_unlocked(bytes, n, 1, out) != 1) {
    error("Write error on analysis file");
  }
}

// Writes the low `n` bytes of `bits` (n ≤ 8), least significant first.
static void write_le(FILE *out, uint64_t bits, size_t n) {
  unsigned char bytes[8];
  for (size_t i = 0; i < n; i++) bytes[i] = static_cast<unsigned char>(bits >> 8 * i);
  write_bytes(out, bytes, n);
}

void write_double(FILE *out, double v) {
  uint64_t bits;
  memcpy(&bits, &v, sizeof bits);
  write_le(out, bits, 8);
}

void write_float(FILE *out, double v) {
  float f = static_cast<float>(v);  // round to nearest binary32, ties to even
  uint32_t bits;
  memcpy(&bits, &f, sizeof bits);
  write_le(out, bits, 4);
}

void write_int(FILE *out, int32_t v) { write_le(out, static_cast<uint32_t>(v), 4); }

void write_magic(FILE *out) { write_bytes(out, QRN_MAGIC, QRN_MAGIC_LEN); }

void write_analysis_header(FILE *out, double bin_hz, int32_t bin_start, int32_t n_bin,
                           double win_secs, double step_secs) {
  write_magic(out);
  write_double(out, bin_hz);
  write_int(out, bin_start);
  write_int(out, n_bin);
  write_double(out, win_secs);
  write_double(out, step_secs);
}

char *qrn_path_for(const char *in_path) {
  // Formed from the whole in-path and four more characters, so that any
  // in-path longer than 4090 characters exceeds StrDupF's limit, whatever its suffix.
  char *out = StrDupF("%s.qrn", in_path);
  // The length test counts the whole path, so "dir/.wav" becomes "dir/.qrn".
  if (has_suffix(in_path, ".wav")) strcpy(out + strlen(in_path) - 4, ".qrn");
  return out;
}
