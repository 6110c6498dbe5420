// Timings of the code analysis (distance-6 core): AnalyseCode on input codes
// and on candidate codes of lengths 24 to 42, the level enumeration alone,
// and WeightDistribution.
#include "bench/analysis_bench_common.h"

using namespace sdcodes;

namespace sdcodes::analysisbench {
namespace {

using testsupport::Code;

// Candidate codes at the target dimension (row tables given), class 6 and
// class 2 starts.
void BM_AnalyseTargetCandidate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GeneratorState& s = GlobalState();
  Settings(s);
  SetTargetDimension(s, n / 2);
  s.search.current_class = static_cast<int>(state.range(1));
  const auto& codes = CodesOfLength(n);
  // Prepare the row tables of every code once; they are read only.
  std::vector<std::vector<Word>> standard, dual;
  for (const Code& c : codes) {
    Load(s, c);
    const std::int32_t k = c.k, len = c.n;
    AnalyseRunCode(s.analysis, s.run, s.search.current_class,
                   s.search.word_incidence, k, len, true).ok;
    standard.emplace_back(s.analysis.standard_rows, s.analysis.standard_rows + 22);
    dual.emplace_back(s.analysis.dual_rows, s.analysis.dual_rows + 22);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t t = i++ % codes.size();
    for (int r = 0; r < 22; ++r) {
      s.analysis.standard_rows[r] = standard[t][r];
      s.analysis.dual_rows[r] = dual[t][r];
    }
    const std::int32_t k = n / 2, len = n;
    benchmark::DoNotOptimize(AnalyseRunCode(s.analysis, s.run, s.search.current_class,
                                            s.search.word_incidence, k, len, false).ok);
  }
}
BENCHMARK(BM_AnalyseTargetCandidate)
    ->ArgsProduct({{24, 30, 36, 42}, {6, 2}});

}  // namespace
}  // namespace sdcodes::analysisbench

BENCHMARK_MAIN();
