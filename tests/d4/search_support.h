// Helpers of the augmentation-search tests (both variants): preparing an
// input code the way the per-code processing does, independent orbit and
// code arithmetic, and driving the console programs through a pipe.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analyse.h"
#include "app/startup.h"
#include "canon/canon.h"
#include "canon/root_cells.h"
#include "run/generator_state.h"
#include "search/search.h"
#include "tests/support/codes.h"
#include "tests/support/nauty.h"

namespace sdcodes::searchtest {

using testsupport::Code;
using testsupport::Row;

// Start of a run with the given target dimension (tables, n!, stacks).
inline GeneratorState& FreshRun(int target) {
  GeneratorState& s = GlobalState();
  InitSettings(s);
  SetTargetDimension(s, target);
  EXPECT_TRUE(PrepareRun(s));
  s.search.current_class = 2;
  return s;
}

// The candidates of the code of dimension a into list (classes into
// classes), under the group and the settings of the run in s, as ExtendCode
// asks for them.
inline void GenerateRunCandidates(GeneratorState& s, int a, std::int32_t* list,
                                  std::int32_t* classes) {
  GenerateCandidates(s.search, s.analysis, s.canon.aut_generator_count,
                     s.run.penultimate_dimension, a, list, classes, s.run.log_file);
}

// The preparation steps of the per-code processing: pack, analyse, canonise,
// 1-based matrix, action matrices.  False when the analysis refuses the code.
inline bool PrepareInput(GeneratorState& s, const Code& c) {
  GeneratorMatrix& M = s.run.current_matrix;
  for (auto& row : M.entries)
    for (auto& e : row) e = 0;
  M.k = c.k;
  M.n = c.n;
  for (int i = 0; i < c.k; ++i)
    for (int j = 0; j < c.n; ++j) M.entries[i][j] = c.rows[i][j];
  PackLevelRows(s.search.level_codes[c.k], M, c.n, c.k);
  s.search.level_codes[c.k].n = c.n;
  s.search.level_codes[c.k].k = c.k;
  for (int r = 0; r < c.k; ++r)
    for (int j = 0; j < c.n; ++j) s.analysis.code_matrix[r][j] = M.entries[r][j];
  if (!AnalyseRunCode(s.analysis, s.run, s.search.current_class,
                      s.search.word_incidence, c.k, c.n, true).ok) return false;
  s.search.word_incidence.length = c.n;
  BuildIncidence(s.analysis, s.search.word_incidence, c.n);
  CanonicalSearch(s.search.word_incidence, s.canon, s.run.canonical_forms, s.run.log_file);
  for (int r = c.k; r >= 1; --r)
    for (int j = c.n; j >= 1; --j) M.entries[r][j] = M.entries[r - 1][j - 1];
  for (int r = 0; r <= c.k; ++r) M.entries[r][0] = 0;
  for (int j = 0; j <= c.n; ++j) M.entries[0][j] = 0;
  ComputeActionMatrices(ResultOf(s.canon), s.search, M);
  return true;
}

// The code held 1-based in M (rows 1..k, columns 1..n).
inline Code MatrixCode(const GeneratorMatrix& M) {
  Code c;
  c.n = M.n;
  c.k = M.k;
  for (int r = 1; r <= M.k; ++r) {
    Row row(M.n);
    for (int j = 1; j <= M.n; ++j) row[j - 1] = M.entries[r][j];
    c.rows.push_back(row);
  }
  return c;
}

// The acceptance test of every candidate extension of the code of
// dimension a (prepared as the search leaves it), run once with every
// canonical search (full_searches) and once with the refusal by root cells,
// must decide alike; below every accepted extension the walk goes on until
// dimension `last` (distance 6 extends further, distance 4 takes one step).
// A refusal without a search is seen as a canonical form not counted.
// What the refusal rests on (canon/root_cells.h), checked on the search
// just run: its labelling lists the root cells of its incidence in order,
// each as one block, and every generator maps each root cell onto itself.
inline void ExpectRootCellsKept(GeneratorState& s, int n) {
  std::int32_t root_cell[44] = {};
  RootColumnCells(s.search.word_incidence, s.canon, root_cell, s.run.log_file);
  const std::int32_t* labelling = s.canon.canonical_labelling;
  for (int p = 1; p <= n; ++p) {
    const int cell = root_cell[labelling[p]];
    if (p > 1 && cell == root_cell[labelling[p - 1]]) continue;
    EXPECT_EQ(cell, p) << "labelling position " << p;  // a block starts here
  }
  for (int g = 1; g <= s.canon.aut_generator_count; ++g)
    for (int c = 1; c <= n; ++c)
      EXPECT_EQ(root_cell[s.canon.aut_generators[g][c]], root_cell[c]) << "generator " << g;
}

struct SkipTally {
  int tests = 0;
  int accepted = 0;
  int skipped = 0;
};

inline void CompareDecisionsWithoutSkip(GeneratorState& s, int a, int last, SkipTally& tally) {
  std::int32_t* list = s.search.candidate_lists[a];
  GenerateRunCandidates(s, a, list, s.search.candidate_lists[0]);
  const std::vector<std::int32_t> candidates(list + 1, list + 1 + CandidateCount(list));
  GeneratorMatrix& M = s.run.current_matrix;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if constexpr (kDistance6) {
      if (!SelectCandidateClass(s.run.target_dimension, s.run.penultimate_dimension,
                                s.search.candidate_lists[0], a, static_cast<std::int32_t>(i + 1),
                                s.search.current_class))
        continue;
    }
    bool decision[2] = {};
    std::uint64_t searches[2] = {};
    // Full searches first, so that an accepted code leaves the state of the
    // run with root-cell refusals, as the programs do.
    for (int skip = 0; skip < 2; ++skip) {
      s.search.level_codes[a + 1] = s.search.level_codes[a];
      BuildAugmentedCode(s.analysis.standard_rows, s.analysis.dual_rows,
                         s.search.level_codes[a + 1], M,
                         static_cast<Word>(static_cast<std::uint32_t>(candidates[i])),
                         s.search.level_codes[a].k, s.search.level_codes[a].n);
      s.search.full_searches = skip == 0;
      const std::uint64_t before = s.run.canonical_forms;
      decision[skip] = AcceptAugmentation(s, M);
      searches[skip] = s.run.canonical_forms - before;
      s.search.full_searches = false;
      if (skip == 0 && searches[0] == 1) ExpectRootCellsKept(s, M.n);
    }
    SCOPED_TRACE("dimension " + std::to_string(a) + " candidate " + std::to_string(candidates[i]));
    EXPECT_EQ(decision[0], decision[1]);
    if (searches[0] != searches[1]) {
      EXPECT_FALSE(decision[1]);  // only a refusal may go without a search
      tally.skipped += 1;
    }
    tally.tests += 1;
    if (!decision[1]) continue;
    tally.accepted += 1;
    if (M.k < last) CompareDecisionsWithoutSkip(s, M.k, last, tally);
  }
}

