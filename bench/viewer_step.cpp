// Benchmark of one step through time in the mag pane (record load and grid) and of the pointer read-out.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <unistd.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "analysis.h"
#include "display.h"
#include "graphics.h"
#include "quarn-view.h"
#include "records.h"

namespace {

const int N_REC = 6;  // window records per file; the step visits them in turn

std::string tmp_dir;
FileRec recs[2];  // the default band and a fine one

template <typename T>
void put(FILE *f, T v) {
  if (fwrite(&v, sizeof v, 1, f) != 1) abort();
}

// Writes an analysis file of N_REC records: low noise with a few tone pairs.
void write_qrn(const std::string &path, double bin_hz, int32_t n_bin) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) abort();
  fwrite("quarn analysis\r\n", 1, 16, f);
  put(f, bin_hz);
  put(f, int32_t{0});
  put(f, n_bin);
  put(f, 7.0);
  put(f, 5.0);
  std::mt19937 g(1);
  std::uniform_real_distribution<float> noise(0, 1e-3f);
  for (int w = 0; w < N_REC; w++) {
    put(f, int32_t{0x12345678});
    for (int ch = 0; ch < 2; ch++)
      for (int32_t b = 0; b < n_bin; b++) {
        bool tone = b % 1237 == (ch ? 101 : 0) + w;
        put(f, tone ? 0.3f : noise(g));
      }
  }
  if (fclose(f) != 0) abort();
}

void init_rec(FileRec &r, const char *name, double bin_hz, int32_t n_bin) {
  std::string path = tmp_dir + "/" + name;
  write_qrn(path, bin_hz, n_bin);
  memcpy(r.magic, "quarn analysis\r\n", 16);
  r.bin_hz = bin_hz;
  r.n_bin = n_bin;
  r.win_secs = 7;
  r.step_secs = 5;
  r.name = strdup(name);
  r.path = strdup(path.c_str());
  r.bright = 1;
}

void remove_files() {
  for (FileRec &r : recs) remove(r.path);
  rmdir(tmp_dir.c_str());
}

// An 800 × 600 dummy-driver screen, so a 752 × 568 mag pane, and the two files.
void set_up() {
  static bool done;
  if (done) return;
  done = true;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) abort();
  graphics_init(800, 600, 32);
  arrange_display();
  char templ[] = "/tmp/viewer_step.XXXXXX";
  if (!mkdtemp(templ)) abort();
  tmp_dir = templ;
  init_rec(recs[0], "default.qrn", 0.1, 15001);
  init_rec(recs[1], "fine.qrn", 0.01, 500001);
  file = recs;
  n_file = 2;
  atexit(remove_files);
}

// Makes recording `which` current at its first fit, zoomed out `zoom_outs` times.
FileRec &view(int which, int zoom_outs) {
  set_up();
  FileRec &r = recs[which];
  curr = &r;
  auto_adjust();
  for (int i = 0; i < zoom_outs; i++) r.scale *= std::sqrt(2.0);
  return r;
}

void step(benchmark::State &state, int which, int zoom_outs) {
  FileRec &r = view(which, zoom_outs);
  int w = 0;
  for (auto _ : state) {
    r.off = w++ % N_REC;
    reload_dat();
    do_analysis();
    benchmark::DoNotOptimize(analysis[0]);
  }
  state.counters["scale"] = r.scale;
}

void pointer(benchmark::State &state, int which, int zoom_outs) {
  FileRec &r = view(which, zoom_outs);
  r.off = 1;
  reload_dat();
  unsigned i = 0;
  for (auto _ : state) {
    i++;
    show_mag_status(int(i * 37 % unsigned(d_mag_sx)), int(i * 53 % unsigned(d_mag_sy)));
  }
}

}  // namespace

BENCHMARK_CAPTURE(step, default_fit, 0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, default_4_zoom_outs, 0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, fine_fit, 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pointer, default_fit, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(pointer, default_4_zoom_outs, 0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(pointer, fine_fit, 1, 0)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
