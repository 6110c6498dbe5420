// Shared part of the analysis benchmarks of both cores: random self-dual
// input codes of a given length, the input-code analysis, one enumeration
// level alone and WeightDistribution.  Each benchmark program adds its
// own candidate-code benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/steps.h"
#include "run/generator_state.h"
#include "search/search.h"
#include "tests/support/codes.h"

namespace sdcodes::analysisbench {


using testsupport::Code;

// The timed loops that cycle through codes take index i modulo the number held, so a timing
// averages over several codes instead of resting on one.
constexpr int kCodesPerLength = 16;

// The codes of a length are built on its first request and kept in a static table, whose 43 slots
// admit n up to 42. The seed depends on n alone, so the same codes come back whichever benchmarks
// run and in whatever order: n = 24 gives seed 1258 and dimension 12.
const std::vector<Code>& CodesOfLength(int n) {
  static std::vector<Code> codes[43];
  if (codes[n].empty()) {
    std::mt19937_64 rng(1234 + n);
    for (int i = 0; i < kCodesPerLength; ++i)
      codes[n].push_back(testsupport::RandomSelfDual(n / 2, rng));
  }
  return codes[n];
}

// Only the top left c.k by c.n corner is overwritten; entries of a longer code loaded before stay,
// so the analysis must be given this code's own k and n.
void Load(GeneratorState& s, const Code& c) {
  for (int i = 0; i < c.k; ++i)
    for (int j = 0; j < c.n; ++j) s.analysis.code_matrix[i][j] = c.rows[i][j];
}

// Sets the target dimension and class on the shared global state, so a benchmark that needs other
// values must set them after this call.
void Settings(GeneratorState& s) {
  SetTargetDimension(s, kMaxTargetDimension);
  s.search.current_class = 8;
  // Diagnostics to a null log: nothing printed, nothing awaited.
  static std::FILE* null_log = std::fopen("/dev/null", "w");
  s.run.log_file = null_log;
}

// Input codes: both generator forms built from code_matrix, then the levels.
void BM_AnalyseInputCode(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GeneratorState& s = GlobalState();
  Settings(s);
  const auto& codes = CodesOfLength(n);
  std::size_t i = 0;
  std::int64_t words = 0;
  for (auto _ : state) {
    const Code& c = codes[i++ % codes.size()];
    Load(s, c);
    const std::int32_t k = c.k, len = c.n;
    benchmark::DoNotOptimize(AnalyseRunCode(s.analysis, s.run, s.search.current_class,
                                            s.search.word_incidence, k, len, true).ok);
    words += s.analysis.stored_count;
  }
  // Dividing the running total by the iterations gives the mean number of stored words per
  // analysed code.
  state.counters["stored_words"] =
      benchmark::Counter(static_cast<double>(words) / state.iterations());
}
BENCHMARK(BM_AnalyseInputCode)->DenseRange(24, 42, 6);

// One enumeration level alone (W = 2l + 2).
void BM_EnumerateLevel(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int level = static_cast<int>(state.range(1));
  GeneratorState& s = GlobalState();
  Settings(s);
  const Code& c = CodesOfLength(n)[0];
  Load(s, c);
  const std::int32_t k = c.k, len = c.n;
  // Untimed: this full analysis prepares the generator rows that the enumerations below work from.
  AnalyseRunCode(s.analysis, s.run, s.search.current_class,
                 s.search.word_incidence, k, len, true).ok;
  for (auto _ : state) {
    // Clears the previous pass's results, so that every iteration starts from the same state.
    for (int w = 0; w < 43; ++w) s.analysis.weight_counts[w] = 0;
    s.analysis.stored_count = 0;
    s.analysis.stored_xor = 0;
    s.analysis.top_weight_xor = 0;
    s.analysis.enumeration_ok = true;
    s.analysis.analysis_level = level;
    SetLevelLimits(s.analysis, level);
    EnumerateStandard(s.analysis, 0, 0, 1);
    EnumerateDual(s.analysis, 0, 0, 1);
    benchmark::DoNotOptimize(s.analysis.stored_count);
  }
  // The count of the last pass alone, hence no division by the iterations.
  state.counters["words"] = s.analysis.stored_count;
}
// Levels 2 to 5 are W = 6, 8, 10 and 12.
BENCHMARK(BM_EnumerateLevel)->ArgsProduct({{30, 42}, {2, 3, 4, 5}});

void BM_WeightDistribution(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GeneratorState& s = GlobalState();
  Settings(s);
  const Code& c = CodesOfLength(n)[0];
  Load(s, c);
  const std::int32_t k = c.k, len = c.n;
  AnalyseRunCode(s.analysis, s.run, s.search.current_class,
                 s.search.word_incidence, k, len, true).ok;
  const int kept = s.analysis.stored_count;
  for (auto _ : state) {
    // Put back before each pass, so every call starts from the analysis's count whatever the last
    // one left.
    s.analysis.stored_count = kept;
    WeightDistribution(s.analysis, k, len);
    benchmark::DoNotOptimize(s.analysis.weight_counts[8]);
  }
}
BENCHMARK(BM_WeightDistribution)->Arg(24)->Arg(32)->Arg(42);

}  // namespace sdcodes::analysisbench
