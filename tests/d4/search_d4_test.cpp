// Distance-4 search: candidate orbits, the [n+4, k+2] extension step and
// the quadruple traversal of the acceptance test, on small codes.
#include <cstring>
#include <random>

#include "tests/d4/search_support.h"

using namespace sdcodes;

namespace {

using namespace searchtest;
using testsupport::DirectSum;
using testsupport::ExtendedHamming8;
using testsupport::Power;
using testsupport::RandomSelfDual;
using testsupport::RepetitionI2;

struct InputCase {
  const char* name;
  Code code;
};

std::vector<InputCase> InputCases() {
  std::mt19937_64 rng(20261218);
  std::vector<InputCase> cases = {
      {"i2^2", Power(RepetitionI2(), 2)},
      {"i2^4", Power(RepetitionI2(), 4)},
      {"e8", ExtendedHamming8()},
      {"e8+i2^2", DirectSum(ExtendedHamming8(), Power(RepetitionI2(), 2))},
      {"e8+e8", DirectSum(ExtendedHamming8(), ExtendedHamming8())},
  };
  for (int k : {5, 7, 9}) cases.push_back({"random", RandomSelfDual(k, rng)});
  return cases;
}

// Candidates: increasing, even weight, smallest of their orbits, one per
// orbit, covering every admissible vector.  Orbits are computed from the
// coordinate permutations, independently of the action matrices.
TEST(CandidatesD4, OneSmallestRepresentativePerOrbit) {
  for (const InputCase& ic : InputCases()) {
    SCOPED_TRACE(ic.name);
    GeneratorState& s = FreshRun(ic.code.k + 2);
    ASSERT_TRUE(PrepareInput(s, ic.code));
    ASSERT_TRUE(GeneratorsAreAutomorphisms(s, ic.code));
    const int a = ic.code.k;
    std::int32_t* list = s.search.candidate_lists[a];
    GenerateRunCandidates(s, a, list, s.search.candidate_lists[0]);
    const int count = CandidateCount(list);

    std::vector<std::vector<std::uint32_t>> units;
    for (int g = 1; g <= s.canon.aut_generator_count; ++g)
      units.push_back(GeneratorImagesOfUnitFunctionals(s, ic.code, g));
    std::vector<int> orbit_of(1u << a, 0);
    for (int i = 1; i <= count; ++i) {
      const std::uint32_t v = static_cast<std::uint32_t>(list[i]);
      if (i > 1) { EXPECT_LT(list[i - 1], list[i]); }
      EXPECT_EQ(__builtin_popcount(v) % 2, 0) << v;
      // Orbit of v.
      std::vector<std::uint32_t> queue = {v};
      EXPECT_EQ(orbit_of[v], 0) << "candidate in an earlier orbit: " << v;
      orbit_of[v] = i;
      for (std::size_t q = 0; q < queue.size(); ++q)
        for (const auto& u : units) {
          const std::uint32_t g = Apply(u, queue[q]);
          if (orbit_of[g] == 0) {
            orbit_of[g] = i;
            queue.push_back(g);
          }
          EXPECT_EQ(orbit_of[g], i);
        }
      for (std::uint32_t x : queue) EXPECT_LE(v, x) << "not the smallest of its orbit";
    }
    for (std::uint32_t v = 1; v < (1u << a); ++v)
      if (__builtin_popcount(v) % 2 == 0) { EXPECT_NE(orbit_of[v], 0) << "vector in no orbit: " << v; }
  }
}

TEST(CandidatesD4, TrivialGroupListsEveryEvenVector) {
  for (int k : {2, 3, 6, 10}) {
    GeneratorState& s = FreshRun(k + 2);
    s.canon.aut_generator_count = 0;
    std::int32_t* list = s.search.candidate_lists[k];
    GenerateRunCandidates(s, k, list, s.search.candidate_lists[0]);
    std::vector<std::int32_t> expected;
    for (std::int32_t v = 1; v < (1 << k); ++v)
      if (__builtin_popcount(static_cast<unsigned>(v)) % 2 == 0) expected.push_back(v);
    ASSERT_EQ(CandidateCount(list), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list[i + 1], expected[i]);
    EXPECT_EQ(s.search.current_class, 8);
  }
}

// Every extension is self-dual, prints in standard form, carries the
// weight-4 word on columns 1, 2, N-1, N, and leaves the parent untouched.
TEST(ExtensionD4, SelfDualStandardFormWithTheNewWord) {
  for (const InputCase& ic : InputCases()) {
    SCOPED_TRACE(ic.name);
    GeneratorState& s = FreshRun(ic.code.k + 2);
    ASSERT_TRUE(PrepareInput(s, ic.code));
    const int a = ic.code.k;
    GenerateRunCandidates(s, a, s.search.candidate_lists[a], s.search.candidate_lists[0]);
    const LevelCode parent = s.search.level_codes[a];
    for (int i = 1; i <= CandidateCount(s.search.candidate_lists[a]); ++i) {
      s.search.level_codes[a + 1] = s.search.level_codes[a];
      const Word y = static_cast<std::uint32_t>(s.search.candidate_lists[a][i]);
      BuildAugmentedCode(s.analysis.standard_rows, s.analysis.dual_rows,
                         s.search.level_codes[a + 1], s.run.current_matrix, y, a, 2 * a);
      const GeneratorMatrix& M = s.run.current_matrix;
      ASSERT_EQ(M.k, a + 2);
      ASSERT_EQ(M.n, 2 * a + 4);
      const int N = M.n, K = M.k;
      const Code x = MatrixCode(M);
      EXPECT_TRUE(testsupport::IsSelfDual(x)) << "candidate " << y;
      // Printed rows K .. 1: identity in the first K columns.
      for (int p = 0; p < K; ++p)
        for (int j = 1; j <= K; ++j)
          EXPECT_EQ(M.entries[K - p][j], p + 1 == j ? 1 : 0) << "candidate " << y;
      const Span sp = RowSpan(x);
      Row u(N, 0);
      u[0] = u[1] = u[N - 2] = u[N - 1] = 1;
      EXPECT_TRUE(sp.Contains(testsupport::RowBits(u))) << "candidate " << y;
      // The Word forms the analysis reads describe the same code (there
      // coordinate c = column N+1-c is bit N-c, so column m is bit m-1).
      auto as_columns = [N](Word w) {
        std::uint64_t out = 0;
        for (int m = 1; m <= N; ++m)
          if ((w >> (m - 1)) & 1) out |= std::uint64_t{1} << (N - m);
        return out;
      };
      for (int r = 0; r < K; ++r) {
        EXPECT_TRUE(sp.Contains(as_columns(s.analysis.standard_rows[r])));
        EXPECT_TRUE(sp.Contains(as_columns(s.analysis.dual_rows[r])));
      }
      EXPECT_EQ(std::memcmp(&parent, &s.search.level_codes[a], sizeof parent), 0);
      // The parent is the subcode vanishing on the new coordinates,
      // with those four columns removed... its coordinates 1..n sit in
      // columns 3 .. n+2, reversed: column m is coordinate N+1-m.
      Span parent_span = RowSpan(ic.code);
      for (const std::uint64_t w : testsupport::AllCodewords(x)) {
        if (w & testsupport::RowBits(u)) continue;
        std::uint64_t back = 0;  // coordinate c of the parent at bit n-c
        for (int m = 3; m <= N - 2; ++m)
          if ((w >> (N - m)) & 1) back |= std::uint64_t{1} << (2 * a - (N - 1 - m));
        EXPECT_TRUE(parent_span.Contains(back));
      }
    }
  }
}

bool QuadMarksClear(const GeneratorState& s) {
  const std::int32_t* m = s.search.quad_marks;
  const std::size_t count = sizeof s.search.quad_marks / sizeof m[0];
  for (std::size_t i = 0; i < count; ++i)
    if (m[i] != 0) return false;
  return true;
}

// After every acceptance test of real extensions the quadruple marks are all
// zero again.
TEST(AcceptanceD4, QuadMarksClearedAfterEveryTest) {
  const std::vector<InputCase> cases = {
      {"i2^4", Power(RepetitionI2(), 4)},
      {"i2^6", Power(RepetitionI2(), 6)},
      {"e8+e8", DirectSum(ExtendedHamming8(), ExtendedHamming8())},
  };
  for (const InputCase& ic : cases) {
    SCOPED_TRACE(ic.name);
    GeneratorState& s = FreshRun(ic.code.k + 2);
    ASSERT_TRUE(PrepareInput(s, ic.code));
    const int a = ic.code.k;
    std::int32_t* list = s.search.candidate_lists[a];
    GenerateRunCandidates(s, a, list, s.search.candidate_lists[0]);
    for (int i = 1; i <= CandidateCount(list); ++i) {
      s.search.level_codes[a + 1] = s.search.level_codes[a];
      const Word y = static_cast<std::uint32_t>(list[i]);
      BuildAugmentedCode(s.analysis.standard_rows, s.analysis.dual_rows,
                         s.search.level_codes[a + 1], s.run.current_matrix, y, a, 2 * a);
      s.search.quad_queue_size = 0;
      const bool accepted = AcceptAugmentation(s, s.run.current_matrix);
      (void)accepted;
      ASSERT_TRUE(QuadMarksClear(s)) << "candidate " << y;
    }
  }
}

// The symmetric group on 42 coordinates (a transposition and a 42-cycle):
// the orbit of (41, 42, 1, 2) is every ordered 4-tuple of distinct
// coordinates, 42 x 41 x 40 x 39 of them.  Traversed in full when no parent
// quad exists, without leaving the queue, and all marks cleared.
TEST(AcceptanceD4, LargestQuadOrbitFitsAndDecisionIsExact) {
  GeneratorState& s = FreshRun(21);
  const int N = 42;
  s.canon.aut_generator_count = 2;
  for (int c = 1; c <= N; ++c) {
    s.canon.aut_generators[1][c] = c;
    s.canon.aut_generators[2][c] = c % N + 1;
  }
  s.canon.aut_generators[1][1] = 2;
  s.canon.aut_generators[1][2] = 1;
  struct Case {
    int quad[4];
    bool accept;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, false},   // no eligible word: whole orbit, rejected
      {{5, 9, 7, 8}, true},    // reached by some image
      {{1, 2, 41, 42}, true},  // glue pair onto {1, 2}
  };
  for (const Case& c : cases) {
    for (int t = 0; t < 4; ++t) s.search.parent_quad[t] = c.quad[t];
    EXPECT_EQ(QuadOrbitReachesParent(ResultOf(s.canon), s.search, N), c.accept);
    if (!c.accept) { EXPECT_EQ(s.search.quad_queue_size, 42 * 41 * 40 * 39); }
    ASSERT_TRUE(QuadMarksClear(s));
  }
  // Without generators only the immediate acceptance remains.
  s.canon.aut_generator_count = 0;
  const int immediate[4] = {42, 41, 2, 1};
  for (int t = 0; t < 4; ++t) s.search.parent_quad[t] = immediate[t];
  EXPECT_TRUE(QuadOrbitReachesParent(ResultOf(s.canon), s.search, N));
  const int swapped[4] = {1, 2, 41, 42};
  for (int t = 0; t < 4; ++t) s.search.parent_quad[t] = swapped[t];
  EXPECT_FALSE(QuadOrbitReachesParent(ResultOf(s.canon), s.search, N));
  EXPECT_TRUE(QuadMarksClear(s));
}