// GF(2) row space membership by elimination.
struct Span {
  std::vector<std::uint64_t> basis;  // each with a distinct leading bit
  bool Add(std::uint64_t x) {
    x = Reduce(x);
    if (x == 0) return false;
    basis.push_back(x);
    std::sort(basis.rbegin(), basis.rend());
    return true;
  }
  std::uint64_t Reduce(std::uint64_t x) const {
    for (std::uint64_t b : basis) x = std::min(x, x ^ b);
    return x;
  }
  bool Contains(std::uint64_t x) const { return Reduce(x) == 0; }
};

inline Span RowSpan(const Code& c) {
  Span sp;
  for (const Row& r : c.rows) sp.Add(testsupport::RowBits(r));
  return sp;
}

inline int MinimumDistance(const Code& c) {
  int d = c.n + 1;
  for (std::uint64_t w : testsupport::AllCodewords(c))
    if (w) d = std::min(d, testsupport::Weight64(w));
  return d;
}

// Orbits of the candidate functionals computed from the coordinate
// permutations alone (not from the action matrices): y is the functional
// that takes value y_r on input row k-1-r, and a generator p sends it to
// the functional c -> y(p(c)).  For a code in standard form the coefficient
// of input row i in a codeword is its entry in column i.
inline std::vector<std::uint32_t> GeneratorImagesOfUnitFunctionals(
    const GeneratorState& s, const Code& c, int g) {
  // image of unit functional e_b (bit b) under generator g, as a vector
  const int k = c.k;
  // Permuted rows: p(row)[p[j]] = row[j] (coordinates 1-based).
  std::vector<Row> prow(k, Row(c.n, 0));
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < c.n; ++j) prow[i][s.canon.aut_generators[g][j + 1] - 1] = c.rows[i][j];
  // y'(level row r) = y(p(level row r)) = sum_i p(row_{k-1-r})[i] * y_{k-1-i}.
  std::vector<std::uint32_t> unit(k, 0);
  for (int b = 0; b < k; ++b) {
    std::uint32_t img = 0;
    for (int r = 0; r < k; ++r) {
      const Row& pr = prow[k - 1 - r];
      if (pr[k - 1 - b]) img |= 1u << r;  // coefficient of input row k-1-b
    }
    unit[b] = img;
  }
  return unit;
}

