// Analysis of one WAV recording: header check, sliding window and progress report.
#include "recording.h"

#include <sys/types.h>

#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "../common/alloc.h"
#include "messages.h"
#include "options.h"
#include "qrn_write.h"
#include "spectrum.h"

// The sample buffer is handed to analyse_window as the file stores it.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "samples are read as little-endian int16");
// Recordings and their chunk sizes pass 2^31 and 2^32 bytes.
static_assert(sizeof(off_t) >= 8, "64-bit file offsets needed");

static const char invalid_headers[] = "WAV file has invalid headers";

static uint32_t get_le16(const unsigned char *p) { return p[0] | p[1] << 8; }

static uint32_t get_le32(const unsigned char *p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The first 16 bytes of a "fmt " body; null when they describe 16-bit stereo PCM at `rate`.
static char *check_fmt(const unsigned char *b) {
  uint32_t tag = get_le16(b), channels = get_le16(b + 2), bits = get_le16(b + 14);
  int32_t file_rate = static_cast<int32_t>(get_le32(b + 4));  // stored unsigned, read as signed
  if (tag != 1) return StrDupF("WAV file has unexpected format tag: %d", static_cast<int>(tag));
  if (channels != 2)
    return StrDupF("WAV file has %d channels, expecting 2", static_cast<int>(channels));
  if (file_rate != rate)
    return StrDupF("WAV file sampled at %dHz, expecting %gHz (see -r option)", file_rate, rate);
  if (bits != 16)
    return StrDupF("WAV file has %d-bit samples, expecting 16-bit", static_cast<int>(bits));
  return nullptr;
}

char *read_wav_headers(FILE *in) {
  unsigned char riff[12];
  if (fread(riff, 1, 12, in) != 12 || memcmp(riff, "RIFF", 4) != 0 ||
      memcmp(riff + 8, "WAVE", 4) != 0)
    return StrDup(invalid_headers);
  for (;;) {
    unsigned char head[8];
    if (fread(head, 1, 8, in) != 8) return StrDup(invalid_headers);
    if (memcmp(head, "data", 4) == 0) return nullptr;
    // Bytes of the body consumed so far; the next header follows the body
    // and, after a body of odd size, one pad byte.
    off_t consumed = 0;
    if (memcmp(head, "fmt ", 4) == 0) {
      unsigned char body[16];
      if (fread(body, 1, 16, in) != 16) return StrDup(invalid_headers);
      if (char *msg = check_fmt(body)) return msg;
      consumed = 16;
    }
    off_t size = get_le32(head + 4);
    // Negative only for a "fmt " body under 16 bytes: back to that chunk's end.
    if (fseeko(in, size + (size & 1) - consumed, SEEK_CUR) != 0) return StrDup(invalid_headers);
  }
}

// Writes the analysis header for the run's analysis set-up.
static void write_header(FILE *out) {
  write_analysis_header(out, rate / fft_len, bin_start, bin_end - bin_start + 1, win_len / rate,
                        step_len / rate);
}

// Progress line for the window starting at frame `pos`, overwritten by the next line.
static void show_progress(int64_t pos, const char *name) {
  int64_t s = static_cast<int64_t>(pos / rate);  // whole seconds into the recording
  printf("Processing %02" PRId64 ":%02" PRId64 " of '%s' ...\r", s / 60, s % 60, name);
  fflush(stdout);
}

// Summary line: `pos` frames analysed (windows × step) in `e` wall-clock seconds.
static void show_summary(int64_t pos, time_t e, const char *name) {
  double c = pos / rate;
  int64_t cs = static_cast<int64_t>(c);
  int64_t es = e;
  // Under a second of elapsed time gives no ratio; the lower bound c / 1 stands for it.
  char ratio[400];
  snprintf(ratio, sizeof ratio, es == 0 ? ">%.1f" : "%.1f", es == 0 ? c : c / es);
  printf("Processed %" PRId64 "m%" PRId64 "s from '%s' in %" PRId64 "m%" PRId64 "s (%sx)\n",
         cs / 60, cs % 60, name, es / 60, es % 60, ratio);
}

// Slides the window over the sample data from the stream's position to its
// end, appending one window record per complete window. Returns the frame
// position reached: the number of windows times step_len.
static int64_t analyse_samples(FILE *in, FILE *out, int16_t *buf, const char *name) {
  const size_t full = 2 * static_cast<size_t>(win_len);  // samples in a full window
  size_t fill = 0;
  int64_t pos = 0;
  for (;;) {
    show_progress(pos, name);
    fill += fread(buf + fill, 2, full - fill, in);
    if (fill < full) {
      if (ferror(in)) error("Read error on input file: %s  ", name);
      return pos;
    }
    analyse_window(buf, out);
    if (step_len <= win_len) {
      // The last win_len - step_len frames open the next window.
      fill = 2 * static_cast<size_t>(win_len - step_len);
      memmove(buf, buf + 2 * static_cast<size_t>(step_len), fill * 2);
    } else {
      // Skip the frames between this window and the next unread.
      if (fseeko(in, static_cast<off_t>(step_len - win_len) * 4, SEEK_CUR) != 0)
        error("Read error on input file: %s  ", name);
      fill = 0;
    }
    pos += step_len;
  }
}

void analyse_file(const char *dir, const char *name, int force) {
  int16_t *buf = static_cast<int16_t *>(Alloc(static_cast<size_t>(win_len) * 4));
  time_t start = time(nullptr);
  char *in_path = StrDupF("%s%s", dir ? dir : "", name);
  char *out_path = qrn_path_for(in_path);

  if (FILE *old = fopen(out_path, "rb")) {
    fclose(old);
    if (!force) {
      free(buf);
      free(in_path);
      free(out_path);
      return;
    }
  }
  FILE *in = fopen(in_path, "rb");
  if (!in) error("Can't open file: %s", name);
  if (char *msg = read_wav_headers(in))
    error("Problem reading WAV headers on '%s':\n  %s", name, msg);
  FILE *out = fopen(out_path, "wb");
  if (!out) error("Can't create file for writing: %s", out_path);
  write_header(out);

  int64_t pos = analyse_samples(in, out, buf, name);
  show_summary(pos, time(nullptr) - start, name);

  if (fclose(out) != 0) error("Write error on file: %s", out_path);
  if (fclose(in) != 0) error("Input error on file: %s", name);
  free(buf);
  free(in_path);
  free(out_path);
}
