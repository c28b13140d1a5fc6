// libFuzzer target: arbitrary bytes as a recording's start, through read_wav_headers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "options.h"
#include "recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  rate = 44100;
  FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "rb");
  if (!in) return 0;
  free(read_wav_headers(in));
  fclose(in);
  return 0;
}
