// Invariant word classes, the canonical basis and the selected words.
//
// A class is the set of recorded words with one pair (half weight, word
// invariant).  Classes are ordered by (size, half weight, invariant), a key
// that no automorphism changes; a basis is taken greedily in that order, and
// the classes that contribute a row are kept whole.  Their union spans the
// code and is mapped onto itself by every automorphism.
#include <cstdio>

#include "analysis/steps.h"
#include "state/diagnostics.h"

namespace sdcodes {

namespace {

// The order of the classes: by size, then half weight, then invariant.  It
// decides the basis and with it the selected words, the canonical form and
// so which code of every equivalence class is printed: changing it changes
// every output file.
inline bool ClassBefore(const AnalysisState& s, int a, int b) {
  if (s.class_size[a] != s.class_size[b]) return s.class_size[a] < s.class_size[b];
  if (s.class_halfweight[a] != s.class_halfweight[b])
    return s.class_halfweight[a] < s.class_halfweight[b];
  return s.class_invariant[a] < s.class_invariant[b];
}

inline void SwapClasses(AnalysisState& s, int a, int b) {
  std::int32_t t = s.class_size[a];
  s.class_size[a] = s.class_size[b];
  s.class_size[b] = t;
  t = s.class_halfweight[a];
  s.class_halfweight[a] = s.class_halfweight[b];
  s.class_halfweight[b] = t;
  t = s.class_invariant[a];
  s.class_invariant[a] = s.class_invariant[b];
  s.class_invariant[b] = t;
}

void RebuildClassStarts(AnalysisState& s) {
  s.class_start[0] = 0;
  for (int i = 1; i <= s.class_count; ++i)
    s.class_start[i] = s.class_start[i - 1] + s.class_size[i - 1];
}

void ClearClassTables(AnalysisState& s) {
  for (int c = 0; c < s.class_count; ++c) {
    const int h = s.class_halfweight[c];
    const int v = s.class_invariant[c];
    s.class_count_table[h][v] = 0;
    s.class_index_table[h][v] = 0;
  }
}

// The class count at which "NNNN" is shown (the tables hold more), and the
// count above which an MPI process logs the number of classes.
constexpr int kClassReportCount = 111;
constexpr int kManyClassesLogged = 55;

// A basis kept fully reduced: every row has a one at its own pivot (its
// smallest coordinate, the highest bit) and zeros at the pivots of all other
// rows.  Reducing a word row by row (XOR of row j when the word has pivot j)
// therefore never changes the word's bits at the other pivots: the reduced
// word is the word plus the rows of exactly the pivots it holds at the
// start, and those are visited as set bits instead of testing every row.
struct ReducedRows {
  explicit ReducedRows(Word* storage) : rows(storage) {}
  // Adds w when it is independent of the rows; false when it is not.
  bool Add(Word w) {
    for (Word x = w & pivots; x != 0; x &= x - 1) w ^= rows[row_of_bit[__builtin_ctzll(x)]];
    if (w == 0) return false;
    const int bit_index = 63 - __builtin_clzll(w);
    const Word bit = Word{1} << bit_index;
    for (int j = 0; j < rank; ++j)
      if (rows[j] & bit) rows[j] ^= w;
    rows[rank] = w;
    row_of_bit[bit_index] = static_cast<std::int8_t>(rank);
    pivots |= bit;
    ++rank;
    return true;
  }
  Word* rows;
  Word pivots = 0;
  std::int8_t row_of_bit[64];
  int rank = 0;
};

}  // namespace

std::int32_t ClassPartition(AnalysisState& s) {
  // The arrays hold every possible (half weight, invariant) pair, so the
  // partition never overruns.  Every field of a class is set when the class
  // opens; entries at and past the class count are not read.
  int c = 0;
  const int m = s.stored_count;
  for (int i = 0; i < m; ++i) {
    const int h = s.half_weights[i];
    const int v = s.word_invariants[i];
    if (s.class_count_table[h][v] == 0) {
      s.class_halfweight[c] = h;
      s.class_invariant[c] = v;
      s.class_size[c] = 0;
      s.class_start[c] = 0;
      s.class_used[c] = 0;
      ++c;
    }
    s.class_count_table[h][v] += 1;
    if (c == kClassReportCount) {
      char text[32];
      std::snprintf(text, sizeof text, "NNNN:%d ", c);
      ReportDiagnostic(s.settings.log_file, text, 1, text);
    }
  }
  for (int i = 0; i < c; ++i)
    s.class_size[i] = s.class_count_table[s.class_halfweight[i]][s.class_invariant[i]];
  // The keys are distinct, so the order is unique; a straight insertion sort
  // gives the same result as any exchange sort.
  for (int i = 1; i < c; ++i)
    for (int j = i; j > 0 && ClassBefore(s, j, j - 1); --j) SwapClasses(s, j, j - 1);
  s.class_start[0] = 0;
  for (int i = 1; i < c; ++i) s.class_start[i] = s.class_start[i - 1] + s.class_size[i - 1];
  for (int i = 0; i < c; ++i)
    s.class_index_table[s.class_halfweight[i]][s.class_invariant[i]] = i;
  if (c > kManyClassesLogged && s.settings.log_file != nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "%d FFFFF: %d \n", m, c);
    ReportDiagnostic(s.settings.log_file, nullptr, 0, text);
  }
  return c;
}

