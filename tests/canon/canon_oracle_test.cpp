// CanonicalSearch against nauty on the low-weight words of self-dual codes:
// exact group orders, generators that are automorphisms and generate the
// whole group, and canonical forms that are invariant under relabelling and
// separate non-isomorphic structures.
#include <map>

#include "tests/canon/canon_fixture.h"
#include "tests/canon/structures.h"

using namespace sdcodes;

namespace {

using canontest::CanonicalMatrix;
using canontest::GeneratedOrder;
using canontest::GeneratorsAreAutomorphisms;
using canontest::Scramble;
using canontest::Search;
using canontest::State;
using testsupport::Code;

struct Structure {
  std::string name;
  int n;
  std::vector<std::uint64_t> words;
};

Structure FromCode(const std::string& name, const Code& c, int extra_weight = 0) {
  return {name, c.n,
          testsupport::WordsUpTo(c, testsupport::SpanningWeight(c) + extra_weight)};
}

const std::vector<Structure>& Corpus() {
  static const std::vector<Structure> corpus = [] {
    using namespace testsupport;
    std::vector<Structure> out;
    std::mt19937_64 rng(20261218);
    const Code e8 = ExtendedHamming8();
    const Code i2 = RepetitionI2();
    for (int k = 4; k <= 19; ++k)
      for (int copy = 0; copy < 2; ++copy)
        out.push_back(FromCode("random k=" + std::to_string(k), RandomSelfDual(k, rng)));
    // Few mixing steps leave much symmetry.
    for (int k : {6, 8, 10, 12, 14, 16})
      for (int steps : {1, 2, 3})
        out.push_back(FromCode("mixed k=" + std::to_string(k) + " steps=" +
                                   std::to_string(steps),
                               RandomSelfDual(k, rng, steps)));
    out.push_back(FromCode("e8+e8", DirectSum(e8, e8)));
    out.push_back(FromCode("e8^3", Power(e8, 3)));
    out.push_back(FromCode("i2^8", Power(i2, 8)));
    out.push_back(FromCode("i2^4+e8", DirectSum(Power(i2, 4), e8)));
    out.push_back(FromCode("e8+e8 weight<=8", DirectSum(e8, e8), 4));
    const Code r10 = RandomSelfDual(10, rng);
    out.push_back(FromCode("r10+r10", DirectSum(r10, r10)));
    out.push_back(FromCode("e8+r8", DirectSum(e8, RandomSelfDual(8, rng))));
    out.push_back(FromCode("i2^2+r12", DirectSum(Power(i2, 2), RandomSelfDual(12, rng))));
    const Code r6 = RandomSelfDual(6, rng, 2);
    out.push_back(FromCode("r6^3", Power(r6, 3)));
    for (const auto& st : canontest::SymmetricStructures()) out.push_back({st.name, st.n, st.words});
    // dreadnaut needs seconds for the few structures of several thousand
    // words; they stay out of the unit tests (the benchmark has them).
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](const Structure& st) { return st.words.size() > 1000; }),
              out.end());
    return out;
  }();
  return corpus;
}

const std::vector<testsupport::NautyResult>& NautyResults() {
  static const std::vector<testsupport::NautyResult> results = [] {
    std::vector<testsupport::NautyResult> out;
    for (const Structure& st : Corpus()) out.push_back(testsupport::NautyIncidence(st.n, st.words));
    return out;
  }();
  return results;
}

TEST(NautyOracle, GroupOrdersAndGenerators) {
  if (!testsupport::NautyAvailable()) GTEST_SKIP() << "dreadnaut not installed";
  GeneratorState& s = State();
  const auto& corpus = Corpus();
  const auto& nauty = NautyResults();
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const Structure& st = corpus[i];
    SCOPED_TRACE(st.name + " (" + std::to_string(st.words.size()) + " words)");
    ASSERT_TRUE(nauty[i].ok);
    const std::string order = Search(s, st.n, st.words);
    ASSERT_EQ(s.canon.search_ok, 1);
    EXPECT_EQ(order, nauty[i].group_order);
    EXPECT_TRUE(GeneratorsAreAutomorphisms(s, st.n, st.words));
    EXPECT_LE(s.canon.aut_generator_count, st.n - 1);
    // The candidate orbits of the augmentation rely on the stored
    // generators generating the whole group.
    EXPECT_EQ(GeneratedOrder(s, st.n), nauty[i].group_order);
  }
}

