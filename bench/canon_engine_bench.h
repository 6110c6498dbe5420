// The engine's side of the canonisation benchmarks: CanonicalSearch on one
// of the structures of canon_structures.h, many calls in a loop.  Shared by
// canon_bench (the engine alone) and nauty_modes_bench (the engine and
// nauty's modes in one program, so that their runs can be interleaved).
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "bench/canon_structures.h"
#include "canon/canon.h"
#include "run/generator_state.h"
#include "tests/support/search_input.h"

namespace sdcodes::benchsupport {

inline GeneratorState& EngineBenchState() { return testsupport::StateWithPartitionStacks(); }

// The structure as the search's input: one byte per incidence.
inline void LoadStructure(GeneratorState& s, const BenchStructure& st) {
  testsupport::LoadWords(s, st.n, st.words);
}

inline std::string OrderText(const Large& a) {
  std::string t;
  for (int i = 0; i < a.length; ++i) t += static_cast<char>('0' + a.digits[i]);
  return t;
}

inline void SearchOnce(GeneratorState& s) {
  CanonicalSearch(s.search.word_incidence, s.canon, s.run.canonical_forms, s.run.log_file);
  benchmark::DoNotOptimize(s.canon.aut_generator_count);
}

inline void BM_CanonicalSearch(benchmark::State& state, BenchStructure st) {
  GeneratorState& s = EngineBenchState();
  LoadStructure(s, st);
  for (auto _ : state) SearchOnce(s);
  state.SetLabel("rows=" + std::to_string(st.words.size()) + " |Aut|=" + OrderText(s.canon.aut_order) +
                 " gens=" + std::to_string(s.canon.aut_generator_count));
}

}  // namespace sdcodes::benchsupport
