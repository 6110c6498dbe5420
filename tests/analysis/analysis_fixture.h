// Helpers of the analysis tests: loading test codes into the one state,
// brute-force references and a captured diagnostic log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analyse.h"
#include "analysis/steps.h"
#include "run/generator_state.h"
#include "search/search.h"
#include "tests/analysis/code_builders.h"
#include "tests/support/codes.h"

namespace sdcodes::analysistest {

using testsupport::Code;
using testsupport::Row;

// AnalyseCode under the settings of the run in s, as the search calls it;
// count receives the number of selected words.
inline bool AnalyseAndCount(GeneratorState& s, int k, int n, std::int32_t& count,
                            bool from_matrix) {
  const AnalysisResult r = AnalyseRunCode(s.analysis, s.run, s.search.current_class,
                                          s.search.word_incidence, k, n, from_matrix);
  count = r.selected_count;
  return r.ok;
}

// The state exactly as AnalyseCode leaves it for the code loaded from
// code_matrix, but without analysing: both row tables built.
inline void PrepareRows(GeneratorState& s, const Code& c) {
  LoadMatrix(s, c);
  SetCoordinateBits(s, c.k, c.n);
  BuildDualForm(s.analysis);
  RowsToWords(s.analysis, s.analysis.code_matrix, s.analysis.standard_rows);
  RowsToWords(s.analysis, s.analysis.dual_matrix, s.analysis.dual_rows);
}

// One enumeration level from scratch (the bookkeeping AnalyseCode does).
inline void ClearLevel(GeneratorState& s, int level) {
  for (int w = 0; w < 43; ++w) {
    s.analysis.weight_counts[w] = 0;
    s.analysis.weight_xor[w] = 0;
  }
  s.analysis.analysis_level = level;
  s.analysis.stored_xor = 0;
  s.analysis.top_weight_xor = 0;
  s.analysis.stored_count = 0;
  s.analysis.enumeration_ok = true;
  s.analysis.weight4_count = 0;
  s.analysis.weight4_overflow = false;
  s.analysis.min_weight = 8;
  s.analysis.min_weight_last = -1;
  SetLevelLimits(s.analysis, level);
}

inline std::vector<std::uint64_t> StoredWords(const GeneratorState& s) {
  return std::vector<std::uint64_t>(s.analysis.stored_words, s.analysis.stored_words + s.analysis.stored_count);
}

inline std::vector<std::uint64_t> Sorted(std::vector<std::uint64_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// GF(2) rank of a set of Words.
inline int Rank(const std::vector<std::uint64_t>& words) {
  std::vector<std::uint64_t> basis;
  for (std::uint64_t x : words) {
    for (std::uint64_t b : basis) x = std::min(x, x ^ b);
    if (x) {
      basis.push_back(x);
      std::sort(basis.rbegin(), basis.rend());
    }
  }
  return static_cast<int>(basis.size());
}

// The [24, 12, 8] extended Golay code (extended quadratic-residue code of
// length 23), brought into standard form.
inline Code Golay24() {
  const int g[] = {1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1};  // x^11+..+1, low first
  Code c;
  c.n = 24;
  c.k = 12;
  for (int i = 0; i < 12; ++i) {
    Row r(24, 0);
    for (int t = 0; t < 12; ++t) r[i + t] = g[t];
    int parity = 0;
    for (int j = 0; j < 23; ++j) parity ^= r[j];
    r[23] = parity;
    c.rows.push_back(r);
  }
  return testsupport::StandardForm(c);
}

inline int MinimumDistance(const Code& c) {
  int d = c.n + 1;
  for (std::uint64_t w : testsupport::AllCodewords(c))
    if (w) d = std::min(d, testsupport::Weight64(w));
  return d;
}

// Random self-dual code of dimension k with minimum distance >= d_min.
inline Code RandomCodeWithDistance(int k, int d_min, std::mt19937_64& rng) {
  for (;;) {
    Code c = testsupport::RandomSelfDual(k, rng);
    if (MinimumDistance(c) >= d_min) return c;
  }
}

// Randomly permuted copy in standard form (again a coordinate permutation of
// the original code).
inline Code PermutedStandard(const Code& c, std::mt19937_64& rng) {
  std::vector<int> perm(c.n);
  for (int j = 0; j < c.n; ++j) perm[j] = j;
  std::shuffle(perm.begin(), perm.end(), rng);
  return testsupport::StandardForm(testsupport::PermuteColumns(c, perm));
}

// A captured MPI-style log: while open, diagnostics go to a temporary file
// and nothing waits (also for the analysis steps called directly).
struct CapturedLog {
  GeneratorState& s;
  std::FILE* saved;
  explicit CapturedLog(GeneratorState& st) : s(st), saved(st.run.log_file) {
    s.run.log_file = std::tmpfile();
    s.analysis.settings.log_file = s.run.log_file;
  }
  std::string Text() {
    std::fflush(s.run.log_file);
    std::rewind(s.run.log_file);
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, s.run.log_file)) > 0) out.append(buf, got);
    std::fseek(s.run.log_file, 0, SEEK_END);
    return out;
  }
  ~CapturedLog() {
    std::fclose(s.run.log_file);
    s.run.log_file = saved;
    s.analysis.settings.log_file = saved;
  }
};

inline int CountOccurrences(const std::string& text, const std::string& what) {
  int c = 0;
  for (std::size_t p = text.find(what); p != std::string::npos;
       p = text.find(what, p + 1))
    ++c;
  return c;
}

// Whole-analysis settings: target dimension, class of the candidate; the
// analysis steps called directly see them as AnalyseCode would set them.
inline void SetRun(GeneratorState& s, int target, int current_class = 8) {
  SetTargetDimension(s, target);
  s.search.current_class = current_class;
  s.analysis.settings =
      AnalysisSettings{target, target - 1, current_class, s.run.log_file, kSearchVariant, 0};
}

inline bool ClassTablesClear(const GeneratorState& s) {
  for (int h = 0; h < 44; ++h)
    for (int v = 0; v < 130; ++v)
      if (s.analysis.class_count_table[h][v] != 0 || s.analysis.class_index_table[h][v] != 0) return false;
  return true;
}

}  // namespace sdcodes::analysistest
