// Analysis set-up and the partial-DFT spectrum engine over FFTW.
#pragma once
#include <cstdint>
#include <cstdio>

#include <fftw3.h>

// Set-up values, fixed after init_analysis().
extern int32_t win_len;    // frames per window
extern int32_t step_len;   // frames per window step
extern int32_t fft_len;    // DFT length, at least win_len
extern int32_t bin_start;  // first stored DFT bin
extern int32_t bin_end;    // last stored DFT bin, inclusive
extern double *window;     // normalised Blackman window, win_len values

// Engine state.
extern int32_t n_sub;           // interleaved sub-transforms, a divisor of the DFT length
extern int32_t sub_len;         // length of each sub-transform
extern double *fft_in;          // engine input, DFT length values
extern double *fft_out;         // halfcomplex outputs, n_sub blocks of sub_len
extern fftw_complex *bins;      // DFT bins 0 .. sub_len-1 after fft_run()
extern fftw_complex *twiddle;   // (n_sub-1) × (sub_len-1) factors, row j-1, column k-1
extern fftw_plan plan;

// The DFT length search: the smallest trunc(k × rate / step), k = 1, 2, …,
// that is at least `frames`. Returns -1 when that length, or the k reaching
// it, lies beyond 32-bit signed integers, and when rate or step is not a
// positive number.
int64_t find_fft_len(double rate, double step, int64_t frames);

// Builds window, engine and plan from the option values and normalises the window.
void init_analysis();

// Builds the engine for DFT length n yielding at least bins 0 .. min_len-1.
void fft_setup(int32_t n, int32_t min_len);

// Runs the engine on the present content of fft_in.
void fft_run();

// Appends one window record for `frames` (win_len stereo frames) to `out`.
void analyse_window(const int16_t *frames, FILE *out);
