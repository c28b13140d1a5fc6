// Analysis option values, their defaults and the reading of the command line.
#include "options.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "messages.h"
#include "spectrum.h"

double freq_start, freq_end, freq_step, rate, win_dur, step_dur;

void set_defaults() {
  freq_start = 0;
  freq_end = 1500;
  freq_step = 0.1;
  rate = 44100;
  win_dur = 7;
  step_dur = 5;
}

// Parses the value word of option letter `letter` into the option values.
// The closing " %c" catches any character after the numbers and trailing
// blanks, which makes the count differ from the one required.
static void read_value(char letter, const char *value) {
  char extra;
  int count, required;
  switch (letter) {
    case 'f':
      count = sscanf(value, "%lf-%lf/%lf %c", &freq_start, &freq_end, &freq_step, &extra);
      required = 3;
      break;
    case 't':
      count = sscanf(value, "%lf/%lf %c", &win_dur, &step_dur, &extra);
      required = 2;
      break;
    default:
      count = sscanf(value, "%lf %c", &rate, &extra);
      required = 1;
      break;
  }
  if (count != required) usage();
}

// True when `dur` seconds at `rate` make a frame count from 1 to INT32_MAX:
// the product is truncated to whole frames, so it must lie in [1, 2^31).
static bool frames_fit(double dur) {
  double frames = rate * dur;
  return std::isfinite(dur) && frames >= 1 && frames < 2147483648.0;
}

// Refuses option values the analysis set-up can't work with.
static void check_bounds() {
  bool ok = std::isfinite(rate) && rate > 0 && std::isfinite(freq_step) && freq_step > 0 &&
            std::isfinite(freq_start) && freq_start >= 0 && std::isfinite(freq_end) &&
            freq_end >= 0 && frames_fit(win_dur) && frames_fit(step_dur);
  if (!ok || find_fft_len(rate, freq_step, static_cast<int64_t>(rate * win_dur)) == -1) usage();
}

int read_options(int argc, char **argv) {
  int i = 1;
  while (i < argc && argv[i][0] == '-') {
    // Each value letter takes the next word not yet taken up.
    for (const char *p = argv[i++] + 1; *p; p++) {
      if (*p == 'd') continue;
      if ((*p != 'f' && *p != 't' && *p != 'r') || i >= argc) usage();
      read_value(*p, argv[i++]);
    }
  }
  check_bounds();
  return i;
}