// The eligible word read first in canonical order gives the parent quad,
// listed in canonical order.
TEST(AcceptanceD4, ParentQuadIsLexicographicallyLargestInCanonicalOrder) {
  GeneratorState& s = FreshRun(6);
  GeneratorMatrix M{};
  M.n = 8;
  for (int p = 1; p <= 8; ++p) s.canon.canonical_labelling[p] = 9 - p;  // reversed order
  // Words as coordinate sets (coordinate c = bit 8-c).
  auto word = [](std::initializer_list<int> coords) {
    Word w = 0;
    for (int c : coords) w |= Word{1} << (8 - c);
    return w;
  };
  s.analysis.weight4_count = 3;
  s.analysis.weight4_words[1] = word({1, 2, 3, 4});
  s.analysis.weight4_words[2] = word({5, 6, 7, 8});  // earliest in canonical order
  s.analysis.weight4_words[3] = word({4, 6, 7, 8});
  s.analysis.weight4_marks[1] = s.analysis.weight4_marks[2] = s.analysis.weight4_marks[3] = 1;
  ChooseParentQuad(ResultOf(s.canon), s.analysis, M.n, s.search.parent_quad);
  EXPECT_EQ(s.search.parent_quad[0], 8);
  EXPECT_EQ(s.search.parent_quad[1], 7);
  EXPECT_EQ(s.search.parent_quad[2], 6);
  EXPECT_EQ(s.search.parent_quad[3], 5);
  s.analysis.weight4_marks[2] = 0;  // not eligible
  ChooseParentQuad(ResultOf(s.canon), s.analysis, M.n, s.search.parent_quad);
  EXPECT_EQ(s.search.parent_quad[0], 8);
  EXPECT_EQ(s.search.parent_quad[3], 4);
  s.analysis.weight4_marks[1] = s.analysis.weight4_marks[3] = 0;
  ChooseParentQuad(ResultOf(s.canon), s.analysis, M.n, s.search.parent_quad);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(s.search.parent_quad[t], 0);
}

// The refusal by root cells (ParentQuadReachable) never changes a
// decision: every candidate extension of the input codes, tested with and
// without it.  Some of them must be refused without a search, or nothing
// was tested.
TEST(RootCellRefusalD4, DecidesLikeTheFullTest) {
  std::mt19937_64 rng(2832);
  std::vector<InputCase> cases = InputCases();
  for (int k : {8, 10, 11, 12, 12, 12, 12, 13, 13, 14}) cases.push_back({"random", RandomSelfDual(k, rng)});
  cases.push_back({"e8+e8+i2^2", DirectSum(DirectSum(ExtendedHamming8(), ExtendedHamming8()),
                                           Power(RepetitionI2(), 2))});
  SkipTally tally;
  for (const InputCase& ic : cases) {
    SCOPED_TRACE(ic.name);
    GeneratorState& s = FreshRun(ic.code.k + 2);
    ASSERT_TRUE(PrepareInput(s, ic.code));
    CompareDecisionsWithoutSkip(s, ic.code.k, ic.code.k + 2, tally);
  }
  EXPECT_GT(tally.accepted, 0);
  EXPECT_GT(tally.skipped, 0);
  EXPECT_LT(tally.skipped, tally.tests - tally.accepted);
}

}  // namespace
