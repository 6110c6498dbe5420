// Distance-6 search: odd candidates, the [n+2, k+1] step in the centred
// layout, the candidate classes against brute-force weights, and the
// canonical pair.
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "search/tuple_orbit.h"
#include "tests/d4/search_support.h"

using namespace sdcodes;

namespace {

using namespace searchtest;
using testsupport::DirectSum;
using testsupport::ExtendedHamming8;
using testsupport::Power;
using testsupport::RandomSelfDual;
using testsupport::RepetitionI2;

std::vector<Code> InputCodes() {
  std::mt19937_64 rng(77);
  std::vector<Code> codes = {Power(RepetitionI2(), 2), Power(RepetitionI2(), 3), ExtendedHamming8(),
                             DirectSum(ExtendedHamming8(), RepetitionI2()),
                             DirectSum(ExtendedHamming8(), ExtendedHamming8())};
  for (int k : {4, 6, 7, 9}) codes.push_back(RandomSelfDual(k, rng));
  return codes;
}

// The orbit walk of both acceptance tests on ordered pairs of 6 coordinates
// under the symmetric group ((1 2) and the 6-cycle): the orbit is all 30
// ordered pairs of distinct coordinates, each met once; a goal stops the
// walk at its first image, a short queue reports the overflow, and every
// mark is cleared whatever the outcome.
TEST(TupleOrbit, WalksThePairOrbitOnceAndClearsItsMarks) {
  const int n = 6;
  std::int32_t generators[3][44] = {};
  for (int c = 1; c <= n; ++c) {
    generators[1][c] = c;
    generators[2][c] = c % n + 1;
  }
  generators[1][1] = 2;
  generators[1][2] = 1;
  static std::int32_t marks[44 * 44];
  auto marks_clear = [] {
    for (const std::int32_t m : marks)
      if (m != 0) return false;
    return true;
  };
  const int start[2] = {1, 2};
  std::uint8_t queue[2][31];
  std::int32_t size = 0;
  auto never = [](const int (&)[2]) { return false; };
  EXPECT_EQ(WalkTupleOrbit(generators, 2, start, queue, size, marks, never),
            OrbitWalk::kExhausted);
  ASSERT_EQ(size, n * (n - 1));
  std::set<std::pair<int, int>> met;
  for (int q = 1; q <= size; ++q) {
    EXPECT_NE(queue[0][q], queue[1][q]);
    met.insert({queue[0][q], queue[1][q]});
  }
  EXPECT_EQ(static_cast<int>(met.size()), size);
  EXPECT_TRUE(marks_clear());

  auto goal = [](const int (&p)[2]) { return p[0] == 4 && p[1] == 2; };
  EXPECT_EQ(WalkTupleOrbit(generators, 2, start, queue, size, marks, goal),
            OrbitWalk::kReached);
  EXPECT_EQ(queue[0][size], 4);
  EXPECT_EQ(queue[1][size], 2);
  EXPECT_LT(size, n * (n - 1));
  EXPECT_TRUE(marks_clear());

  std::uint8_t short_queue[2][10];
  EXPECT_EQ(WalkTupleOrbit(generators, 2, start, short_queue, size, marks, never),
            OrbitWalk::kOverflow);
  EXPECT_EQ(size, 9);
  EXPECT_TRUE(marks_clear());

  // Without generators the orbit is the start alone.
  EXPECT_EQ(WalkTupleOrbit(generators, 0, start, queue, size, marks, never),
            OrbitWalk::kExhausted);
  EXPECT_EQ(size, 1);
  EXPECT_TRUE(marks_clear());
}

TEST(CandidatesD6, OddSmallestRepresentativesCoverEveryOrbit) {
  for (const Code& c : InputCodes()) {
    SCOPED_TRACE(c.n);
    GeneratorState& s = FreshRun(c.k + 2);
    ASSERT_TRUE(PrepareInput(s, c));
    const int a = c.k;
    std::int32_t* list = s.search.candidate_lists[a];
    GenerateRunCandidates(s, a, list, s.search.candidate_lists[0]);
    std::vector<std::vector<std::uint32_t>> units;
    for (int g = 1; g <= s.canon.aut_generator_count; ++g)
      units.push_back(GeneratorImagesOfUnitFunctionals(s, c, g));
    std::vector<int> orbit_of(1u << a, 0);
    for (int i = 1; i <= CandidateCount(list); ++i) {
      const std::uint32_t v = static_cast<std::uint32_t>(list[i]);
      if (i > 1) { EXPECT_LT(list[i - 1], list[i]); }
      EXPECT_EQ(__builtin_popcount(v) % 2, 1);
      EXPECT_EQ(orbit_of[v], 0);
      std::vector<std::uint32_t> queue = {v};
      orbit_of[v] = i;
      for (std::size_t q = 0; q < queue.size(); ++q)
        for (const auto& u : units) {
          const std::uint32_t g = Apply(u, queue[q]);
          if (orbit_of[g] == 0) {
            orbit_of[g] = i;
            queue.push_back(g);
          }
        }
      for (std::uint32_t x : queue) EXPECT_LE(v, x);
    }
    for (std::uint32_t v = 1; v < (1u << a); ++v)
      if (__builtin_popcount(v) % 2 == 1) { EXPECT_NE(orbit_of[v], 0) << v; }
  }
}

// A generator exchanging the two candidate bits puts 1 and 2 in one orbit.
TEST(CandidatesD6, SwapOfTwoBitsJoinsOneAndTwo) {
  GeneratorState& s = FreshRun(4);
  s.canon.aut_generator_count = 1;
  s.search.action_matrices[1][0] = 1;  // row 1 = (0 1)
  s.search.action_matrices[1][1] = 2;  // row 2 = (1 0)
  GenerateRunCandidates(s, 2, s.search.candidate_lists[2], s.search.candidate_lists[0]);
  ASSERT_EQ(CandidateCount(s.search.candidate_lists[2]), 1);
  EXPECT_EQ(s.search.candidate_lists[2][1], 1);
  s.canon.aut_generator_count = 0;
  GenerateRunCandidates(s, 2, s.search.candidate_lists[2], s.search.candidate_lists[0]);
  ASSERT_EQ(CandidateCount(s.search.candidate_lists[2]), 2);
  EXPECT_EQ(s.search.candidate_lists[2][2], 2);
}

// Generators that do not keep the weight parity, on 2-bit candidates (row r
// of the action matrix: bit b is the coefficient of bit b of the candidate in
// bit 2-r of its image).  An orbit may then pass through the even vector 3,
// and the list must follow it there; a singular generator sends a candidate
// to 0, which is reported once for every zero image the walk computes.
TEST(CandidatesD6, GeneratorsChangingTheParity) {
  struct Case {
    const char* what;
    Word rows[2];
    std::vector<std::int32_t> candidates;
    const char* log;
  };
  const Case cases[] = {
      // 1 -> 3 -> 2 -> 1: one orbit, reached from 1 only through 3.
      {"cycle through 3", {1, 3}, {1}, ""},
      // 1 -> 3, 2 -> 3, 3 -> 0: the walk from 1 reaches 0 and its image 0.
      {"singular", {3, 3}, {1, 2}, "ERROR3 in \nERROR3 in \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GeneratorState& s = FreshRun(4);
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    s.run.log_file = log;
    s.canon.aut_generator_count = 1;
    s.search.action_matrices[1][0] = c.rows[0];
    s.search.action_matrices[1][1] = c.rows[1];
    std::int32_t* list = s.search.candidate_lists[2];
    GenerateRunCandidates(s, 2, list, s.search.candidate_lists[0]);
    s.run.log_file = nullptr;
    s.canon.aut_generator_count = 0;
    EXPECT_EQ(std::vector<std::int32_t>(list + 1, list + 1 + CandidateCount(list)), c.candidates);
    std::rewind(log);
    char text[64] = {};
    const std::size_t length = std::fread(text, 1, sizeof text - 1, log);
    std::fclose(log);
    EXPECT_EQ(std::string(text, length), c.log);
  }
}

// Every step gives a self-dual code in standard form, in the centred layout
// PackLevelRows would give, whose part vanishing on the new coordinates 1
// and N lies in the parent (columns 2 .. n+1 = parent columns 1 .. n).
TEST(ExtensionD6, SelfDualCentredAndContainsTheParentSubcode) {
  for (const Code& c : InputCodes()) {
    SCOPED_TRACE(c.n);
    GeneratorState& s = FreshRun(c.k + 3);
    ASSERT_TRUE(PrepareInput(s, c));
    const int a = c.k;
    GenerateRunCandidates(s, a, s.search.candidate_lists[a], s.search.candidate_lists[0]);
    const Span parent = RowSpan(c);
    for (int i = 1; i <= CandidateCount(s.search.candidate_lists[a]); ++i) {
      s.search.level_codes[a + 1] = s.search.level_codes[a];
      const Word y = static_cast<std::uint32_t>(s.search.candidate_lists[a][i]);
      BuildAugmentedCode(s.analysis.standard_rows, s.analysis.dual_rows,
                         s.search.level_codes[a + 1], s.run.current_matrix, y, a, 2 * a);
      // The matrix is filled as for an accepted extension.
      FillExtensionMatrixD6(s.search.level_codes[a + 1], s.run.current_matrix);
      const GeneratorMatrix& M = s.run.current_matrix;
      ASSERT_EQ(M.k, a + 1);
      ASSERT_EQ(M.n, 2 * a + 2);
      const Code x = MatrixCode(M);
      EXPECT_TRUE(testsupport::IsSelfDual(x));
      for (int r = 1; r <= M.k; ++r)
        for (int j = 1; j <= M.k; ++j) EXPECT_EQ(M.entries[r][j], r == j ? 1 : 0);
      LevelCode packed{};
      GeneratorMatrix zero_based{};
      for (int r = 0; r < M.k; ++r)
        for (int j = 0; j < M.n; ++j) zero_based.entries[r][j] = M.entries[r + 1][j + 1];
      PackLevelRows(packed, zero_based, M.n, M.k);
      for (int r = 0; r < M.k; ++r) EXPECT_EQ(packed.rows[r], s.search.level_codes[a + 1].rows[r]);
      EXPECT_EQ(s.search.level_codes[a + 1].k, a + 1);
      // Standard and dual Word forms span the same code.
      const Span sp = RowSpan(x);
      for (int r = 0; r < M.k; ++r) {
        EXPECT_TRUE(sp.Contains(s.analysis.standard_rows[r]));
        EXPECT_TRUE(sp.Contains(s.analysis.dual_rows[r]));
      }
      const int N = M.n;
      int vanishing = 0;
      for (std::uint64_t w : testsupport::AllCodewords(x)) {
        if (((w >> (N - 1)) & 1) || (w & 1)) continue;
        ++vanishing;
        EXPECT_TRUE(parent.Contains((w >> 1) & ((std::uint64_t{1} << (N - 2)) - 1)));
      }
      EXPECT_EQ(vanishing, 1 << (a - 1));  // the parent's kernel of y
    }
  }
}

// The dual rows of a step are formed from the parent's block columns
// (ParentColumnsD6) and the change the glue makes, not by transposing the
// step's standard rows; they must still be that transposition
// (DualRowsFromStandard), and the extension a self-dual code in standard
// form.  Random odd y over four steps in a row, so that the later parents
// are themselves extensions and an error in their columns would show.
TEST(ExtensionD6, DualRowsFromTheParentsColumnsAreTheTransposition) {
  std::mt19937_64 rng(3);
  for (const Code& c : InputCodes()) {
    SCOPED_TRACE(c.n);
    GeneratorState& s = FreshRun(c.k + 5);
    ASSERT_TRUE(PrepareInput(s, c));
    for (int a = c.k; a < c.k + 4; ++a) {
      const LevelCode parent = s.search.level_codes[a];
      Word columns[kRows];
      ParentColumnsD6(parent, columns);
      for (int t = 0; t < 30; ++t) {
        Word y = rng() & ((Word{1} << a) - 1);
        if (__builtin_parityll(y) == 0) y ^= 1;
        SCOPED_TRACE("dimension " + std::to_string(a) + " y " + std::to_string(y));
        s.search.level_codes[a + 1] = parent;
        GeneratorMatrix M{};
        BuildAugmentedCodeD6(s.analysis.standard_rows, s.analysis.dual_rows,
                             s.search.level_codes[a + 1], M, y, a, 2 * a, columns);
        Word transposed[kRows] = {};
        DualRowsFromStandard(s.analysis.standard_rows, transposed, a + 1);
        for (int r = 0; r <= a; ++r) EXPECT_EQ(s.analysis.dual_rows[r], transposed[r]) << r;
        FillExtensionMatrixD6(s.search.level_codes[a + 1], M);
        EXPECT_TRUE(testsupport::IsSelfDual(MatrixCode(M)));
        for (int r = 1; r <= M.k; ++r)
          for (int j = 1; j <= M.k; ++j) EXPECT_EQ(M.entries[r][j], r == j ? 1 : 0);
      }
      // The last extension is the next parent.
    }
  }
}

// The incidence rows are written eight bytes at a time: for every length,
// byte j of row i must be coordinate j of word i (bit n-j), and no byte past
// n (nor byte 0) may change, whatever bits the word has above n.
TEST(IncidenceRows, EveryLengthBitPerCoordinateAndNothingElse) {
  GeneratorState& s = FreshRun(4);
  std::mt19937_64 rng(11);
  for (int n = 1; n <= 42; ++n) {
    SCOPED_TRACE(n);
    const int count = 5;
    s.search.word_incidence.count = count;
    for (int i = 0; i < count; ++i) {
      s.analysis.selected_words[i] = rng();  // bits above n included
      s.search.word_incidence.rows[i + 1] = rng();
    }
    BuildIncidence(s.analysis, s.search.word_incidence, n);
    for (int i = 0; i < count; ++i) {
      const Word row = s.search.word_incidence.rows[i + 1];
      EXPECT_EQ(row & 1, 0u) << i;
      for (int j = 1; j <= n; ++j)
        EXPECT_EQ((row >> j) & 1, (s.analysis.selected_words[i] >> (n - j)) & 1) << i << " " << j;
      EXPECT_EQ(row >> (n + 1), 0u) << i;
    }
  }
}

// Coordinate j's value gains the label of every selected word through j.
// Long runs of one label are counted column by column (in byte counters of
// at most 255 words), short ones added bit by bit: runs of every kind, at
// several lengths, against the definition.
TEST(WordClassValues, SumOfTheLabelsOfTheWordsThroughEachCoordinate) {
  GeneratorState& s = FreshRun(4);
  std::mt19937_64 rng(12);
  const int runs[] = {1, 3, 11, 12, 13, 254, 255, 256, 600, 2};
  for (int n : {8, 20, 34, 42}) {
    SCOPED_TRACE(n);
    int count = 0;
    std::int32_t label = 5;
    for (int run : runs) {
      label += 7;
      for (int t = 0; t < run; ++t, ++count) {
        // Bits above n included; the run of 256 has every bit in every
        // word, which a counter of 255 words at most must still count.
        s.analysis.selected_words[count] = run == 256 ? ~Word{0} : rng();
        s.analysis.selected_word_classes[count] = label;
      }
    }
    std::int32_t expected[43] = {};
    for (int j = 0; j < n; ++j) {
      s.analysis.column_invariants[j] = 3 * j;  // added to, not overwritten
      expected[j] = 3 * j;
      for (int i = 0; i < count; ++i)
        if ((s.analysis.selected_words[i] >> (n - 1 - j)) & 1) expected[j] += s.analysis.selected_word_classes[i];
    }
    AccumulateWordClasses(s.analysis, count, n);
    for (int j = 0; j < n; ++j) EXPECT_EQ(s.analysis.column_invariants[j], expected[j]) << j;
  }
}

// The class of a last-step candidate against the minimum distance of the
// extension computed by brute force: class 2 exactly when the extension has
// a word of weight 2; when the parent has no weight-2 word, the class is
// min(d, 6).  Checked for input codes and for codes reached by one step.
std::set<std::pair<int, int>> g_seen;  // (parent minimum weight, class)

void CheckClasses(GeneratorState& s, int a, const std::string& where) {
  std::int32_t* list = s.search.candidate_lists[a];
  GenerateRunCandidates(s, a, list, s.search.candidate_lists[0]);
  // The last candidate's class stays in current_class: a dimension-20
  // target's analyses read it until the last step sets it.
  if (CandidateCount(list) > 0) {
    EXPECT_EQ(s.search.current_class, s.search.candidate_lists[0][CandidateCount(list)]);
  }
  const int min_weight = s.analysis.min_weight;
  for (int i = 1; i <= CandidateCount(list); ++i) {
    s.search.level_codes[a + 1] = s.search.level_codes[a];
    const Word y = static_cast<std::uint32_t>(list[i]);
    GeneratorMatrix M{};
    BuildAugmentedCode(s.analysis.standard_rows, s.analysis.dual_rows,
                       s.search.level_codes[a + 1], M, y, a, 2 * a);
    FillExtensionMatrixD6(s.search.level_codes[a + 1], M);
    const int d = MinimumDistance(MatrixCode(M));
    const int cls = s.search.candidate_lists[0][i];
    g_seen.insert({min_weight, cls});
    SCOPED_TRACE(where + " candidate " + std::to_string(y) + " min_weight " +
                 std::to_string(min_weight));
    EXPECT_EQ(cls == 2, d == 2);
    if (min_weight >= 4) { EXPECT_EQ(cls, std::min(d, 6)); }
    if (min_weight == 2) { EXPECT_TRUE(cls == 2 || cls == 4); }
  }
}

TEST(ClassesD6, AgreeWithBruteForceWeights) {
  std::mt19937_64 rng(5);
  std::vector<Code> codes = InputCodes();
  for (int k : {5, 6, 8, 9, 10, 10, 10}) codes.push_back(RandomSelfDual(k, rng));
  for (const Code& c : codes) {
    // Input code at the penultimate dimension.
    {
      GeneratorState& s = FreshRun(c.k + 1);
      ASSERT_TRUE(PrepareInput(s, c));
      CheckClasses(s, c.k, "input n=" + std::to_string(c.n));
    }
    // Codes reached by one accepted step.
    GeneratorState& s = FreshRun(c.k + 2);
    ASSERT_TRUE(PrepareInput(s, c));
    const int a = c.k;
    GenerateRunCandidates(s, a, s.search.candidate_lists[a], s.search.candidate_lists[0]);
    const int count = CandidateCount(s.search.candidate_lists[a]);
    std::vector<std::int32_t> candidates(s.search.candidate_lists[a] + 1, s.search.candidate_lists[a] + 1 + count);
    for (std::int32_t cand : candidates) {
      s.search.level_codes[a + 1] = s.search.level_codes[a];
      s.search.current_class = 2;
      BuildAugmentedCode(s.analysis.standard_rows, s.analysis.dual_rows,
                         s.search.level_codes[a + 1], s.run.current_matrix, static_cast<std::uint32_t>(cand),
                         a, 2 * a);
      if (!AcceptAugmentation(s, s.run.current_matrix)) continue;
      CheckClasses(s, a + 1, "extended n=" + std::to_string(c.n + 2));
    }
  }
  // Every rule of the classification was exercised.
  for (const auto& seen : {std::pair{2, 2}, std::pair{2, 4}, std::pair{4, 2}, std::pair{4, 4},
                           std::pair{4, 6}})
    EXPECT_TRUE(g_seen.count(seen)) << seen.first << " " << seen.second;
}

TEST(ClassesD6, SyndromeMarksSinglesAndTriples) {
  GeneratorState& s = FreshRun(4);
  const int a = 3;
  // Six syndromes of a 3-dimensional code: 3 outside the identity, 3 unit.
  s.analysis.dual_rows[0] = Word{0b011} << a;
  s.analysis.dual_rows[1] = Word{0b101} << a;
  s.analysis.dual_rows[2] = Word{0b110} << a;
  s.analysis.min_weight_last = -1;
  PrepareClasses(s.search, s.analysis, a);
  std::set<int> singles = {3, 5, 6, 1, 2, 4};
  const int table[6] = {3, 5, 6, 4, 2, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.search.syndrome_table[i + 1], table[i]);
  for (int v = 0; v < 8; ++v) {
    bool triple = false;
    for (int i = 0; i < 6; ++i)
      for (int j = i + 1; j < 6; ++j)
        for (int l = j + 1; l < 6; ++l) triple |= (table[i] ^ table[j] ^ table[l]) == v;
    const int expected = singles.count(v) ? 2 : (triple ? 4 : 0);
    EXPECT_EQ(s.search.syndrome_marks[v], expected) << v;
  }
  // With minimum weight 6 the classes follow the marks alone.
  s.analysis.min_weight = 6;
  EXPECT_EQ(ClassifyCandidate(s.search, s.analysis, 7), s.search.syndrome_marks[7] == 4 ? 4 : 6);
  EXPECT_EQ(ClassifyCandidate(s.search, s.analysis, 1), 2);
  // Minimum weight 4: an even intersection with a recorded word gives 4.
  s.search.syndrome_marks[7] = 0;
  s.analysis.min_weight = 4;
  s.analysis.min_weight_last = 0;
  s.analysis.min_weight_words[0] = 0b011;
  EXPECT_EQ(ClassifyCandidate(s.search, s.analysis, 7), 4);
  s.analysis.min_weight_words[0] = 0b001;
  EXPECT_EQ(ClassifyCandidate(s.search, s.analysis, 7), 6);
}

// The refusal by root cells (CanonicalPairReachable) never changes a
// decision: every extension of the classification from [4, 2] to length 20
// and one step from larger input codes, each tested with and without it.
// Some of them must be refused without a search, or nothing was tested.
TEST(RootCellRefusalD6, DecidesLikeTheFullTest) {
  std::mt19937_64 rng(34);
  struct Walk {
    Code code;
    int last;
  };
  std::vector<Walk> walks = {{Power(RepetitionI2(), 2), 14}};
  for (int k : {9, 10, 11, 12}) walks.push_back({RandomSelfDual(k, rng), k + 1});
  walks.push_back({DirectSum(ExtendedHamming8(), Power(RepetitionI2(), 3)), 8});
  SkipTally tally;
  for (const Walk& w : walks) {
    GeneratorState& s = FreshRun(w.last);
    ASSERT_TRUE(PrepareInput(s, w.code));
    CompareDecisionsWithoutSkip(s, w.code.k, w.last, tally);
  }
  EXPECT_GT(tally.accepted, 0);
  EXPECT_GT(tally.skipped, 0);
  EXPECT_LT(tally.skipped, tally.tests - tally.accepted);
}

// A single support cell holding one coordinate defines no canonical pair:
// the code is refused.  With identical incidence columns the pair moves on
// to the third coordinate of the cell.
TEST(CanonicalPairD6, SingleCellCases) {
  GeneratorState& s = FreshRun(4);
  const int n = 6;
  for (int p = 1; p <= n; ++p) s.canon.canonical_labelling[p] = p;
  for (int j = 1; j <= n; ++j) s.search.coordinate_values[j] = 1;
  s.search.coordinate_values[4] = 9;
  s.search.sorted_cells.count = 1;
  s.search.sorted_cells.value[1] = 9;
  s.search.sorted_cells.size[1] = 1;
  EXPECT_FALSE(ChooseCanonicalPair(ResultOf(s.canon), s.search, n, s.run.log_file));

  s.search.coordinate_values[2] = 9;
  s.search.coordinate_values[5] = 9;
  s.search.word_incidence.count = 2;
  s.search.word_incidence.rows[1] = Word{1} << 2 | Word{1} << 4;  // 2 and 4 alike
  s.search.word_incidence.rows[2] = 0;
  ASSERT_TRUE(ChooseCanonicalPair(ResultOf(s.canon), s.search, n, s.run.log_file));
  EXPECT_EQ(s.search.canonical_pair[0], 2);
  EXPECT_EQ(s.search.canonical_pair[1], 5);
  s.search.word_incidence.rows[2] |= Word{1} << 4;  // now 2 and 4 differ
  ASSERT_TRUE(ChooseCanonicalPair(ResultOf(s.canon), s.search, n, s.run.log_file));
  EXPECT_EQ(s.search.canonical_pair[1], 4);
}

}  // namespace

namespace {

using namespace searchtest;

// Target dimension 20 tries only the class-6 candidates of the last step,
// with their class; every other target tries all candidates with class 2.
TEST(ClassSelectionD6, OnlyClassSixAtTargetTwenty) {
  GeneratorState& s = FreshRun(20);
  struct Case {
    int target, a, cls;
    bool tried;
    int current;  // expected current_class when tried (-1 = unchanged)
  };
  const Case cases[] = {
      {20, 19, 2, false, 0}, {20, 19, 4, false, 0}, {20, 19, 6, true, 6},
      {20, 12, 2, true, -1}, {16, 15, 4, true, 2},  {16, 15, 6, true, 2},
      {16, 10, 8, true, 2},
  };
  for (const Case& c : cases) {
    SetTargetDimension(s, c.target);
    s.search.candidate_lists[0][1] = c.cls;
    s.search.current_class = 77;
    EXPECT_EQ(SelectCandidateClass(s.run.target_dimension, s.run.penultimate_dimension,
                                   s.search.candidate_lists[0], c.a, 1, s.search.current_class),
              c.tried) << c.target << " " << c.a << " " << c.cls;
    if (c.tried) { EXPECT_EQ(s.search.current_class, c.current == -1 ? 77 : c.current); }
  }
}

// One progress line per 100000 tested codes (none at 10000).
TEST(ProgressD6, EveryHundredThousandTests) {
  GeneratorState& s = FreshRun(8);
  s.run.mpi_program = false;
  s.run.matrix_number = 3;
  s.run.canonical_forms = 12;
  s.run.inequivalent_codes = 5;
  s.run.generated_codes = 9999;
  testing::internal::CaptureStdout();
  CountAndReportProgress(s.run, 100000);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  s.run.generated_codes = 99999;
  testing::internal::CaptureStdout();
  CountAndReportProgress(s.run, 100000);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Partial result:  Current matrix: 3\n"
            "  Generated codes: 100000,  Canonical form: 12,  Inequivalent codes: 5\n\n");
  s.run.mpi_program = true;
  s.run.generated_codes = 199999;
  testing::internal::CaptureStdout();
  CountAndReportProgress(s.run, 100000);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(s.run.generated_codes, 200000u);
  s.run.mpi_program = false;
}

}  // namespace