void SortWordsByClass(AnalysisState& s) {
  const int m = s.stored_count;
  for (int i = 0; i < m; ++i) {
    const int h = s.half_weights[i];
    const int v = s.word_invariants[i];
    const int k = s.class_index_table[h][v];
    const int p = s.class_start[k];
    s.sorted_words[p] = s.stored_words[i];
    s.sorted_halfweights[p] = h;
    s.sorted_invariants[p] = v;
    s.class_start[k] = p + 1;
  }
  RebuildClassStarts(s);
}

void BuildBasis(AnalysisState& s) {
  const int k = s.code_dimension;
  const int m = s.stored_count;
  ReducedRows basis(s.basis_rows);
  int p = 0;
  while (basis.rank < k) {
    if (p == m) {
      // The words of this level do not span the code: the next level starts
      // from clean class tables.
      ClearClassTables(s);
      s.basis_rank = basis.rank;
      return;
    }
    if (basis.Add(s.sorted_words[p]))
      s.class_used[s.class_index_table[s.sorted_halfweights[p]][s.sorted_invariants[p]]] = 1;
    ++p;
  }
  s.basis_rank = basis.rank;
}

bool SkipUnspanningLevel(AnalysisState& s) {
  const int k = s.code_dimension;
  const int m = s.stored_count;
  // With more words there may be enough classes for the MPI log line.
  if (m > kManyClassesLogged) return false;
  Word rows[kRows];
  ReducedRows span(rows);
  for (int i = 0; i < m; ++i)
    if (span.Add(s.stored_words[i]) && span.rank == k) return false;
  s.basis_rank = span.rank;
  return true;
}

std::int32_t CollectSelectedWords(AnalysisState& s) {
  std::int32_t total = 0;
  for (int c = 0; c < s.class_count; ++c) {
    if (!s.class_used[c]) continue;
    const int label = 3 * s.class_invariant[c] + s.class_halfweight[c];
    const int start = s.class_start[c];
    for (int t = 0; t < s.class_size[c]; ++t) {
      s.selected_words[total] = s.sorted_words[start + t];
      s.selected_word_classes[total] = label;
      ++total;
    }
  }
  ClearClassTables(s);
  if (total > 127000) {
    s.large_selection = true;
    if (s.settings.log_file != nullptr) {
      char text[96];
      std::snprintf(text, sizeof text, "%d FFFFF: %d PPP: %d  \n\n",
                    s.stored_count, s.class_count, total);
      ReportDiagnostic(s.settings.log_file, nullptr, 0, text);
    }
  }
  return total;
}

}  // namespace sdcodes