TEST(CanonicalForm, InvariantUnderRelabellingAndSeparatesClasses) {
  if (!testsupport::NautyAvailable()) GTEST_SKIP() << "dreadnaut not installed";
  GeneratorState& s = State();
  const auto& corpus = Corpus();
  const auto& nauty = NautyResults();
  std::mt19937_64 rng(7);
  std::vector<std::vector<std::uint64_t>> forms;
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const Structure& st = corpus[i];
    SCOPED_TRACE(st.name);
    const std::string order = Search(s, st.n, st.words);
    const std::vector<std::uint64_t> form = CanonicalMatrix(s);
    forms.push_back(form);
    for (int trial = 0; trial < 3; ++trial) {
      const auto scrambled = Scramble(st.n, st.words, rng);
      EXPECT_EQ(Search(s, st.n, scrambled), order);
      EXPECT_EQ(CanonicalMatrix(s), form) << "trial " << trial;
    }
  }
  // Equal canonical forms exactly for isomorphic structures.
  for (std::size_t i = 0; i < corpus.size(); ++i)
    for (std::size_t j = i + 1; j < corpus.size(); ++j) {
      if (corpus[i].n != corpus[j].n) continue;
      EXPECT_EQ(forms[i] == forms[j], nauty[i].certificate == nauty[j].certificate)
          << corpus[i].name << " / " << corpus[j].name;
    }
}

// The words of weight <= 8 of a self-dual [32,16] code, relabelled: a leaf
// with a greater matrix and an equal value sequence lies on a path of
// another depth than the best leaf.  The best leaf is kept, which must leave
// the group and the canonical form intact.
TEST(CanonicalForm, ShorterLeafWithGreaterMatrix) {
  const std::vector<std::uint64_t> words = {
      0x60880060, 0x2c808200, 0xa08054,   0x40104128, 0x24010122, 0xa0108030, 0xc0380004,
      0x4002682,  0xe0000380, 0x11601004, 0x6004b00,  0x3104014,  0x200280c2, 0xc012801,
      0x10033002, 0x12045008, 0x740018,   0x102e0040, 0xa80b0000, 0x8e80001,  0xc298,
      0x1005182,  0x8822440,  0x3003c00,  0x2240805,  0x10442401, 0x1404809,  0xc0012420};
  GeneratorState& s = State();
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  s.run.log_file = log;
  const std::string order = Search(s, 32, words);
  s.run.log_file = nullptr;
  std::rewind(log);
  char text[64] = {};
  const std::size_t got = std::fread(text, 1, sizeof text - 1, log);
  std::fclose(log);
  EXPECT_EQ(std::string(text, got), kDistance4 ? "ERROR Faund \n" : "ERROR Faund");
  EXPECT_EQ(s.canon.search_ok, 1);
  EXPECT_EQ(GeneratedOrder(s, 32), order);
  if (testsupport::NautyAvailable()) {
    EXPECT_EQ(order, testsupport::NautyIncidence(32, words).group_order);
  }
  const std::vector<std::uint64_t> form = CanonicalMatrix(s);
  std::mt19937_64 rng(11);
  s.run.log_file = std::tmpfile();  // the relabelled copies report it as well
  for (int trial = 0; trial < 20; ++trial) {
    EXPECT_EQ(Search(s, 32, Scramble(32, words, rng)), order);
    EXPECT_EQ(CanonicalMatrix(s), form) << "trial " << trial;
  }
  std::fclose(s.run.log_file);
  s.run.log_file = nullptr;
}

}  // namespace
