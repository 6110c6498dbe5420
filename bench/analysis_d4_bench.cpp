// Timings of the code analysis (distance-4 core): AnalyseCode on input codes
// and on candidate codes of lengths 24 to 42, the level enumeration alone,
// and WeightDistribution.
#include "bench/analysis_bench_common.h"
#include "tests/analysis/code_builders.h"

using namespace sdcodes;

namespace sdcodes::analysisbench {
namespace {

using testsupport::Code;

// Candidate codes at the target dimension, built as the search builds them:
// a code of dimension k/2 - 2 extended by a weight-4 word on four new
// coordinates (the weight-4 test included).
void BM_AnalyseTargetCandidate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GeneratorState& s = GlobalState();
  Settings(s);
  SetTargetDimension(s, n / 2);
  std::mt19937_64 rng(77 + n);
  std::vector<std::vector<Word>> standard, dual;
  while (standard.size() < kCodesPerLength) {
    Code parent = testsupport::RandomSelfDual(n / 2 - 2, rng);
    Code d = analysistest::GlueWeight4(parent,
                                       analysistest::RandomEvenVector(n - 4, 4, rng));
    analysistest::SetCoordinateBits(s, d.k, d.n);
    if (!analysistest::LoadCandidate(s, d)) continue;
    standard.emplace_back(s.analysis.standard_rows, s.analysis.standard_rows + 22);
    dual.emplace_back(s.analysis.dual_rows, s.analysis.dual_rows + 22);
  }
  std::size_t i = 0;
  std::int64_t accepted = 0;
  for (auto _ : state) {
    const std::size_t t = i++ % standard.size();
    for (int r = 0; r < 22; ++r) {
      s.analysis.standard_rows[r] = standard[t][r];
      s.analysis.dual_rows[r] = dual[t][r];
    }
    const std::int32_t k = n / 2, len = n;
    accepted += AnalyseRunCode(s.analysis, s.run, s.search.current_class,
                               s.search.word_incidence, k, len, false).ok;
  }
  state.counters["accepted"] =
      benchmark::Counter(static_cast<double>(accepted) / state.iterations());
}
BENCHMARK(BM_AnalyseTargetCandidate)->DenseRange(24, 42, 6);

}  // namespace
}  // namespace sdcodes::analysisbench

BENCHMARK_MAIN();
