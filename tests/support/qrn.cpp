// Writes .qrn analysis files for viewer tests.
#include "qrn.h"

#include <cstring>

#include "tempdir.h"

// Serialises a header and its records into one byte string, each value copied in the machine's own
// byte order without padding, and writes that to a file.
template <typename T>
static void put(std::string &s, T v) {
  char b[sizeof v];
  memcpy(b, &v, sizeof v);
  s.append(b, sizeof v);
}

QrnRecord zero_record(int32_t n_bin) {
  QrnRecord r;
  r.left.assign(n_bin, 0.0f);
  r.right.assign(n_bin, 0.0f);
  return r;
}

std::string qrn_bytes(const QrnHeader &h, const std::vector<QrnRecord> &records) {
  // 16 bytes of text, then 8 + 4 + 4 + 8 + 8 for the fields: 48 in all.
  std::string s = "quarn analysis\r\n";
  put(s, h.bin_hz);
  put(s, h.bin_start);
  put(s, h.n_bin);
  put(s, h.win_secs);
  put(s, h.step_secs);
  for (const QrnRecord &r : records) {
    put(s, r.marker);
    for (float v : r.left) put(s, v);
    for (float v : r.right) put(s, v);
  }
  return s;
}

void write_qrn(const std::string &path, const QrnHeader &h, const std::vector<QrnRecord> &records) {
  write_file(path, qrn_bytes(h, records));
}
