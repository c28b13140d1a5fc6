// The analyser's main program: options, banner, wisdom file and the batch of recordings.
#pragma once

// The program directory with its trailing separator, or "".
extern char *progdir;

// Imports FFTW's wisdom from progdir + "quarn.wis" when that file can be read.
void load_wisdom();

// Writes FFTW's wisdom to progdir + "quarn.wis"; failure is fatal.
void save_wisdom();

// Analyses every recording of the program directory whose name ends in
// ".wav" (any case) and that has no analysis file yet.
void scan_directory();
