// Runs the built analyser from a temporary program directory, for the tests of its main program.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "process.h"
#include "tempdir.h"
#include "wav.h"

// What the console shows around a run.
inline const std::string kPrompt = "\nPress <RETURN> to continue: ";
inline const std::string kBanner =
    "\"quarn\" binaural beat visual analysis tool, version 1.0.1\n"
    "  Copyright (c) 2026 the quarn developers.\n"
    "  This program comes with no warranty; you may use and share it freely.\n"
    "\n"
    "Initialising FFTW engine ...\n";
inline const std::string kUsage =
    "quarn version 1.0.1\n"
    "Usage: quarn [-f <start>-<end>/<step>] [-t <window-dur-secs>/<step>]\n"
    "             [-r <sampling-rate>] [<files...>]\n"
    "\n"
    "Default is '-f 0-1500/0.1 -t 7/5 -r 44100', i.e. frequency range 0 to 1500Hz, \n"
    "  in steps of 0.1Hz, analysis window of duration 7 seconds, stepping forwards\n"
    "  5 seconds at a time, and expecting a WAV file sampled at 44100Hz.\n"
    "\n"
    "If no files are listed, all WAV files in the *program* directory are\n"
    "analysed; this is for the benefit of Windows users.";

// Settings that plan and analyse in moments: windows of 4000 frames at
// 8000 Hz advancing by 2000, a DFT of 4000 points (2 Hz bins), bins 0 to 500.
inline const std::vector<std::string> kSmall = {"-r", "8000", "-t", "0.5/0.25", "-f", "0-1000/2"};
constexpr int32_t kSmallBins = 501;

// One second at 8000 Hz: three windows of the small settings.
inline std::string small_wav() { return stereo_wav(8000, tone_pair(8000, 8000, 200, 210)); }

// Size of an analysis file of `records` window records of `n_bin` bins.
inline long long qrn_size(long long records, long long n_bin) {
  return 48 + records * (4 + 8 * n_bin);
}

// The fields of an analysis header, read from the file's first 48 bytes.
struct Header {
  std::string magic;
  double bin_hz = 0;
  int32_t bin_start = 0, n_bin = 0;
  double win_secs = 0, step_secs = 0;
};

inline Header read_header(const std::string &path) {
  std::string b = read_file(path);
  Header h;
  if (b.size() < 48) return h;
  h.magic = b.substr(0, 16);
  memcpy(&h.bin_hz, &b[16], 8);
  memcpy(&h.bin_start, &b[24], 4);
  memcpy(&h.n_bin, &b[28], 4);
  memcpy(&h.win_secs, &b[32], 8);
  memcpy(&h.step_secs, &b[40], 8);
  return h;
}

// Run options with `cwd` as the working directory.
inline ProcOptions in_dir(const std::string &cwd) {
  ProcOptions opt;
  opt.cwd = cwd;
  return opt;
}

// A temporary program directory holding a link "quarn" to the built analyser.
struct ProgDir {
  TempDir dir;
  ProgDir() { link_program(QUARN_BIN, dir.path(), "quarn"); }
  std::string operator/(const std::string &name) const { return dir / name; }
  const std::string &path() const { return dir.path(); }
  // Gives the wisdom that the default analysis lengths need, so that their planning is quick.
  void copy_shared_wisdom() const { write_file(dir / "quarn.wis", read_file(QUARN_WISDOM)); }
  // Runs the program by its path in this directory, with the directory as working directory.
  ProcResult run(const std::vector<std::string> &args, ProcOptions opt = {}) const {
    std::vector<std::string> argv = {dir / "quarn"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (opt.cwd.empty()) opt.cwd = dir.path();
    return run_process(argv, opt);
  }
};

// The words of `a` followed by those of `b`.
inline std::vector<std::string> concat(std::vector<std::string> a,
                                       const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
