// The weight-4 word test of the distance-4 acceptance analysis.
//
// A candidate code at the target dimension carries a weight-4 word on its new
// columns 0, 1, n-2, n-1.  The test builds vectors from invariants only
// (XORs of whole weight classes, classes of columns by a score) and keeps the
// one that contains the fewest weight-4 words, ideally exactly one: the
// weight-4 words inside it are the only ones the canonical choice may pick.
#include "analysis/steps.h"
#include "canon/popcount.h"
#include "state/diagnostics.h"

namespace sdcodes {

namespace {

// Weight of a weight-4 word's distance score.
// This number decides which code of every equivalence class is printed and
// in which form: changing it changes every output file (the codes
// found stay the same classes, but other representatives are written).
constexpr std::int64_t kWeight4ScoreWeight = 7;

inline bool ContainsWord(Word v, Word u) { return Weight(v & u) == 4; }

// Counts the weight-4 words inside v, keeps v when it is the best so far and
// returns the count; contained_xor receives the XOR of the contained words.
std::int64_t CountContained(AnalysisState& s, Word v, Word& contained_xor) {
  std::int64_t c = 0;
  Word x = 0;
  const int count = s.weight4_count;
  for (int t = 1; t <= count; ++t) {
    const Word u = s.weight4_words[t];
    if (ContainsWord(v, u)) {
      ++c;
      x ^= u;
    }
  }
  if (c > 0 && c < s.weight4_best_count) {
    s.weight4_vector = v;
    s.weight4_best_count = c;
  }
  contained_xor = x;
  return c;
}

}  // namespace

std::int64_t CountContainedWeight4(AnalysisState& s, Word v) {
  Word unused = 0;
  return CountContained(s, v, unused);
}

void FindWeight4Vector(AnalysisState& s) {
  const int n = s.code_length;
  const int m = s.stored_count;
  const int count4 = s.weight4_count;
  Word all_ones = 0;
  for (int j = 0; j < n; ++j) all_ones ^= s.coordinate_bit[j];
  s.weight4_vector = all_ones;
  s.weight4_best_count = m;

  // For codes with few weight-4 words, a distance score of each of them:
  // kWeight4ScoreWeight times its total distance to the recorded words.
  std::int64_t score[11] = {0};
  const bool few = count4 >= 1 && count4 <= 10;
  if (few)
    for (int i = 0; i < m; ++i) {
      const Word w = s.stored_words[i];
      for (int t = 1; t <= count4; ++t)
        score[t] += kWeight4ScoreWeight * Weight(w ^ s.weight4_words[t]);
    }

  if (few) {
    // A word whose score no other weight-4 word shares is fixed by every
    // automorphism; take the one with the largest such score.
    int chosen = 0;
    std::int64_t chosen_score = 0;
    for (int t = 1; t <= count4; ++t) {
      int same = 0;
      for (int u = 1; u <= count4; ++u)
        if (score[u] == score[t]) ++same;
      if (same == 1 && score[t] > 0 && score[t] > chosen_score) {
        chosen = t;
        chosen_score = score[t];
      }
    }
    if (chosen != 0) {
      const std::int64_t r = CountContainedWeight4(s, s.weight4_words[chosen]);
      if (r != 1)
        ReportDiagnostic(s.settings.log_file, " EERRORVVV5", 1, " EERRORVVV5");
      else
        return;
    }
  }

  // XORs of the weight classes 4, 6 and 8 and their sums.
  const Word x4 = s.weight_xor[4], x6 = s.weight_xor[6], x8 = s.weight_xor[8];
  Word c6 = 0, c8 = 0, unused = 0;
  if (CountContained(s, x4, unused) == 1) return;
  if (CountContained(s, x6, c6) == 1) return;
  if (CountContained(s, x8, c8) == 1) return;
  if (CountContained(s, x6 ^ x8, unused) == 1) return;
  if (CountContained(s, x4 ^ x6, unused) == 1) return;
  if (CountContained(s, x4 ^ x8, unused) == 1) return;
  if (CountContained(s, x4 ^ x6 ^ x8, unused) == 1) return;

  // Column scores from the distances of every word to those vectors; a word
  // adds its score to the columns it contains and 11 to the others.
  for (int j = 0; j < kColumns; ++j) {
    s.column_score[j] = 0;
    s.column_done[j] = 0;
  }
  const Word x46 = x4 ^ x6, x48 = x4 ^ x8, x468 = x4 ^ x6 ^ x8;
  for (int i = 0; i < m; ++i) {
    const Word w = s.stored_words[i];
    const std::int64_t sc = 9 * Weight(w ^ x48) + 7 * Weight(w ^ x46) +
                            5 * Weight(w ^ x8) + 3 * Weight(w ^ x6) +
                            2 * Weight(w ^ x4) + Weight(w ^ c6) + Weight(w ^ c8) +
                            Weight(w ^ x468) + Weight(w);
    for (Word x = w; x != 0; x &= x - 1) {
      const int j = n - 1 - __builtin_ctzll(x);
      s.column_score[j] += sc - 11;
    }
  }
  // Every column first gets 11 per word, the contained ones sc instead.
  for (int j = 0; j < n; ++j) s.column_score[j] += 11 * static_cast<std::int64_t>(m);

  // Column classes in increasing order of score.
  int done = 0;
  std::int64_t r = 0;
  while (done < n) {
    std::int64_t low = 0;
    bool have = false;
    for (int j = 0; j < n; ++j)
      if (!s.column_done[j] && (!have || s.column_score[j] < low)) {
        low = s.column_score[j];
        have = true;
      }
    Word v = 0;
    for (int j = 0; j < n; ++j)
      if (!s.column_done[j] && s.column_score[j] == low) {
        v ^= s.coordinate_bit[j];
        s.column_done[j] = 1;
        ++done;
      }
    r = CountContainedWeight4(s, v);
    if (r == 1) return;
  }
}

bool MarkWeight4Words(AnalysisState& s) {
  const Word v = s.weight4_vector;
  const int count4 = s.weight4_count;
  bool any = false;
  for (int t = 1; t <= count4; ++t)
    if (ContainsWord(v, s.weight4_words[t])) {
      any = true;
      break;
    }
  for (int t = 1; t <= count4; ++t)
    if (!ContainsWord(v, s.weight4_words[t])) s.weight4_marks[t] = any ? 0 : 1;
  return any;
}

}  // namespace sdcodes
