// The analyser's main program: options, banner, wisdom file and the batch of recordings.
#include "quarn.h"

#include <dirent.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fftw3.h>

#include "../common/alloc.h"
#include "../common/progdir.h"
#include "../common/suffix.h"
#include "messages.h"
#include "options.h"
#include "recording.h"
#include "spectrum.h"

// Runs one batch: options are checked, FFTW's wisdom is loaded, the analysis is planned and the
// wisdom saved before the first recording is opened. Named recordings are analysed even if an
// analysis file exists, while the directory scan skips those. progdir must be set before the
// wisdom and scan functions run, and a fatal error in one recording ends the whole batch.
char *progdir;

void load_wisdom() {
  char *path = StrDupF("%s%s", progdir, "quarn.wis");
  FILE *in = fopen(path, "r");
  if (in) {
    // The result is ignored: without wisdom, FFTW measures afresh.
    fftw_import_wisdom_from_file(in);
    fclose(in);
  }
  free(path);
}

void save_wisdom() {
  char *path = StrDupF("%s%s", progdir, "quarn.wis");
  FILE *out = fopen(path, "w");
  if (!out) error("Can't create wisdom file: %s", path);
  fftw_export_wisdom_to_file(out);
  // Closing flushes buffered text, so a full disk may show only here.
  if (fclose(out) != 0) error("Can't create wisdom file: %s", path);
  free(path);
}

void scan_directory() {
  info("Scanning directory: %s", progdir);
  DIR *dir = opendir(progdir);
  if (!dir) error("Error accessing directory");
  while (dirent *entry = readdir(dir))
    if (has_suffix(entry->d_name, ".wav")) analyse_file(progdir, entry->d_name, 0);
  closedir(dir);
}

static void print_banner() {
  info("\"quarn\" binaural beat visual analysis tool, version 1.0.1");
  info("  Copyright (c) 2026 the quarn developers.");
  info("  This program comes with no warranty; you may use and share it freely.");
  info("%s", "");
}

int main(int argc, char **argv) {
  // With the signal ignored, a write past the file-size limit fails with a
  // short count or EFBIG and is reported like any other failed write.
  signal(SIGXFSZ, SIG_IGN);
  set_defaults();
  progdir = program_dir(argv[0]);
  int first = read_options(argc, argv);
  print_banner();
  puts("Initialising FFTW engine ...");
  load_wisdom();
  init_analysis();
  save_wisdom();
  if (first < argc)
    for (int i = first; i < argc; i++) analyse_file(nullptr, argv[i], 1);
  else
    scan_directory();
  wait_return();
  return 0;
}
