// Analysis option values, their defaults and the reading of the command line.
#include "options.h"

double freq_start, freq_end, freq_step, rate, win_dur, step_dur;

void set_defaults() {
  freq_start = 0;
  freq_end = 1500;
  freq_step = 0.1;
  rate = 44100;
  win_dur = 7;
  step_dur = 5;
}
