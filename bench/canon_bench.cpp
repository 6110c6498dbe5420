// Time per canonical form (CanonicalSearch) on the fixed incidence
// structures of canon_structures.h; canon_vs_nauty.sh sets the figures
// beside nauty's on the same structures.
//
//   canon_bench [benchmark flags]
//   canon_bench --calls N [NAME]
//
// The second form runs CanonicalSearch N times on every structure (or only
// on the one called NAME) outside Google Benchmark, for a fixed amount of
// work under an instruction counter (valgrind --tool=callgrind): on a busy
// machine the counts decide where the times cannot.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/canon_engine_bench.h"

using namespace sdcodes;
using namespace sdcodes::benchsupport;

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--calls") == 0) {
    const long calls = std::atol(argv[2]);
    const char* only = argc >= 4 ? argv[3] : nullptr;
    GeneratorState& s = EngineBenchState();
    for (const BenchStructure& st : Structures()) {
      if (only != nullptr && st.name != only) continue;
      LoadStructure(s, st);
      for (long i = 0; i < calls; ++i) SearchOnce(s);
      std::printf("%s: %ld calls, |Aut| = %s\n", st.name.c_str(), calls,
                  OrderText(s.canon.aut_order).c_str());
    }
    return 0;
  }
  for (const BenchStructure& st : Structures())
    benchmark::RegisterBenchmark(st.name.c_str(), BM_CanonicalSearch, st)
        ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
