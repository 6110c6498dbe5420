// Test support: small self-dual codes built independently of the product.
//
// A code is a list of 0/1 rows.  Random self-dual codes come from [I | B]
// with B orthogonal (B B^T = I over GF(2)): B is a product of random
// coordinate permutations and maps Q_s(x) = x + (x.s) s for even-weight s,
// each of which preserves the standard inner product.  Every such code is
// self-dual and already in standard form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace sdcodes::testsupport {

using Row = std::vector<int>;

struct Code {
  int n = 0;
  int k = 0;
  std::vector<Row> rows;  // k rows of n entries
};

inline std::uint64_t RowBits(const Row& r) {
  // Column j (0-based) of a row of length n is bit n-1-j.
  std::uint64_t w = 0;
  for (std::size_t j = 0; j < r.size(); ++j)
    if (r[j]) w |= std::uint64_t{1} << (r.size() - 1 - j);
  return w;
}

inline int Weight64(std::uint64_t w) { return __builtin_popcountll(w); }

// [2,1] repetition code.
inline Code RepetitionI2() { return Code{2, 1, {{1, 1}}}; }

// [8,4] extended Hamming code in standard form.
inline Code ExtendedHamming8() {
  return Code{8, 4,
              {{1, 0, 0, 0, 0, 1, 1, 1},
               {0, 1, 0, 0, 1, 0, 1, 1},
               {0, 0, 1, 0, 1, 1, 0, 1},
               {0, 0, 0, 1, 1, 1, 1, 0}}};
}

// Direct sum, rearranged into standard form [I | B]: the identity columns of
// both parts first, then the redundancy columns of both parts.
inline Code DirectSum(const Code& a, const Code& b) {
  Code c;
  c.n = a.n + b.n;
  c.k = a.k + b.k;
  for (int i = 0; i < a.k; ++i) {
    Row r(c.n, 0);
    for (int j = 0; j < a.k; ++j) r[j] = a.rows[i][j];
    for (int j = a.k; j < a.n; ++j) r[c.k + (j - a.k)] = a.rows[i][j];
    c.rows.push_back(r);
  }
  for (int i = 0; i < b.k; ++i) {
    Row r(c.n, 0);
    for (int j = 0; j < b.k; ++j) r[a.k + j] = b.rows[i][j];
    for (int j = b.k; j < b.n; ++j) r[c.k + (a.n - a.k) + (j - b.k)] = b.rows[i][j];
    c.rows.push_back(r);
  }
  return c;
}

inline Code Power(const Code& a, int copies) {
  Code c = a;
  for (int i = 1; i < copies; ++i) c = DirectSum(c, a);
  return c;
}

// Random self-dual [2k, k] code in standard form.
inline Code RandomSelfDual(int k, std::mt19937_64& rng, int mixing_steps = 0) {
  if (mixing_steps == 0) mixing_steps = 3 * k + 4;
  std::vector<Row> b(k, Row(k, 0));
  for (int i = 0; i < k; ++i) b[i][i] = 1;
  for (int step = 0; step < mixing_steps; ++step) {
    // Random column permutation of B.
    std::vector<int> perm(k);
    for (int i = 0; i < k; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<Row> nb(k, Row(k, 0));
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) nb[i][perm[j]] = b[i][j];
    b = nb;
    // Q_s on the columns (right multiplication) for a random even-weight s.
    if (k >= 2) {
      Row s(k, 0);
      int wt = 0;
      for (int j = 0; j < k; ++j) {
        s[j] = static_cast<int>(rng() & 1);
        wt += s[j];
      }
      if (wt % 2 == 1) {
        int j = static_cast<int>(rng() % k);
        s[j] ^= 1;
      }
      for (int i = 0; i < k; ++i) {
        int dot = 0;
        for (int j = 0; j < k; ++j) dot ^= (b[i][j] & s[j]);
        if (dot)
          for (int j = 0; j < k; ++j) b[i][j] ^= s[j];
      }
    }
  }
  Code c;
  c.n = 2 * k;
  c.k = k;
  for (int i = 0; i < k; ++i) {
    Row r(c.n, 0);
    r[i] = 1;
    for (int j = 0; j < k; ++j) r[k + j] = b[i][j];
    c.rows.push_back(r);
  }
  return c;
}

inline bool IsSelfDual(const Code& c) {
  if (c.n != 2 * c.k) return false;
  for (int i = 0; i < c.k; ++i)
    for (int j = i; j < c.k; ++j) {
      int d = 0;
      for (int t = 0; t < c.n; ++t) d ^= (c.rows[i][t] & c.rows[j][t]);
      if (d) return false;
    }
  return true;
}

// A generator matrix [I | B] of a self-dual code: n = 2k, the identity in
// the first k columns (so the rows are independent) and self-orthogonal
// rows.
inline bool IsSelfDualStandardForm(const Code& c) {
  if (c.k < 1 || c.n != 2 * c.k || static_cast<int>(c.rows.size()) != c.k) return false;
  for (int i = 0; i < c.k; ++i) {
    if (static_cast<int>(c.rows[i].size()) != c.n) return false;
    for (int j = 0; j < c.k; ++j)
      if (c.rows[i][j] != (i == j ? 1 : 0)) return false;
  }
  return IsSelfDual(c);
}

