// The checkers of the canonical search (canon/canon_checks.h) accept what
// the search produces and refuse corrupted partitions, maps and orbits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "canon/canon_checks.h"
#include "tests/canon/canon_fixture.h"

using namespace sdcodes;

namespace {

using canontest::LoadWords;
using canontest::Search;
using canontest::SetCells;
using canontest::State;
using canontest::Words;
using Cells = std::vector<std::vector<int>>;

// The weight filter keeps 14 of the 16 words of e8, since only the zero word and the all-one word
// have another weight.
std::vector<std::uint64_t> E8Tetrads() {
  std::vector<std::uint64_t> out;
  for (std::uint64_t w : testsupport::AllCodewords(testsupport::ExtendedHamming8()))
    if (testsupport::Weight64(w) == 4) out.push_back(w);
  return out;
}

// Two words on four coordinates: 1100 and 1000.  Its equitable partition
// is {1}, {2}, {3, 4} with the two rows apart; its group swaps 3 and 4.
const std::vector<std::uint64_t> kPath = Words({"1100", "1000"});

// Each case is judged on its given cells first and again after refinement.
TEST(CanonChecks, EquitablePartitionsAndCorruptedOnes) {
  struct Case {
    const char* name;
    int n;
    std::vector<std::uint64_t> words;
    Cells rows, columns;
    bool equitable;
  };
  // Cells hold 1-based numbers. The sizes must match the 14 tetrads and 8 coordinates of e8, since
  // the unit partitions must name every row and column once.
  std::vector<int> all_rows(14), all_columns(8);
  for (int i = 0; i < 14; ++i) all_rows[i] = i + 1;
  for (int c = 0; c < 8; ++c) all_columns[c] = c + 1;
  // The refused cases fail by a count: coordinate 1 lies in 7 of the 14 tetrads; 1100 and 1000
  // meet {1, 2} in 2 and 1 places; and of {2, 3, 4} only column 2 lies in row 1.
  const std::vector<Case> cases = {
      {"the tetrads of e8 under unit partitions (a 3-design)", 8, E8Tetrads(), {all_rows},
       {all_columns}, true},
      {"e8 with coordinate 1 apart but the rows together", 8, E8Tetrads(), {all_rows},
       {{1}, {2, 3, 4, 5, 6, 7, 8}}, false},
      {"the path's equitable partition", 4, kPath, {{1}, {2}}, {{1}, {2}, {3, 4}}, true},
      {"rows meeting a column cell unequally", 4, kPath, {{1, 2}}, {{1, 2}, {3, 4}}, false},
      {"columns lying in unequally many rows of a cell", 4, kPath, {{1}, {2}},
       {{1}, {2, 3, 4}}, false},
  };
  GeneratorState& s = State();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadWords(s, c.n, c.words);
    // The row masks are derived from the loaded words, so they are rebuilt after each load;
    // otherwise those of the previous case would remain.
    LoadIncidenceBits(s.canon, s.search.word_incidence);
    RowPartition& r = RowLevel(s.canon, 1);
    ColumnPartition& p = ColumnLevel(s.canon, 1);
    SetCells(r, c.rows);
    SetCells(p, c.columns);
    // This check must come before Refine, which splits r and p in place and so destroys the cells
    // of the case.
    EXPECT_EQ(PartitionIsEquitable(s.canon, r, p), c.equitable);
    // A refinement from scratch always ends equitable.
    Refine(s.canon, RefineMode::kFromScratch, r, p);
    EXPECT_TRUE(PartitionIsEquitable(s.canon, r, p));
  }
}

