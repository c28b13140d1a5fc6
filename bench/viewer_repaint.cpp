// Benchmark of a full repaint (time box, both scales, mag pane) of an 800x600 window in each drawing style.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "analysis.h"
#include "display.h"
#include "graphics.h"
#include "magpane.h"
#include "quarn-view.h"
#include "records.h"
#include "scales.h"

namespace {

FileRec rec;

// Amplitude of a full-scale tone at ν window-resolution units (1 / 7 s) from
// its frequency, relative to its peak, through the Blackman window
// 0.42 − 0.5 cos + 0.08 cos: 0.42 D(ν) + 0.25 D(ν ± 1) + 0.04 D(ν ± 2) over
// 0.42, with D(ν) = sin(πν) / (πν).
double blackman_lobe(double nu) {
  auto d = [](double v) { return v == 0 ? 1.0 : std::sin(M_PI * v) / (M_PI * v); };
  return std::fabs(0.42 * d(nu) + 0.25 * (d(nu - 1) + d(nu + 1)) + 0.04 * (d(nu - 2) + d(nu + 2))) / 0.42;
}

// The record of the demo recording (200 Hz left, 210 Hz right, full scale) as
// the default analysis stores it: 0.1 Hz bins from 0 Hz, each tone at its bin
// (2000, 2100) with its window's main lobe and first side lobes around it,
// over a floor of 16-bit quantisation noise.
void demo_record() {
  const int n = rec.n_bin;
  dat = static_cast<float *>(malloc(2 * size_t(n) * sizeof(float)));
  unsigned noise = 1;
  for (int i = 0; i < 2 * n; i++) {
    noise = noise * 1103515245u + 12345u;
    dat[i] = float(noise >> 16 & 0x7fff) / 32768.0f * 2e-5f;
  }
  for (int k = -30; k <= 30; k++) {
    float a = float(blackman_lobe(0.7 * k));  // bin k is 0.1 Hz = 0.7 units away
    dat[2000 + k] += a;
    dat[n + 2100 + k] += a;
  }
  dat_len = 2 * size_t(n);
  dat_file = &rec;
  dat_off = 0;
}

// The demo recording after its first fit in an 800x600 window, its record
// loaded and the grid computed, so that a repaint only paints.
void set_up() {
  static bool done;
  if (done) return;
  done = true;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) abort();
  graphics_init(800, 600, 32);
  disp_font = 16;
  arrange_display();
  memcpy(rec.magic, "quarn analysis\r\n", 16);
  rec.bin_hz = 0.1;
  rec.n_bin = 15001;
  rec.win_secs = 7;
  rec.step_secs = 5;
  rec.name = const_cast<char *>("demo.qrn");
  rec.bright = 64;
  file = curr = &rec;
  n_file = 1;
  demo_record();
  auto_adjust();
  draw_mag();
}

// Arguments: drawing style, brightness.
void BM_Repaint(benchmark::State &state) {
  set_up();
  d_mode = int(state.range(0));
  rec.bright = double(state.range(1));
  for (auto _ : state) {
    draw_tim();
    draw_hsc();
    draw_vsc();
    draw_mag();
  }
  state.counters["pixels"] = double(d_mag_sx) * d_mag_sy;
}
BENCHMARK(BM_Repaint)
    ->ArgNames({"style", "bright"})
    ->ArgsProduct({{-2, -1, 0, 1, 2}, {64, 512}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