// Applies a coordinate permutation: new column perm[j] = old column j.
inline Code PermuteColumns(const Code& c, const std::vector<int>& perm) {
  Code d = c;
  for (int i = 0; i < c.k; ++i)
    for (int j = 0; j < c.n; ++j) d.rows[i][perm[j]] = c.rows[i][j];
  return d;
}

// Brings a code into standard form [I | B] by row reduction and, where the
// first k columns are not an information set, a column exchange.  Returns
// the columns' new order through column_order (new column j = old column
// column_order[j]) when non-null.
inline Code StandardForm(const Code& c, std::vector<int>* column_order = nullptr) {
  Code d = c;
  std::vector<int> order(c.n);
  for (int j = 0; j < c.n; ++j) order[j] = j;
  for (int i = 0; i < d.k; ++i) {
    int pr = -1, pc = -1;
    for (int j = i; j < d.n && pr < 0; ++j)
      for (int r = i; r < d.k; ++r)
        if (d.rows[r][j]) {
          pr = r;
          pc = j;
          break;
        }
    if (pr < 0) break;  // rank deficient: not a code of dimension k
    std::swap(d.rows[i], d.rows[pr]);
    if (pc != i) {
      for (int r = 0; r < d.k; ++r) std::swap(d.rows[r][i], d.rows[r][pc]);
      std::swap(order[i], order[pc]);
    }
    for (int r = 0; r < d.k; ++r)
      if (r != i && d.rows[r][i])
        for (int j = 0; j < d.n; ++j) d.rows[r][j] ^= d.rows[i][j];
  }
  if (column_order) *column_order = order;
  return d;
}

// All 2^k codewords as Words (k <= 24), Gray-code walk.
inline std::vector<std::uint64_t> AllCodewords(const Code& c) {
  std::vector<std::uint64_t> gens;
  for (const Row& r : c.rows) gens.push_back(RowBits(r));
  std::vector<std::uint64_t> out;
  out.reserve(std::size_t{1} << c.k);
  std::uint64_t w = 0;
  out.push_back(0);
  for (std::uint64_t i = 1; i < (std::uint64_t{1} << c.k); ++i) {
    int bit = __builtin_ctzll(i);
    w ^= gens[bit];
    out.push_back(w);
  }
  return out;
}

// Nonzero codewords of weight <= max_weight, sorted.
inline std::vector<std::uint64_t> WordsUpTo(const Code& c, int max_weight) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t w : AllCodewords(c))
    if (w != 0 && Weight64(w) <= max_weight) out.push_back(w);
  std::sort(out.begin(), out.end());
  return out;
}

// Number of codewords of each weight 0..n.
inline std::vector<long long> WeightEnumerator(const Code& c) {
  std::vector<long long> a(c.n + 1, 0);
  for (std::uint64_t w : AllCodewords(c)) a[Weight64(w)]++;
  return a;
}

// Smallest weight w such that the words of weight <= w span the code.
inline int SpanningWeight(const Code& c) {
  auto words = AllCodewords(c);
  for (int w = 2; w <= c.n; w += 2) {
    std::vector<std::uint64_t> basis;  // greedy GF(2) rank
    for (std::uint64_t x : words) {
      if (x == 0 || Weight64(x) > w) continue;
      for (std::uint64_t b : basis) x = std::min(x, x ^ b);
      if (x) basis.push_back(x);
      std::sort(basis.rbegin(), basis.rend());
    }
    if (static_cast<int>(basis.size()) == c.k) return w;
  }
  return c.n;
}

// The record text of the input matrix file: "? k n\n" and k row lines.
inline std::string MatrixRecord(const Code& c) {
  std::string s = "? " + std::to_string(c.k) + " " + std::to_string(c.n) + "\n";
  for (const Row& r : c.rows) {
    for (int x : r) s += static_cast<char>('0' + x);
    s += "\n";
  }
  return s;
}

inline void WriteMatrixFile(const std::string& path, const std::vector<Code>& codes) {
  std::ofstream f(path, std::ios::binary);
  for (const Code& c : codes) f << MatrixRecord(c);
}

// Reads every record of an M file or input file (headers "? k n ...").
inline std::vector<Code> ReadMatrixFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<Code> out;
  std::size_t p = 0;
  while ((p = text.find('?', p)) != std::string::npos) {
    ++p;
    Code c;
    std::size_t e = text.find('\n', p);
    if (e == std::string::npos) break;
    if (std::sscanf(text.c_str() + p, "%d %d", &c.k, &c.n) != 2) continue;
    p = e + 1;
    for (int i = 0; i < c.k; ++i) {
      Row r(c.n, 0);
      for (int j = 0; j < c.n && p < text.size(); ++j) r[j] = text[p++] == '1';
      e = text.find('\n', p);
      p = (e == std::string::npos) ? text.size() : e + 1;
      c.rows.push_back(r);
    }
    out.push_back(c);
  }
  return out;
}

// The known numbers of inequivalent self-dual codes of lengths 2, 4, ..., 32.
inline int KnownSelfDualCount(int n) {
  static const int counts[] = {1, 1, 1, 2, 2, 3, 4, 7, 9, 16, 25, 55, 103, 261, 731, 3295};
  return (n >= 2 && n <= 32 && n % 2 == 0) ? counts[n / 2 - 1] : -1;
}

}  // namespace sdcodes::testsupport
