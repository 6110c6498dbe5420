// Time per canonical form of nauty on the structures of canon_bench, in each
// of its three modes, called as a library: dense nauty, sparse nauty and
// Traces, and of the engine (engine/..., as in canon_bench) beside them in
// the same program, so that runs of all four can be interleaved (see
// canon_vs_nauty.sh).  The graph is the coloured bipartite graph of coordinates and
// words (an edge where a word has a 1), the two sides in separate cells, the
// same input the engine canonises.  The graph is built once per structure;
// only the canonisation (with its canonical graph) is inside the timed loop,
// so the figures compare directly with canon_bench's.  For graphs of
// hundreds of vertices the sparse modes are nauty's best; dense nauty is
// timed too, since it wins on the smallest structures.
//
//   nauty_modes_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

// nauty's headers declare thread-local state with C11's keyword.
#define _Thread_local thread_local
extern "C" {
#include <nauty/nausparse.h>
#include <nauty/traces.h>
}

#include "bench/canon_engine_bench.h"
#include "bench/canon_structures.h"

using namespace sdcodes;

namespace {

using benchsupport::BenchStructure;

constexpr std::size_t kDenseMaxRows = 1000;

// The vertex colouring: coordinates 0..n-1 form the first cell, words
// n..n+m-1 the second.  nauty and Traces overwrite lab/ptn, so every call
// starts from a fresh copy.
struct Colouring {
  std::vector<int> lab;
  std::vector<int> ptn;
};

Colouring TwoCells(int n, int m) {
  Colouring c;
  c.lab.resize(n + m);
  c.ptn.assign(n + m, 1);
  for (int v = 0; v < n + m; ++v) c.lab[v] = v;
  c.ptn[n - 1] = 0;
  c.ptn[n + m - 1] = 0;
  return c;
}

// Adjacency lists of the bipartite graph, both directions.
std::vector<std::vector<int>> Adjacency(const BenchStructure& st) {
  const int n = st.n;
  const int m = static_cast<int>(st.words.size());
  std::vector<std::vector<int>> adj(n + m);
  for (int i = 0; i < m; ++i)
    for (int c = 0; c < n; ++c)
      if (st.words[i] >> (n - 1 - c) & 1) {
        adj[c].push_back(n + i);
        adj[n + i].push_back(c);
      }
  return adj;
}

// A sparsegraph that owns its arrays through vectors.
struct SparseGraph {
  std::vector<size_t> v;
  std::vector<int> d;
  std::vector<int> e;
  sparsegraph sg;

  explicit SparseGraph(const std::vector<std::vector<int>>& adj) {
    const int nv = static_cast<int>(adj.size());
    v.resize(nv);
    d.resize(nv);
    for (int x = 0; x < nv; ++x) {
      v[x] = e.size();
      d[x] = static_cast<int>(adj[x].size());
      e.insert(e.end(), adj[x].begin(), adj[x].end());
    }
    SG_INIT(sg);
    sg.nv = nv;
    sg.nde = e.size();
    sg.v = v.data();
    sg.d = d.data();
    sg.e = e.data();
    sg.vlen = v.size();
    sg.dlen = d.size();
    sg.elen = e.size();
  }
};

// An empty sparsegraph for nauty to fill with the canonical graph; its
// arrays are reused from call to call and freed at the end.
struct CanonicalOut {
  sparsegraph sg;
  CanonicalOut() { SG_INIT(sg); }
  ~CanonicalOut() { SG_FREE(sg); }
};

void Label(benchmark::State& state, const BenchStructure& st, double group_size1,
           int group_size2) {
  state.SetLabel("rows=" + std::to_string(st.words.size()) + " |Aut|=" +
                 std::to_string(group_size1) + "e" + std::to_string(group_size2));
}

void BM_Dense(benchmark::State& state, BenchStructure st) {
  const int n = st.n;
  const int nv = n + static_cast<int>(st.words.size());
  const int m = SETWORDSNEEDED(nv);
  nauty_check(WORDSIZE, m, nv, NAUTYVERSIONID);
  std::vector<graph> g(static_cast<size_t>(m) * nv, 0);
  std::vector<graph> canong(static_cast<size_t>(m) * nv, 0);
  const auto adj = Adjacency(st);
  for (int x = 0; x < nv; ++x)
    for (int y : adj[x]) ADDELEMENT(GRAPHROW(g.data(), x, m), y);
  const Colouring start = TwoCells(n, nv - n);
  std::vector<int> orbits(nv);
  DEFAULTOPTIONS_GRAPH(options);
  options.getcanon = TRUE;
  options.defaultptn = FALSE;
  statsblk stats;
  for (auto _ : state) {
    Colouring c = start;
    densenauty(g.data(), c.lab.data(), c.ptn.data(), orbits.data(), &options, &stats, m,
               nv, canong.data());
    benchmark::DoNotOptimize(canong.data());
  }
  Label(state, st, stats.grpsize1, stats.grpsize2);
}

void BM_Sparse(benchmark::State& state, BenchStructure st) {
  SparseGraph g(Adjacency(st));
  CanonicalOut canon;
  const Colouring start = TwoCells(st.n, static_cast<int>(st.words.size()));
  std::vector<int> orbits(g.sg.nv);
  DEFAULTOPTIONS_SPARSEGRAPH(options);
  options.getcanon = TRUE;
  options.defaultptn = FALSE;
  statsblk stats;
  for (auto _ : state) {
    Colouring c = start;
    sparsenauty(&g.sg, c.lab.data(), c.ptn.data(), orbits.data(), &options, &stats,
                &canon.sg);
    benchmark::DoNotOptimize(canon.sg.e);
  }
  Label(state, st, stats.grpsize1, stats.grpsize2);
}

void BM_Traces(benchmark::State& state, BenchStructure st) {
  SparseGraph g(Adjacency(st));
  CanonicalOut canon;
  const Colouring start = TwoCells(st.n, static_cast<int>(st.words.size()));
  std::vector<int> orbits(g.sg.nv);
  DEFAULTOPTIONS_TRACES(options);
  options.getcanon = TRUE;
  options.defaultptn = FALSE;
  TracesStats stats;
  for (auto _ : state) {
    Colouring c = start;
    Traces(&g.sg, c.lab.data(), c.ptn.data(), orbits.data(), &options, &stats, &canon.sg);
    benchmark::DoNotOptimize(canon.sg.e);
  }
  Label(state, st, stats.grpsize1, stats.grpsize2);
}

}  // namespace

int main(int argc, char** argv) {
  for (const BenchStructure& st : benchsupport::Structures()) {
    benchmark::RegisterBenchmark(("engine/" + st.name).c_str(),
                                 benchsupport::BM_CanonicalSearch, st)
        ->Unit(benchmark::kMicrosecond);
    // Dense nauty needs seconds to minutes on the structures of thousands of
    // words, where it is never the best mode.
    if (st.words.size() <= kDenseMaxRows)
      benchmark::RegisterBenchmark(("dense/" + st.name).c_str(), BM_Dense, st)
          ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("sparse/" + st.name).c_str(), BM_Sparse, st)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("traces/" + st.name).c_str(), BM_Traces, st)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
