// Time of one analysed window against a full-length transform, and the share of the record's
// writes.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "options.h"
#include "qrn_write.h"
#include "spectrum.h"

namespace {

struct Setting {
  const char *name;
  double start, end, step;  // the -f values; the other options keep their defaults
};

const Setting settings[] = {
    {"defaults", 0, 1500, 0.1},
    {"-f 0-1500/1", 0, 1500, 1},
    {"-f 0-22050/0.1", 0, 22050, 0.1},
};

int current = -1;                // setting the analysis is set up for
std::vector<int16_t> frames;     // one window of stereo noise
std::vector<double> amplitudes;  // the values of one record, left then right

// Sets the analysis up for setting `s`; each set-up plans anew and leaks the last one.
void use_setting(int s) {
  if (s == current) return;
  set_defaults();
  freq_start = settings[s].start;
  freq_end = settings[s].end;
  freq_step = settings[s].step;
  init_analysis();
  current = s;
  frames.resize(2 * static_cast<size_t>(win_len));
  uint32_t x = 12345;
  for (int16_t &f : frames) {
    x = x * 1664525u + 1013904223u;
    f = static_cast<int16_t>(x >> 16);
  }
  amplitudes.clear();
  for (int c = 0; c < 2; c++) {
    for (int32_t i = 0; i < win_len; i++)
      fft_in[i] = frames[2 * static_cast<size_t>(i) + c] * window[i];
    fft_run();
    for (int32_t k = bin_start; k <= bin_end; k++)
      amplitudes.push_back(std::hypot(bins[k][0], bins[k][1]));
  }
}

FILE *open_sink(bool real_file) {
  FILE *f = real_file ? tmpfile() : fopen("/dev/null", "wb");
  if (!f) abort();
  return f;
}

void bm_analyse_window(benchmark::State &state, int s) {
  use_setting(s);
  FILE *out = open_sink(true);
  for (auto _ : state) {
    rewind(out);
    analyse_window(frames.data(), out);
  }
  fclose(out);
}

// The record's marker and values alone, through the same checked writes.
void bm_writes(benchmark::State &state, int s, bool real_file) {
  use_setting(s);
  FILE *out = open_sink(real_file);
  for (auto _ : state) {
    rewind(out);
    write_int(out, 0x12345678);
    for (double a : amplitudes) write_float(out, a);
  }
  fclose(out);
}

// The engine's sub-transforms alone, for both channels.
void bm_sub_transforms(benchmark::State &state, int s) {
  use_setting(s);
  for (auto _ : state) {
    fftw_execute(plan);
    fftw_execute(plan);
  }
}

// Windowing, a full fft_len-point real-to-complex transform and the moduli
// of the stored bins, for both channels.
void bm_full_transform(benchmark::State &state, int s) {
  use_setting(s);
  static std::map<int32_t, fftw_plan> plans;
  static std::map<int32_t, std::pair<double *, fftw_complex *>> arrays;
  if (!plans.count(fft_len)) {
    double *in = fftw_alloc_real(fft_len);
    fftw_complex *out = fftw_alloc_complex(fft_len / 2 + 1);
    plans[fft_len] = fftw_plan_dft_r2c_1d(fft_len, in, out, FFTW_MEASURE);
    for (int32_t i = 0; i < fft_len; i++) in[i] = 0;
    arrays[fft_len] = {in, out};
  }
  fftw_plan p = plans[fft_len];
  double *in = arrays[fft_len].first;
  fftw_complex *out = arrays[fft_len].second;
  std::vector<double> mod(static_cast<size_t>(bin_end - bin_start + 1));
  for (auto _ : state) {
    for (int c = 0; c < 2; c++) {
      for (int32_t i = 0; i < win_len; i++)
        in[i] = frames[2 * static_cast<size_t>(i) + c] * window[i];
      fftw_execute(p);
      for (int32_t k = bin_start; k <= bin_end; k++)
        mod[k - bin_start] = sqrt(out[k][0] * out[k][0] + out[k][1] * out[k][1]);
      benchmark::DoNotOptimize(mod.data());
    }
  }
}

// Keeps, for the summary, the real time per iteration of every benchmark in
// milliseconds: with --benchmark_repetitions the least of the repetitions,
// which is the least disturbed by other work on the machine.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      auto it = ms.find(r.benchmark_name());
      double t = r.GetAdjustedRealTime();
      if (it == ms.end() || t < it->second) ms[r.benchmark_name()] = t;
    }
  }
};

std::string key(const char *what, int s) { return std::string(what) + "/" + settings[s].name; }

}  // namespace

int main(int argc, char **argv) {
  const int n = sizeof settings / sizeof settings[0];
  for (int s = 0; s < n; s++) {
    benchmark::RegisterBenchmark(key("analyse_window", s).c_str(), bm_analyse_window, s)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(key("full_transform", s).c_str(), bm_full_transform, s)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(key("sub_transforms", s).c_str(), bm_sub_transforms, s)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(key("writes_file", s).c_str(), bm_writes, s, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(key("writes_null", s).c_str(), bm_writes, s, false)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  printf("\n%-16s %12s %12s %7s %12s %12s %8s %12s %8s\n", "setting", "window ms", "full ms",
         "ratio", "sub-fft ms", "writes ms", "share", "to null ms", "share");
  for (int s = 0; s < n; s++) {
    auto get = [&](const char *what) {
      auto it = collector.ms.find(key(what, s));
      return it == collector.ms.end() ? NAN : it->second;
    };
    double win = get("analyse_window"), full = get("full_transform");
    double file = get("writes_file"), null = get("writes_null");
    printf("%-16s %12.3f %12.3f %7.2f %12.3f %12.3f %7.1f%% %12.3f %7.1f%%\n", settings[s].name,
           win, full, win / full, get("sub_transforms"), file, 100 * file / win, null,
           100 * null / win);
  }
  benchmark::Shutdown();
}
