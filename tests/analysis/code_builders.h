// Builders shared by the analysis tests and benchmarks (no test framework
// here): loading a code into the state as an input code or as a candidate
// code, and the weight-4 extension of a code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/steps.h"
#include "run/generator_state.h"
#include "tests/support/codes.h"

namespace sdcodes::analysistest {

using testsupport::Code;
using testsupport::Row;

inline void SetCoordinateBits(GeneratorState& s, int k, int n) {
  s.analysis.code_dimension = k;
  s.analysis.code_length = n;
  for (int j = 0; j < n; ++j) s.analysis.coordinate_bit[j] = Word{1} << (n - 1 - j);
}

// Puts a code in standard form [I | B] into code_matrix.
inline void LoadMatrix(GeneratorState& s, const Code& c) {
  for (int i = 0; i < 22; ++i)
    for (int j = 0; j < 43; ++j) s.analysis.code_matrix[i][j] = 0;
  for (int i = 0; i < c.k; ++i)
    for (int j = 0; j < c.n; ++j) s.analysis.code_matrix[i][j] = c.rows[i][j];
}

// Row reduction of the code on the given columns (an information set):
// returns k Words, row i with the only 1 of those columns in columns[i].
inline bool ReduceOn(const Code& c, const std::vector<int>& columns,
                     std::vector<std::uint64_t>& out) {
  std::vector<Row> r = c.rows;
  for (int i = 0; i < c.k; ++i) {
    int col = columns[i];
    int pr = -1;
    for (int t = i; t < c.k; ++t)
      if (r[t][col]) {
        pr = t;
        break;
      }
    if (pr < 0) return false;
    std::swap(r[i], r[pr]);
    for (int t = 0; t < c.k; ++t)
      if (t != i && r[t][col])
        for (int j = 0; j < c.n; ++j) r[t][j] ^= r[i][j];
  }
  out.clear();
  for (const Row& row : r) out.push_back(testsupport::RowBits(row));
  return true;
}

// Fills standard_rows (identity on the left half) and dual_rows (identity on
// the right half) as the search does for a candidate code; the rows are put
// in a shuffled order when rng is given, since only the identity blocks "up
// to the order of the rows" are promised.  False when the left half is not an
// information set.
inline bool LoadCandidate(GeneratorState& s, const Code& c,
                          std::mt19937_64* rng = nullptr) {
  std::vector<int> left, right;
  for (int j = 0; j < c.k; ++j) left.push_back(j);
  for (int j = c.k; j < c.n; ++j) right.push_back(j);
  std::vector<std::uint64_t> a, b;
  if (!ReduceOn(c, left, a) || !ReduceOn(c, right, b)) return false;
  if (rng) {
    std::shuffle(a.begin(), a.end(), *rng);
    std::shuffle(b.begin(), b.end(), *rng);
  }
  for (int i = 0; i < 22; ++i) {
    s.analysis.standard_rows[i] = i < c.k ? a[i] : 0;
    s.analysis.dual_rows[i] = i < c.k ? b[i] : 0;
  }
  return true;
}

// The extension of a self-dual [n, k] code C by a weight-4 word on four new
// coordinates, built independently of the search: columns 0 and 1 new,
// columns 2 .. n+1 the coordinates of C, columns n+2 and n+3 the glue pair.
// z (even weight, not in C) defines the functional f(c) = <c, z>.  Rows:
// (0 0 | c | f f) for the rows c of C, u = (1 1 | 0 | 1 1), t = (1 0 | z | 1 0).
inline Code GlueWeight4(const Code& c, const Row& z) {
  Code d;
  d.n = c.n + 4;
  d.k = c.k + 2;
  for (const Row& r : c.rows) {
    Row x(d.n, 0);
    int f = 0;
    for (int j = 0; j < c.n; ++j) {
      x[2 + j] = r[j];
      f ^= r[j] & z[j];
    }
    x[c.n + 2] = x[c.n + 3] = f;
    d.rows.push_back(x);
  }
  Row u(d.n, 0);
  u[0] = u[1] = u[c.n + 2] = u[c.n + 3] = 1;
  Row t(d.n, 0);
  t[0] = 1;
  t[c.n + 2] = 1;
  for (int j = 0; j < c.n; ++j) t[2 + j] = z[j];
  d.rows.push_back(u);
  d.rows.push_back(t);
  return d;
}

inline Row RandomEvenVector(int n, int weight, std::mt19937_64& rng) {
  std::vector<int> idx(n);
  for (int j = 0; j < n; ++j) idx[j] = j;
  std::shuffle(idx.begin(), idx.end(), rng);
  Row z(n, 0);
  for (int i = 0; i < weight; ++i) z[idx[i]] = 1;
  return z;
}

}  // namespace sdcodes::analysistest
