// Time per canonical form (CanonicalSearch) on the fixed incidence
// structures of canon_structures.h; canon_vs_nauty.sh sets the figures
// beside nauty's on the same structures.
//
//   canon_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "state/generator_state.h"
#include "bench/canon_structures.h"

using namespace sdcodes;

namespace {

using benchsupport::BenchStructure;
using benchsupport::Structures;

GeneratorState& BenchState() {
  GeneratorState& s = GlobalState();
  if (s.canon.column_partition_stack == nullptr)
    s.canon.column_partition_stack =
        static_cast<ColumnPartition*>(std::malloc(sizeof(ColumnPartition) * kLevels));
  if (s.canon.row_partition_stack == nullptr)
    s.canon.row_partition_stack =
        static_cast<RowPartition*>(std::malloc(sizeof(RowPartition) * kLevels));
  return s;
}

void Load(GeneratorState& s, const BenchStructure& st) {
  s.search.word_incidence.count = static_cast<int>(st.words.size());
  s.search.word_incidence.length = st.n;
  for (std::size_t i = 0; i < st.words.size(); ++i) {
    std::uint8_t* row = s.search.word_incidence.rows[i + 1];
    std::memset(row, 0, 44);
    for (int c = 1; c <= st.n; ++c) row[c] = (st.words[i] >> (st.n - c)) & 1;
  }
}

std::string OrderText(const Large& a) {
  std::string t;
  for (int i = 0; i < a.length; ++i) t += static_cast<char>('0' + a.digits[i]);
  return t;
}

void BM_CanonicalSearch(benchmark::State& state, BenchStructure st) {
  GeneratorState& s = BenchState();
  Load(s, st);
  for (auto _ : state) {
    CanonicalSearch(s.search.word_incidence, s.canon, s.run.canonical_forms, s.run.log_file);
    benchmark::DoNotOptimize(s.canon.aut_generator_count);
  }
  state.SetLabel("rows=" + std::to_string(st.words.size()) + " |Aut|=" + OrderText(s.canon.aut_order) +
                 " gens=" + std::to_string(s.canon.aut_generator_count));
}

}  // namespace

int main(int argc, char** argv) {
  for (const BenchStructure& st : Structures())
    benchmark::RegisterBenchmark(st.name.c_str(), BM_CanonicalSearch, st)
        ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
