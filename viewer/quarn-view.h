// The viewer's main function: start-up, file list and the records of the analysis files.
#pragma once
#include <cstdint>

// One analysis file: its 48-byte header as read, then names and view state.
struct FileRec {
  char magic[16];
  double bin_hz;      // Hz per stored bin
  int32_t bin_start;  // DFT index of the first stored bin
  int32_t n_bin;      // bins per channel in every window record
  double win_secs;    // window length, seconds
  double step_secs;   // window step, seconds
  char *name;         // directory entry name
  char *path;         // progdir + name
  double scale;       // Hz per pixel across the mag pane; 0 until fitted
  double midx;        // carrier at the mag pane's centre
  double midy;        // beat coordinate at the mag pane's centre
  double bright;      // brightness gain
  int32_t off;        // index of the displayed window record
};

extern char *progdir;
extern FileRec *file;
extern int32_t n_file;
extern FileRec *curr;

// Reads the options -F <mode> and -W <size> from the words after argv[0] into the
// screen width, height and depth (0 for a window); a bad option is fatal.
void read_options(int argc, char **argv, int *wid, int *hgt, int *bpp);

// Start-up, then the event loop; never returns.
extern "C" int SDL_main(int argc, char **argv);
