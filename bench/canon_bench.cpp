// Time per canonical form (CanonicalSearch) on a fixed set of incidence
// structures of growing size: the weight-4 words of sums of extended Hamming
// codes, the low-weight words of self-dual codes of lengths 24 to 40 (random
// ones with small groups and nearly decomposable ones with large groups).
//
//   canon_bench [benchmark flags]        run the benchmarks
//   canon_bench --dreadnaut DIR REPEAT   write DIR/<name>.dre for each
//       structure: the same coloured bipartite graph for nauty, canonised
//       REPEAT times (see canon_vs_nauty.sh), and DIR/list.txt
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "canon/canon.h"
#include "state/generator_state.h"
#include "tests/support/codes.h"

namespace {

struct BenchStructure {
  std::string name;
  int n;
  std::vector<std::uint64_t> words;
};

std::vector<BenchStructure> Structures() {
  using namespace testsupport;
  std::vector<BenchStructure> out;
  const Code e8 = ExtendedHamming8();
  for (int copies = 1; copies <= 5; ++copies) {
    const Code c = Power(e8, copies);
    out.push_back({"e8^" + std::to_string(copies) + "_w4", c.n, WordsUpTo(c, 4)});
  }
  std::mt19937_64 rng(424242);
  for (int k : {12, 16, 18, 20}) {
    const Code c = RandomSelfDual(k, rng);
    out.push_back({"random_n" + std::to_string(2 * k) + "_w8", c.n, WordsUpTo(c, 8)});
  }
  for (int k : {12, 16, 18, 20}) {
    const Code c = RandomSelfDual(k, rng, 3);
    out.push_back({"mixed3_n" + std::to_string(2 * k) + "_w" + std::to_string(SpanningWeight(c)),
                   c.n, WordsUpTo(c, SpanningWeight(c))});
  }
  for (int k : {16, 18}) {
    const Code c = RandomSelfDual(k, rng, 1);
    out.push_back({"mixed1_n" + std::to_string(2 * k) + "_w" + std::to_string(SpanningWeight(c)),
                   c.n, WordsUpTo(c, SpanningWeight(c))});
  }
  return out;
}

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
    CanonicalSearch(s.search.word_incidence, s.canon, s.canonical_forms, s.log_file);
    benchmark::DoNotOptimize(s.canon.aut_generator_count);
  }
  state.SetLabel("rows=" + std::to_string(st.words.size()) + " |Aut|=" + OrderText(s.canon.aut_order) +
                 " gens=" + std::to_string(s.canon.aut_generator_count));
}

int WriteDreadnaut(const char* dir, int repeat) {
  const std::string list_name = std::string(dir) + "/list.txt";
  std::FILE* list = std::fopen(list_name.c_str(), "w");
  if (list == nullptr) return 1;
  for (const BenchStructure& st : Structures()) {
    const int n = st.n;
    const int m = static_cast<int>(st.words.size());
    const std::string name = std::string(dir) + "/" + st.name + ".dre";
    std::FILE* f = std::fopen(name.c_str(), "w");
    if (f == nullptr) return 1;
    std::fprintf(f, "-a -m c\nn=%d g\n", n + m);
    for (int c = 0; c < n; ++c) {
      for (int i = 0; i < m; ++i)
        if (st.words[i] >> (n - 1 - c) & 1) std::fprintf(f, " %d", n + i);
      std::fprintf(f, ";\n");
    }
    std::fprintf(f, ".\nf=[0:%d|%d:%d]\n", n - 1, n, n + m - 1);
    for (int r = 0; r < repeat; ++r) std::fprintf(f, "x\n");
    std::fprintf(f, "q\n");
    std::fclose(f);
    std::fprintf(list, "%s %d %d\n", st.name.c_str(), n, m);
  }
  std::fclose(list);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--dreadnaut") == 0)
    return WriteDreadnaut(argv[2], std::atoi(argv[3]));
  for (const BenchStructure& st : Structures())
    benchmark::RegisterBenchmark(st.name.c_str(), BM_CanonicalSearch, st)
        ->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
