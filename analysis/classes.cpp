// Invariant word classes, the canonical basis and the selected words.
//
// A class is the set of recorded words with one pair (half weight, word
// invariant).  Classes are ordered by (size, half weight, invariant), a key
// that no automorphism changes; a basis is taken greedily in that order, and
// the classes that contribute a row are kept whole.  Their union spans the
// code and is mapped onto itself by every automorphism.
#include <cstdio>

#include "analysis/steps.h"
#include "run/console.h"

namespace {

inline bool ClassBefore(const GeneratorState& s, int a, int b) {
  if (s.analysis.class_size[a] != s.analysis.class_size[b]) return s.analysis.class_size[a] < s.analysis.class_size[b];
  if (s.analysis.class_halfweight[a] != s.analysis.class_halfweight[b])
    return s.analysis.class_halfweight[a] < s.analysis.class_halfweight[b];
  return s.analysis.class_invariant[a] < s.analysis.class_invariant[b];
}

inline void SwapClasses(GeneratorState& s, int a, int b) {
  std::int32_t t = s.analysis.class_size[a];
  s.analysis.class_size[a] = s.analysis.class_size[b];
  s.analysis.class_size[b] = t;
  t = s.analysis.class_halfweight[a];
  s.analysis.class_halfweight[a] = s.analysis.class_halfweight[b];
  s.analysis.class_halfweight[b] = t;
  t = s.analysis.class_invariant[a];
  s.analysis.class_invariant[a] = s.analysis.class_invariant[b];
  s.analysis.class_invariant[b] = t;
}

void RebuildClassStarts(GeneratorState& s) {
  s.analysis.class_start[0] = 0;
  for (int i = 1; i <= s.analysis.class_count; ++i)
    s.analysis.class_start[i] = s.analysis.class_start[i - 1] + s.analysis.class_size[i - 1];
}

void ClearClassTables(GeneratorState& s) {
  for (int c = 0; c < s.analysis.class_count; ++c) {
    const int h = s.analysis.class_halfweight[c];
    const int v = s.analysis.class_invariant[c];
    s.analysis.class_count_table[h][v] = 0;
    s.analysis.class_index_table[h][v] = 0;
  }
}

// Smallest coordinate number = highest bit of the Word.
inline Word PivotBit(Word w) { return Word{1} << (63 - __builtin_clzll(w)); }

}  // namespace

std::int32_t ClassPartition(GeneratorState& s) {
  // The arrays hold every possible (half weight, invariant) pair, so the
  // partition never overruns; entries past the usual 111 are cleared as
  // their classes open.
  for (int c = 0; c < 111; ++c) {
    s.analysis.class_halfweight[c] = 0;
    s.analysis.class_invariant[c] = 0;
    s.analysis.class_size[c] = 0;
    s.analysis.class_start[c] = 0;
    s.analysis.class_used[c] = 0;
  }
  int c = 0;
  const int m = s.analysis.stored_count;
  for (int i = 0; i < m; ++i) {
    const int h = s.analysis.half_weights[i];
    const int v = s.analysis.word_invariants[i];
    if (s.analysis.class_count_table[h][v] == 0) {
      s.analysis.class_halfweight[c] = h;
      s.analysis.class_invariant[c] = v;
      s.analysis.class_size[c] = 0;
      s.analysis.class_start[c] = 0;
      s.analysis.class_used[c] = 0;
      ++c;
    }
    s.analysis.class_count_table[h][v] += 1;
    if (c == 111) {
      char text[32];
      std::snprintf(text, sizeof text, "NNNN:%d ", c);
      ReportDiagnostic(s, text, 1, text);
    }
  }
  for (int i = 0; i < c; ++i)
    s.analysis.class_size[i] = s.analysis.class_count_table[s.analysis.class_halfweight[i]][s.analysis.class_invariant[i]];
  // The keys are distinct, so the order is unique; a straight insertion sort
  // gives the same result as any exchange sort.
  for (int i = 1; i < c; ++i)
    for (int j = i; j > 0 && ClassBefore(s, j, j - 1); --j) SwapClasses(s, j, j - 1);
  s.analysis.class_start[0] = 0;
  for (int i = 1; i < c; ++i) s.analysis.class_start[i] = s.analysis.class_start[i - 1] + s.analysis.class_size[i - 1];
  for (int i = 0; i < c; ++i)
    s.analysis.class_index_table[s.analysis.class_halfweight[i]][s.analysis.class_invariant[i]] = i;
  if (c > 55 && s.log_file != nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "%d FFFFF: %d \n", m, c);
    ReportDiagnostic(s, nullptr, 0, text);
  }
  return c;
}

void SortWordsByClass(GeneratorState& s) {
  const int m = s.analysis.stored_count;
  for (int i = 0; i < m; ++i) {
    const int h = s.analysis.half_weights[i];
    const int v = s.analysis.word_invariants[i];
    const int k = s.analysis.class_index_table[h][v];
    const int p = s.analysis.class_start[k];
    s.analysis.sorted_words[p] = s.analysis.stored_words[i];
    s.analysis.sorted_halfweights[p] = h;
    s.analysis.sorted_invariants[p] = v;
    s.analysis.class_start[k] = p + 1;
  }
  RebuildClassStarts(s);
}

void BuildBasis(GeneratorState& s) {
  const int k = s.analysis.code_dimension;
  const int m = s.analysis.stored_count;
  Word pivot[22];
  int rank = 0;
  int p = 0;
  while (rank < k) {
    if (p == m) {
      // The words of this level do not span the code: the next level starts
      // from clean class tables.
      ClearClassTables(s);
      s.analysis.basis_rank = rank;
      return;
    }
    Word row = s.analysis.sorted_words[p];
    for (int j = 0; j < rank && row != 0; ++j)
      if (row & pivot[j]) row ^= s.analysis.basis_rows[j];
    if (row != 0) {
      const Word bit = PivotBit(row);
      for (int j = 0; j < rank; ++j)
        if (s.analysis.basis_rows[j] & bit) s.analysis.basis_rows[j] ^= row;
      s.analysis.basis_rows[rank] = row;
      pivot[rank] = bit;
      s.analysis.class_used[s.analysis.class_index_table[s.analysis.sorted_halfweights[p]][s.analysis.sorted_invariants[p]]] = 1;
      ++rank;
    }
    ++p;
  }
  s.analysis.basis_rank = rank;
}

std::int32_t CollectSelectedWords(GeneratorState& s) {
  std::int32_t total = 0;
  for (int c = 0; c < s.analysis.class_count; ++c) {
    if (!s.analysis.class_used[c]) continue;
    const int label = 3 * s.analysis.class_invariant[c] + s.analysis.class_halfweight[c];
    const int start = s.analysis.class_start[c];
    for (int t = 0; t < s.analysis.class_size[c]; ++t) {
      s.analysis.selected_words[total] = s.analysis.sorted_words[start + t];
      s.analysis.selected_word_classes[total] = label;
      ++total;
    }
  }
  ClearClassTables(s);
  if (total > 127000) {
    s.analysis.large_selection = true;
    if (s.log_file != nullptr) {
      char text[96];
      std::snprintf(text, sizeof text, "%d FFFFF: %d PPP: %d  \n\n",
                    s.analysis.stored_count, s.analysis.class_count, total);
      ReportDiagnostic(s, nullptr, 0, text);
    }
  }
  return total;
}