inline std::uint32_t Apply(const std::vector<std::uint32_t>& unit, std::uint32_t y) {
  std::uint32_t out = 0;
  for (std::size_t b = 0; b < unit.size(); ++b)
    if ((y >> b) & 1) out ^= unit[b];
  return out;
}

// Is every generator an automorphism of c?
inline bool GeneratorsAreAutomorphisms(const GeneratorState& s, const Code& c) {
  Span sp = RowSpan(c);
  for (int g = 1; g <= s.canon.aut_generator_count; ++g)
    for (const Row& row : c.rows) {
      Row p(c.n, 0);
      for (int j = 0; j < c.n; ++j) p[s.canon.aut_generators[g][j + 1] - 1] = row[j];
      if (!sp.Contains(testsupport::RowBits(p))) return false;
    }
  return true;
}

// ----- Driving the console programs ----------------------------------------

inline std::string TempDir(const std::string& tag) {
  std::string t = "/tmp/sdcodes_search_" + tag + "_XXXXXX";
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back('\0');
  char* d = mkdtemp(buf.data());
  return d ? std::string(d) : std::string();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs a console program in dir with the given standard input; returns its
// standard output.
inline std::string RunProgram(const std::string& exe, const std::string& dir,
                              const std::string& input) {
  const std::string in_path = dir + "/stdin.txt";
  {
    std::ofstream f(in_path, std::ios::binary);
    f << input;
  }
  const std::string cmd = "cd '" + dir + "' && '" + exe + "' < stdin.txt > stdout.txt 2>&1";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(rc, 0) << cmd;
  return ReadFile(dir + "/stdout.txt");
}

inline std::string ExeD4() { return std::string(SDCODES_BINARY_DIR) + "/sdcodes-interactive-d4"; }
inline std::string ExeD6() { return std::string(SDCODES_BINARY_DIR) + "/sdcodes-interactive-d6"; }

// Text after `label` up to the end of its line.
inline std::string ValueAfter(const std::string& out, const std::string& label) {
  const std::size_t p = out.find(label);
  if (p == std::string::npos) return "";
  const std::size_t b = p + label.size();
  const std::size_t e = out.find('\n', b);
  std::string v = out.substr(b, e - b);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\r')) v.pop_back();
  while (!v.empty() && v.front() == ' ') v.erase(v.begin());
  return v;
}

// One record of an M file: the code (rows in file order) and its |Aut|.
struct OutputCode {
  Code code;
  std::string aut_order;
  std::string text;  // the row lines
};

inline std::vector<OutputCode> ReadOutput(const std::string& path) {
  const std::string text = ReadFile(path);
  std::vector<OutputCode> out;
  std::size_t p = 0;
  while ((p = text.find('?', p)) != std::string::npos) {
    ++p;
    const std::size_t e = text.find('\n', p);
    if (e == std::string::npos) break;
    std::istringstream header(text.substr(p, e - p));
    OutputCode oc;
    std::string two, number;
    header >> oc.code.k >> oc.code.n >> two >> number >> oc.aut_order;
    p = e + 1;
    for (int i = 0; i < oc.code.k; ++i) {
      const std::size_t le = text.find('\n', p);
      const std::string line = text.substr(p, le - p);
      Row r(oc.code.n, 0);
      for (int j = 0; j < oc.code.n && j < static_cast<int>(line.size()); ++j) r[j] = line[j] == '1';
      oc.code.rows.push_back(r);
      oc.text += line + "\n";
      p = le + 1;
    }
    out.push_back(oc);
  }
  return out;
}

// Checks a list against nauty: pairwise inequivalent, |Aut| as nauty says.
// Returns the certificates.
inline std::set<std::string> CheckWithNauty(const std::vector<OutputCode>& codes) {
  std::set<std::string> certificates;
  for (const OutputCode& oc : codes) {
    EXPECT_TRUE(testsupport::IsSelfDual(oc.code));
    const testsupport::NautyResult r = testsupport::NautyCode(oc.code);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.group_order, oc.aut_order) << oc.text;
    EXPECT_TRUE(certificates.insert(r.certificate).second) << "equivalent to an earlier code:\n"
                                                          << oc.text;
  }
  return certificates;
}

// The d6 program from the [4,2] code up to target dimension t, in dir.
inline std::string RunD6FromStart(const std::string& dir, int t) {
  {
    std::ofstream f(dir + "/4_2", std::ios::binary);
    f << "? 2 4\n1010\n0101\n";
  }
  return RunProgram(ExeD6(), dir, "3\n" + std::to_string(t) + "\n1\n");
}

}  // namespace sdcodes::searchtest
