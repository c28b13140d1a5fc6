// Analysis option values, their defaults and the reading of the command line.
#pragma once

extern double freq_start;  // Hz, lowest frequency stored
extern double freq_end;    // Hz, highest frequency stored
extern double freq_step;   // Hz, wanted spacing of the stored bins
extern double rate;        // Hz, sampling rate every recording must have
extern double win_dur;     // s, analysis window duration
extern double step_dur;    // s, advance from one window to the next

// Sets the option values to their defaults.
void set_defaults();

// Reads the options from argv[1] on; returns the index of the first
// recording name (argc when there is none). Malformed options, and values
// outside the bounds the analysis can work with, end through usage().
int read_options(int argc, char **argv);
