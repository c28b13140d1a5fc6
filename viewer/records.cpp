// Loading of the displayed window record from the current recording's analysis file.
#include "records.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>

#include "display.h"
#include "messages.h"
#include "qrn_format.h"

float *dat;
FILE *dat_in;
FileRec *dat_file;
int dat_off;
size_t dat_len;

// Record offsets beyond 2 GiB must reach fseeko unchanged.
static_assert(sizeof(off_t) == 8, "64-bit file offsets");

// Bytes of both channels of a record, 8 × n_bin; 0 when the header claims no bins.
static size_t dat_size(int32_t n_bin) {
  size_t size = 0;
  if (n_bin > 0 && __builtin_mul_overflow(static_cast<size_t>(n_bin), size_t{8}, &size))
    error("Out of mem");
  return size;
}

static void report_corrupt() {
  status("\x8aWARNING:\x80 Corrupt .qrn file: \x8c%s\x80", curr->name);
}

void reload_dat() {
  if (dat_file != curr && dat_in) {
    fclose(dat_in);
    dat_in = nullptr;
  }
  free(dat);
  dat_len = 0;
  // Set before reading, so that a record that fails is not tried again by every repaint.
  dat_file = curr;
  dat_off = curr->off;
  size_t size = dat_size(curr->n_bin);
  // Zeroed, and at least one byte so that dat is never null.
  dat = static_cast<float *>(calloc(size ? size : 1, 1));
  if (!dat) error("Out of mem");
  if (!dat_in) {
    dat_in = fopen(curr->path, "rb");
    if (!dat_in) error("Problems reading file: %s", curr->name);
  }
  // A header without bins has no readable record.
  if (curr->n_bin <= 0) {
    report_corrupt();
    return;
  }
  int64_t pos = qrn_record_offset(curr->off, curr->n_bin);
  unsigned char marker[4];
  if (pos < 0 || fseeko(dat_in, pos, SEEK_SET) != 0 || fread(marker, 1, 4, dat_in) != 4) {
    status("\x8a EOF \x80");
    return;
  }
  // The marker 0x12345678 as it is stored, little-endian.
  if (memcmp(marker, "\x78\x56\x34\x12", 4) != 0) {
    report_corrupt();
    return;
  }
  // dat is still all zero except for what this read stored, which a short read clears.
  size_t got = fread(dat, 1, size, dat_in);
  if (got != size) {
    memset(dat, 0, got);
    report_corrupt();
    return;
  }
  dat_len = 2 * size_t(curr->n_bin);
}
