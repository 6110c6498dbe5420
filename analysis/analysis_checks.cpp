#include "analysis/analysis_checks.h"

namespace sdcodes {

namespace {

// A GF(2) basis in echelon form: basis[b] has its highest bit at b.
struct Echelon {
  Word basis[64] = {};
  int rank = 0;

  // Reduces w against the basis; true when w was independent (and added).
  bool Add(Word w) {
    while (w != 0) {
      const int top = 63 - __builtin_clzll(w);
      if (basis[top] == 0) {
        basis[top] = w;
        rank += 1;
        return true;
      }
      w ^= basis[top];
    }
    return false;
  }
};

}  // namespace

bool WordsSpanCode(const Word* words, int count, const Word* rows, int k) {
  Echelon code;
  for (int i = 0; i < k; ++i) code.Add(rows[i]);
  Echelon spanned;
  for (int i = 0; i < count; ++i) {
    Echelon with_word = code;
    if (with_word.Add(words[i])) return false;  // not a codeword
    spanned.Add(words[i]);
  }
  return spanned.rank == code.rank && code.rank == k;
}

}  // namespace sdcodes