TEST(CanonChecks, AutomorphismsAndMapsThatAreNone) {
  GeneratorState& s = State();
  // 1344 = 8 * 168, the order of AGL(3,2): 8 translations times the 168 invertible 3x3 matrices
  // over GF(2).
  ASSERT_EQ(Search(s, 8, E8Tetrads()), "1344");
  // Without a generator the loop below would pass without checking anything.
  ASSERT_GT(s.canon.aut_generator_count, 0);
  for (int g = 1; g <= s.canon.aut_generator_count; ++g)
    EXPECT_TRUE(IsAutomorphism(s.canon, s.canon.aut_generators[g])) << "generator " << g;
  // AGL(3,2) fixes at most four points of eight unless it is the identity,
  // so no transposition lies in it.
  struct Case {
    const char* name;
    std::vector<std::int32_t> map;  // index 0 unused
    bool automorphism;
  };
  // The third map sends both 1 and 2 to 2. The last has eight distinct images, so only a range
  // check against length 8 can refuse its 9.
  const std::vector<Case> cases = {
      {"identity", {0, 1, 2, 3, 4, 5, 6, 7, 8}, true},
      {"a transposition", {0, 2, 1, 3, 4, 5, 6, 7, 8}, false},
      {"not a permutation", {0, 2, 2, 3, 4, 5, 6, 7, 8}, false},
      {"a coordinate out of range", {0, 9, 2, 3, 4, 5, 6, 7, 1}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAutomorphism(s.canon, c.map.data()), c.automorphism) << c.name;
}

TEST(CanonChecks, OrbitsAgainstTheirGeneratorsAndTheRootCells) {
  GeneratorState& s = State();
  ASSERT_EQ(Search(s, 4, kPath), "2");
  EXPECT_TRUE(OrbitsRespectRootCells(s.canon));

  // An orbit across two root cells ({1} and {2}).
  const ColumnPartition orbits = s.canon.orbit_partition;
  // SetCells overwrites the partition in the search state, so the copy taken above is put back
  // before the next corruption.
  SetCells(s.canon.orbit_partition, {{1, 2}, {3, 4}});
  EXPECT_FALSE(OrbitsRespectRootCells(s.canon));
  s.canon.orbit_partition = orbits;

  // The generator (3 4) moves 3 out of its orbit.
  const std::int32_t saved = s.canon.orbit_of[3];
  // Coordinate 4 keeps its old orbit entry, so 3 and its image 4 now disagree.
  s.canon.orbit_of[3] = s.canon.orbit_of[1];
  EXPECT_FALSE(OrbitsRespectRootCells(s.canon));
  s.canon.orbit_of[3] = saved;
  // Passing again shows that both corruptions were undone and that they alone caused the refusals.
  EXPECT_TRUE(OrbitsRespectRootCells(s.canon));
}

// Two search states are needed because the forms of a structure and of its relabelled copy must
// exist at the same time to be compared.
TEST(CanonChecks, RelabelledStructuresKeepTheirCanonicalForm) {
  auto other = std::make_unique<CanonState>();
  auto relabelled = std::make_unique<WordIncidence>();
  ASSERT_TRUE(PrepareCanon(*other, nullptr, nullptr));
  GeneratorState& s = State();
  const testsupport::Code e8 = testsupport::ExtendedHamming8();
  // A word of weight 4 lies wholly in one summand, as nonzero words of e8 weigh at least 4, which
  // gives 14 + 14 = 28 rows.
  std::vector<std::uint64_t> e16;
  for (std::uint64_t w : testsupport::AllCodewords(testsupport::DirectSum(e8, e8)))
    if (testsupport::Weight64(w) == 4) e16.push_back(w);
  struct Case {
    const char* name;
    int n;
    std::vector<std::uint64_t> words;
  };
  const std::vector<Case> cases = {
      {"e8 tetrads", 8, E8Tetrads()}, {"e8 + e8 tetrads", 16, e16}, {"path", 4, kPath}};
  std::uint64_t forms = 0;
  for (const Case& c : cases) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      LoadWords(s, c.n, c.words);
      CanonicalSearch(s.search.word_incidence, s.canon, forms, nullptr);
      RelabelIncidence(s.search.word_incidence, *relabelled, seed);
      CanonicalSearch(*relabelled, *other, forms, nullptr);
      EXPECT_TRUE(SameCanonicalForm(s.canon, *other));
    }
  }
  // A structure that is not equivalent: one tetrad of e8 replaced by
  // another 4-set (same size and row count).
  std::vector<std::uint64_t> changed = E8Tetrads();
  // If 0xF0 were already the last tetrad, the replacement would change nothing and the two forms
  // would rightly agree.
  ASSERT_EQ(std::count(changed.begin(), changed.end(), 0xF0u), 0);
  // In e8 every three coordinates lie in exactly one tetrad (14 * 4 = 56 triples). The four
  // triples of 0xF0 lie in four different tetrads, of which at most one was removed, so some
  // triple is now covered twice and no relabelling can restore the design.
  changed.back() = 0xF0;
  LoadWords(s, 8, E8Tetrads());
  CanonicalSearch(s.search.word_incidence, s.canon, forms, nullptr);
  // From here s is loaded again but not searched, so s.canon must still hold the form of the
  // unchanged tetrads for the last comparison.
  LoadWords(s, 8, changed);
  RelabelIncidence(s.search.word_incidence, *relabelled, 5);
  CanonicalSearch(*relabelled, *other, forms, nullptr);
  EXPECT_FALSE(SameCanonicalForm(s.canon, *other));
  ReleaseCanon(*other);
}

}  // namespace
