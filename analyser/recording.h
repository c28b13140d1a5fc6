// Analysis of one WAV recording into its analysis file.
#pragma once
#include <cstdio>

// Checks the RIFF/WAVE headers up to the "data" chunk. Returns null with the
// stream at the first sample, or a new message text saying what is wrong.
char *read_wav_headers(FILE *in);

// Analyses the recording `dir` + `name` (or `name` alone when `dir` is null).
// With `force` 0 a recording whose analysis file exists is skipped.
void analyse_file(const char *dir, const char *name, int force);
