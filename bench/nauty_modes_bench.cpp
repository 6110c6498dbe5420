// Time per canonical form of nauty on the structures of canon_bench, in each
// of its three modes, called as a library: dense nauty, sparse nauty and
// Traces, and of the engine (engine/..., as in canon_bench) beside them in
// the same program, so that runs of all four can be interleaved (see
// canon_vs_nauty.sh).  The graph is the coloured bipartite graph of
// coordinates and words (an edge where a word has a 1), the two sides in
// separate cells, the same input the engine canonises.  The graph is built
// once per structure; only the canonisation (with its canonical graph) is
// inside the timed loop, so the figures compare directly with the
// engine's.  For graphs of hundreds of vertices the sparse modes are
// nauty's best; dense nauty is timed too, since it wins on the smallest
// structures.  --list adds the structures of the codes of an M file.
//
//   nauty_modes_bench [--list M-FILE [--every K]] [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
#include "search/search.h"
#include "sdcodes/lists/code_list.h"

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

std::string OrderLabel(double group_size1, int group_size2) {
  return std::to_string(group_size1) + "e" + std::to_string(group_size2);
}

// What one benchmark canonises per call: one structure, or the structures
// of a list (timed as a whole, however many it holds).
struct Workload {
  std::vector<BenchStructure> structures;
  bool is_list;
};

void Describe(benchmark::State& state, const Workload& work, std::size_t rows,
              const std::string& last_order) {
  const std::vector<BenchStructure>& list = work.structures;
  if (!work.is_list) {
    state.SetLabel("rows=" + std::to_string(rows) + " |Aut|=" + last_order);
    return;
  }
  // canon_vs_nauty.sh divides the time by the number in this label.
  state.SetLabel(std::to_string(list.size()) + " structures, " +
                 std::to_string(rows / list.size()) + " rows on average");
}

// One structure ready for a mode: the graph built and the options set
// once, so that Run() is the canonisation alone.  Run() starts from a fresh
// copy of the colouring (nauty and Traces overwrite lab/ptn).
struct DenseSolver {
  int nv, m;
  std::vector<graph> g, canong;
  Colouring start;
  std::vector<int> orbits;
  optionblk options;
  statsblk stats;

  explicit DenseSolver(const BenchStructure& st)
      : nv(st.n + static_cast<int>(st.words.size())), m(SETWORDSNEEDED(nv)),
        g(static_cast<size_t>(m) * nv, 0), canong(static_cast<size_t>(m) * nv, 0),
        start(TwoCells(st.n, nv - st.n)), orbits(nv) {
    nauty_check(WORDSIZE, m, nv, NAUTYVERSIONID);
    const auto adj = Adjacency(st);
    for (int x = 0; x < nv; ++x)
      for (int y : adj[x]) ADDELEMENT(GRAPHROW(g.data(), x, m), y);
    DEFAULTOPTIONS_GRAPH(defaults);
    options = defaults;
    options.getcanon = TRUE;
    options.defaultptn = FALSE;
  }
  void Run() {
    Colouring c = start;
    densenauty(g.data(), c.lab.data(), c.ptn.data(), orbits.data(), &options, &stats, m,
               nv, canong.data());
    benchmark::DoNotOptimize(canong.data());
  }
  std::string Order() const { return OrderLabel(stats.grpsize1, stats.grpsize2); }
};

struct SparseSolver {
  SparseGraph g;
  CanonicalOut canon;
  Colouring start;
  std::vector<int> orbits;
  optionblk options;
  statsblk stats;

  explicit SparseSolver(const BenchStructure& st)
      : g(Adjacency(st)), start(TwoCells(st.n, static_cast<int>(st.words.size()))),
        orbits(g.sg.nv) {
    DEFAULTOPTIONS_SPARSEGRAPH(defaults);
    options = defaults;
    options.getcanon = TRUE;
    options.defaultptn = FALSE;
  }
  void Run() {
    Colouring c = start;
    sparsenauty(&g.sg, c.lab.data(), c.ptn.data(), orbits.data(), &options, &stats,
                &canon.sg);
    benchmark::DoNotOptimize(canon.sg.e);
  }
  std::string Order() const { return OrderLabel(stats.grpsize1, stats.grpsize2); }
};

struct TracesSolver {
  SparseGraph g;
  CanonicalOut canon;
  Colouring start;
  std::vector<int> orbits;
  TracesOptions options;
  TracesStats stats;

  explicit TracesSolver(const BenchStructure& st)
      : g(Adjacency(st)), start(TwoCells(st.n, static_cast<int>(st.words.size()))),
        orbits(g.sg.nv) {
    DEFAULTOPTIONS_TRACES(defaults);
    options = defaults;
    options.getcanon = TRUE;
    options.defaultptn = FALSE;
  }
  void Run() {
    Colouring c = start;
    Traces(&g.sg, c.lab.data(), c.ptn.data(), orbits.data(), &options, &stats, &canon.sg);
    benchmark::DoNotOptimize(canon.sg.e);
  }
  std::string Order() const { return OrderLabel(stats.grpsize1, stats.grpsize2); }
};

