// CanonicalSearch on structures with known groups, and its failure paths.
#include <cstdio>

#include "canon/root_cells.h"
#include "tests/canon/canon_fixture.h"
#include "tests/canon/structures.h"

using namespace sdcodes;

namespace {

using canontest::GeneratedOrder;
using canontest::GeneratorsAreAutomorphisms;
using canontest::LargeText;
using canontest::LoadWords;
using canontest::NamedStructure;
using canontest::Search;
using canontest::State;
using canontest::Words;
using testsupport::Code;

std::vector<std::uint64_t> WeightWords(const Code& c, int weight) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t w : testsupport::AllCodewords(c))
    if (testsupport::Weight64(w) == weight) out.push_back(w);
  std::sort(out.begin(), out.end());
  return out;
}

// All k-subsets of n points.
std::vector<std::uint64_t> Subsets(int n, int k) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t w = 0; w < (std::uint64_t{1} << n); ++w)
    if (__builtin_popcountll(w) == k) out.push_back(w);
  return out;
}

// The cyclic shifts of one pattern on n points.
std::vector<std::uint64_t> Shifts(int n, std::uint64_t pattern) {
  std::vector<std::uint64_t> out;
  const std::uint64_t all = (std::uint64_t{1} << n) - 1;
  std::uint64_t w = pattern;
  for (int i = 0; i < n; ++i) {
    out.push_back(w);
    w = ((w << 1) | (w >> (n - 1))) & all;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

struct Known {
  const char* name;
  int n;
  std::vector<std::uint64_t> words;
  const char* order;
  bool transitive;
};

std::vector<Known> KnownStructures() {
  using testsupport::DirectSum;
  using testsupport::ExtendedHamming8;
  using testsupport::Power;
  using testsupport::RepetitionI2;
  const Code e8 = ExtendedHamming8();
  return {
      {"square", 4, Words({"1100", "0011", "1010", "0101"}), "8", true},
      {"staircase", 5, Words({"10000", "11000", "11100", "11110"}), "1", false},
      {"e8", 8, WeightWords(e8, 4), "1344", true},
      {"e8+e8", 16, WeightWords(DirectSum(e8, e8), 4), "3612672", true},
      {"i2^4", 8, WeightWords(Power(RepetitionI2(), 4), 2), "384", true},
      {"fano", 7, Shifts(7, 0b1101000), "168", true},
      {"pairs of 6", 6, Subsets(6, 2), "720", true},
      {"triples of 7", 7, Subsets(7, 3), "5040", true},
      {"cycle 9", 9, Shifts(9, 0b11), "18", true},
      {"no words", 3, {}, "6", true},
  };
}

class KnownGroups : public ::testing::TestWithParam<int> {};

TEST_P(KnownGroups, OrderGeneratorsAndLabelling) {
  const Known k = KnownStructures()[GetParam()];
  SCOPED_TRACE(k.name);
  GeneratorState& s = State();
  EXPECT_EQ(Search(s, k.n, k.words), k.order);
  EXPECT_EQ(s.canon.search_ok, 1);
  EXPECT_TRUE(GeneratorsAreAutomorphisms(s, k.n, k.words));
  EXPECT_LE(s.canon.aut_generator_count, k.n - 1);
  EXPECT_EQ(GeneratedOrder(s, k.n), k.order);
  for (int p = 1; p <= k.n; ++p)
    EXPECT_EQ(s.canon.canonical_labelling[p], s.canon.best_leaf_columns.elements[p]);
  // One orbit exactly when the group is transitive on the coordinates.
  EXPECT_EQ(s.canon.orbit_partition.cell_count == 1, k.transitive);
}

INSTANTIATE_TEST_SUITE_P(Structures, KnownGroups, ::testing::Range(0, 10));

TEST(CanonicalSearch, SpecialCases) {
  GeneratorState& s = State();
  // Every coordinate in a different number of words: refinement alone is
  // discrete, the first path is empty and the labelling is the refined order.
  EXPECT_EQ(Search(s, 5, Words({"10000", "11000", "11100", "11110"})), "1");
  EXPECT_EQ(s.canon.search_path.depth, 0);
  EXPECT_EQ(s.canon.aut_generator_count, 0);
  EXPECT_EQ(std::vector<int>(s.canon.canonical_labelling + 1, s.canon.canonical_labelling + 6),
            (std::vector<int>{5, 4, 3, 2, 1}));

  // e8: at most seven generators, transitive, orbit of length 8 at level 1.
  const Code e8 = testsupport::ExtendedHamming8();
  EXPECT_EQ(Search(s, 8, WeightWords(e8, 4)), "1344");
  EXPECT_LE(s.canon.aut_generator_count, 7);
  EXPECT_EQ(s.run.canonical_forms > 0, true);
}

TEST(CanonicalSearch, CountsEveryCall) {
  GeneratorState& s = State();
  const std::uint64_t before = s.run.canonical_forms;
  Search(s, 4, Words({"1100", "0011", "1010", "0101"}));
  Search(s, 4, Words({"1100", "0011"}));
  EXPECT_EQ(s.run.canonical_forms, before + 2);
  EXPECT_EQ(LargeText(s.canon.aut_order), "8");  // (1 2), (3 4), swap of the pairs
}

// The group order is multiplied up without Large arithmetic, and aut_order
// keeps its digit array from one search to the next while the order fits.
TEST(CanonicalSearch, GroupOrderReusesItsDigits) {
  GeneratorState& s = State();
  const Code e8 = testsupport::ExtendedHamming8();
  EXPECT_EQ(Search(s, 8, WeightWords(e8, 4)), "1344");
  const std::uint8_t* digits = s.canon.aut_order.digits;
  EXPECT_EQ(Search(s, 4, Words({"1100", "0011", "1010", "0101"})), "8");
  EXPECT_EQ(Search(s, 8, WeightWords(e8, 4)), "1344");
  EXPECT_EQ(s.canon.aut_order.digits, digits);
}

// What a search leaves that its callers read: labelling, generators, order.
struct SearchOutcome {
  std::vector<int> labelling;
  std::vector<std::vector<int>> generators;
  std::string order;
  bool operator==(const SearchOutcome&) const = default;
};

SearchOutcome OutcomeOf(const GeneratorState& s, int n) {
  SearchOutcome o;
  o.labelling.assign(s.canon.canonical_labelling + 1, s.canon.canonical_labelling + n + 1);
  for (int g = 1; g <= s.canon.aut_generator_count; ++g)
    o.generators.emplace_back(s.canon.aut_generators[g] + 1, s.canon.aut_generators[g] + n + 1);
  o.order = LargeText(s.canon.aut_order);
  return o;
}

// A search started from the root partition RootColumnCells left behind
// ends exactly as a search from scratch, and counts itself; once another
// search has run in between, that partition is not used.
TEST(CanonicalSearchFromRoot, EndsAsASearchFromScratch) {
  std::vector<NamedStructure> structures = canontest::SymmetricStructures();
  for (const Known& k : KnownStructures()) structures.push_back({k.name, k.n, k.words});
  std::mt19937_64 rng(7);
  for (int n : {12, 24, 40}) {  // random words: the root partition is often discrete
    std::vector<std::uint64_t> words(2 * n);
    for (std::uint64_t& w : words) w = rng() & ((std::uint64_t{1} << n) - 1);
    structures.push_back({"random " + std::to_string(n), n, words});
  }
  GeneratorState& s = State();
  std::int32_t root_cell[44];
  for (const NamedStructure& st : structures) {
    SCOPED_TRACE(st.name);
    Search(s, st.n, st.words);
    const SearchOutcome scratch = OutcomeOf(s, st.n);

    LoadWords(s, st.n, st.words);
    RootColumnCells(s.search.word_incidence, s.canon, root_cell, s.run.log_file);
    const std::uint64_t before = s.run.canonical_forms;
    CanonicalSearchFromRoot(s.search.word_incidence, s.canon, s.run.canonical_forms,
                            s.run.log_file);
    EXPECT_EQ(s.run.canonical_forms, before + 1);
    EXPECT_TRUE(OutcomeOf(s, st.n) == scratch);

    // Root cells of another structure, then a search of this one in the
    // same place: the root partition left is not this structure's.
    LoadWords(s, 4, Words({"1100", "0011"}));
    RootColumnCells(s.search.word_incidence, s.canon, root_cell, s.run.log_file);
    CanonicalSearch(s.search.word_incidence, s.canon, s.run.canonical_forms, s.run.log_file);
    LoadWords(s, st.n, st.words);
    CanonicalSearchFromRoot(s.search.word_incidence, s.canon, s.run.canonical_forms,
                            s.run.log_file);
    EXPECT_TRUE(OutcomeOf(s, st.n) == scratch);
  }
}

// Every entry of a partition set to -7, and the check that it still is.
void Poison(ColumnPartition& p) {
  for (std::int32_t& e : p.elements) e = -7;
  for (std::int32_t& e : p.cell_start) e = -7;
  for (std::int32_t& e : p.cell_size) e = -7;
  p.target_cell = p.element_count = p.cell_count = -7;
}

bool Poisoned(const ColumnPartition& p) {
  for (const std::int32_t* a : {p.elements, p.cell_start, p.cell_size})
    for (int i = 0; i <= kColumns; ++i)
      if (a[i] != -7) return false;
  return p.target_cell == -7 && p.element_count == -7 && p.cell_count == -7;
}

// The level and generator limits cannot be reached at length 42, so the
// failure paths run with smaller limits.  Nothing beyond the limit level is
// written and aut_order keeps the previous value.
TEST(CanonicalSearchFailure, FirstPathAtLevelLimit) {
  GeneratorState& s = State();
  Search(s, 4, Words({"1100", "0011", "1010", "0101"}));
  ASSERT_EQ(LargeText(s.canon.aut_order), "8");
  const Code e8 = testsupport::ExtendedHamming8();
  LoadWords(s, 8, WeightWords(e8, 4));
  const int limit = 2;
  ColumnPartition& beyond = s.canon.column_partition_stack[limit + 1];
  Poison(beyond);
  CanonicalSearchWithLimits(s.search.word_incidence, s.canon, s.run.canonical_forms, s.run.log_file, limit, kGeneratorLimit);
  EXPECT_EQ(s.canon.search_ok, 0);
  EXPECT_EQ(s.canon.search_failure, SearchFailure::kFirstPathTooDeep);
  EXPECT_EQ(LargeText(s.canon.aut_order), "8");
  ASSERT_TRUE(Poisoned(beyond));
  for (int p = 1; p <= 8; ++p)
    EXPECT_EQ(s.canon.canonical_labelling[p], s.canon.best_leaf_columns.elements[p]);
  // The next search starts from scratch.
  EXPECT_EQ(Search(s, 8, WeightWords(e8, 4)), "1344");
  EXPECT_EQ(s.canon.search_ok, 1);
}

// The Shrikhande graph with its vertices renumbered c -> c + 1 (mod 16):
// the first path has three levels, but other branches go one level deeper.
TEST(CanonicalSearchFailure, DescentToLevelLimit) {
  GeneratorState& s = State();
  Search(s, 4, Words({"1100", "0011", "1010", "0101"}));
  std::vector<std::uint64_t> words;
  for (const auto& st : canontest::SymmetricStructures())
    if (st.name == "Shrikhande")
      for (std::uint64_t w : st.words) words.push_back((w >> 1) | ((w & 1) << 15));
  ASSERT_EQ(words.size(), 48u);
  EXPECT_EQ(Search(s, 16, words), "192");
  ASSERT_EQ(s.canon.first_record.depth, 3);
  const int limit = 5;  // the first leaf is at level 4
  LoadWords(s, 16, words);
  ColumnPartition& beyond = s.canon.column_partition_stack[limit];
  RowPartition& beyond_rows = s.canon.row_partition_stack[limit];
  Poison(beyond);
  for (int i = 0; i < 64; ++i) beyond_rows.elements[i] = -7;
  CanonicalSearchWithLimits(s.search.word_incidence, s.canon, s.run.canonical_forms, s.run.log_file, limit, kGeneratorLimit);
  EXPECT_EQ(s.canon.search_ok, 0);
  EXPECT_EQ(s.canon.search_failure, SearchFailure::kPathTooDeep);
  EXPECT_EQ(LargeText(s.canon.aut_order), "192");  // the previous search's order
  ASSERT_TRUE(Poisoned(beyond));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(beyond_rows.elements[i], -7);
  for (int p = 1; p <= 16; ++p)
    EXPECT_EQ(s.canon.canonical_labelling[p], s.canon.best_leaf_columns.elements[p]);
  EXPECT_EQ(Search(s, 16, words), "192");
  EXPECT_EQ(s.canon.search_ok, 1);
}

TEST(CanonicalSearchFailure, FullGeneratorTable) {
  GeneratorState& s = State();
  const Code e8 = testsupport::ExtendedHamming8();
  LoadWords(s, 8, WeightWords(e8, 4));
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  s.run.log_file = log;
  const int saved = s.canon.aut_generators[2][1];
  CanonicalSearchWithLimits(s.search.word_incidence, s.canon, s.run.canonical_forms, s.run.log_file, kSearchLevelLimit, 1);
  s.run.log_file = nullptr;
  EXPECT_EQ(s.canon.search_ok, 0);
  EXPECT_EQ(s.canon.search_failure, SearchFailure::kGeneratorTableFull);
  EXPECT_EQ(s.canon.aut_generator_count, 1);
  EXPECT_EQ(s.canon.aut_generators[2][1], saved);
  std::rewind(log);
  char text[256] = {};
  const std::size_t got = std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  ASSERT_GT(got, 0u);
  // The MPI log texts of the two variants differ.
  const std::string expected = kDistance4 ? "ERROR AUT \n" : "ERROR AUT \n\n";
  EXPECT_EQ(std::string(text).substr(0, expected.size()), expected);
  // The orbits still merge with every automorphism found, so the search
  // completes with the full order.
  EXPECT_EQ(LargeText(s.canon.aut_order), "1344");
}

}  // namespace