// Canonises one structure per call, or every structure of a list per call
// (the time per structure is then the time / the list's size).
template <class Solver>
void BM_Mode(benchmark::State& state, Workload work) {
  std::vector<std::unique_ptr<Solver>> solvers;
  std::size_t rows = 0;
  for (const BenchStructure& st : work.structures) {
    solvers.push_back(std::make_unique<Solver>(st));
    rows += st.words.size();
  }
  for (auto _ : state)
    for (auto& solver : solvers) solver->Run();
  Describe(state, work, rows, solvers.back()->Order());
}

// The engine on the same list: the incidence of each structure is loaded
// outside the timed part (nauty's graphs are built outside it too).
void BM_EngineList(benchmark::State& state, Workload work) {
  GeneratorState& s = benchsupport::EngineBenchState();
  std::size_t rows = 0;
  for (const BenchStructure& st : work.structures) rows += st.words.size();
  for (auto _ : state) {
    for (const BenchStructure& st : work.structures) {
      state.PauseTiming();
      benchsupport::LoadStructure(s, st);
      state.ResumeTiming();
      benchsupport::SearchOnce(s);
    }
  }
  Describe(state, work, rows, benchsupport::OrderText(s.canon.aut_order));
}

// Structures of a real list: the incidences the programs' canonical
// search receives for the codes of an M file (every `every`-th code), built
// by the same analysis as for the codes the programs read.
std::vector<BenchStructure> ListStructures(const std::string& path, int every) {
  CodeList list;
  if (!ReadCodeFile(path, list) || !list.problems.empty() || list.records.empty()) {
    std::fprintf(stderr, "nauty_modes_bench: cannot read the codes of %s\n", path.c_str());
    std::exit(2);
  }
  GeneratorState& s = benchsupport::EngineBenchState();
  SetTargetDimension(s, kMaxTargetDimension);
  static std::FILE* null_log = std::fopen("/dev/null", "w");
  s.run.log_file = null_log;
  std::vector<BenchStructure> out;
  for (std::size_t i = 0; i < list.records.size(); i += static_cast<std::size_t>(every)) {
    const CodeRecord& c = list.records[i];
    for (int r = 0; r < c.k; ++r)
      for (int j = 0; j < c.n; ++j)
        s.analysis.code_matrix[r][j] = static_cast<std::int32_t>((c.rows[r] >> (c.n - 1 - j)) & 1);
    if (!AnalyseRunCode(s.analysis, s.run, 2, s.search.word_incidence, c.k, c.n, true).ok)
      continue;
    s.search.word_incidence.length = c.n;
    BuildIncidence(s.analysis, s.search.word_incidence, c.n);
    BenchStructure st{"code " + c.serial, c.n, {}};
    for (int w = 1; w <= s.search.word_incidence.count; ++w) {
      std::uint64_t word = 0;
      for (int j = 1; j <= c.n; ++j)
        word |= static_cast<std::uint64_t>(Incident(s.search.word_incidence, w, j)) << (c.n - j);
      st.words.push_back(word);
    }
    out.push_back(std::move(st));
  }
  if (out.empty()) {
    std::fprintf(stderr, "nauty_modes_bench: no code of %s passes the analysis\n", path.c_str());
    std::exit(2);
  }
  return out;
}

// Registers the engine and nauty's modes on one structure or list.
void RegisterAll(const std::string& name, const Workload& work) {
  std::size_t rows = 0;
  for (const BenchStructure& st : work.structures) rows = std::max(rows, st.words.size());
  const auto add = [&](const std::string& mode, auto function) {
    benchmark::RegisterBenchmark((mode + "/" + name).c_str(), function, work)
        ->Unit(benchmark::kMicrosecond);
  };
  if (work.is_list)
    add("engine", BM_EngineList);
  else
    add("engine", [](benchmark::State& state, Workload w) {
      benchsupport::BM_CanonicalSearch(state, w.structures[0]);
    });
  // Dense nauty needs seconds to minutes on the structures of thousands of
  // words, where it is never the best mode.
  if (rows <= kDenseMaxRows) add("dense", BM_Mode<DenseSolver>);
  add("sparse", BM_Mode<SparseSolver>);
  add("traces", BM_Mode<TracesSolver>);
}

}  // namespace

// --list FILE [--every K]: adds the structures of every K-th code (default
// 1) of the M file FILE, timed as one benchmark "list" per mode.
int main(int argc, char** argv) {
  std::string list_file;
  int every = 1;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--list" && i + 1 < argc) {
      list_file = argv[++i];
    } else if (a == "--every" && i + 1 < argc) {
      every = std::max(1, std::atoi(argv[++i]));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  for (const BenchStructure& st : benchsupport::Structures())
    RegisterAll(st.name, Workload{{st}, false});
  if (!list_file.empty()) RegisterAll("list", Workload{ListStructures(list_file, every), true});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
