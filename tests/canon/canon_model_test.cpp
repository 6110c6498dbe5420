// CanonicalSearch against a slow literal model of the same search: every
// speed-up of the product (in-place splits, incidence masks, relabelled leaf
// words, partial copies) must leave the group order, the generators in their
// order, the canonical leaf and the node values of the first and the best
// path exactly as the plain algorithm gives them.
#include "tests/canon/canon_fixture.h"
#include "tests/canon/reference_model.h"
#include "tests/canon/structures.h"

using namespace sdcodes;

namespace {

using canontest::LargeText;
using canontest::LoadWords;
using canontest::NamedStructure;
using canontest::State;

std::vector<NamedStructure> ModelCorpus() {
  using namespace testsupport;
  std::vector<NamedStructure> out = canontest::SymmetricStructures();
  std::mt19937_64 rng(99);
  const Code e8 = ExtendedHamming8();
  auto add = [&](const std::string& name, const Code& c) {
    out.push_back({name, c.n, WordsUpTo(c, SpanningWeight(c))});
  };
  add("e8", e8);
  add("e8+e8", DirectSum(e8, e8));
  add("i2^5", Power(RepetitionI2(), 5));
  add("mixed k=10", RandomSelfDual(10, rng, 1));
  add("mixed k=12", RandomSelfDual(12, rng, 2));
  add("random k=12", RandomSelfDual(12, rng));
  add("random k=16", RandomSelfDual(16, rng));
  add("r6^3", Power(RandomSelfDual(6, rng, 2), 3));
  // The 14 words of e8, each 5000 times: individualising a coordinate
  // splits 70000 rows into two cells of 35000, where the 32-bit product of
  // the hash step wraps.
  std::vector<std::uint64_t> big;
  for (std::uint64_t w : WordsUpTo(e8, 4))
    for (int t = 0; t < 5000; ++t) big.push_back(w);
  out.push_back({"e8 words x 5000", 8, big});
  // Relabelled copies: their first leaves differ from the canonical one, so
  // the best leaf changes during the search.
  const std::size_t originals = out.size();
  for (std::size_t i = 0; i + 1 < originals; ++i)
    for (int t = 0; t < 2; ++t)
      out.push_back({out[i].name + " scrambled", out[i].n,
                     canontest::Scramble(out[i].n, out[i].words, rng)});
  return out;
}

TEST(ReferenceModel, SameResultsAsThePlainAlgorithm) {
  GeneratorState& s = State();
  for (const NamedStructure& st : ModelCorpus()) {
    SCOPED_TRACE(st.name);
    LoadWords(s, st.n, st.words);
    CanonicalSearch(s.search.word_incidence, s.canon, s.run.canonical_forms, s.run.log_file);
    ASSERT_EQ(s.canon.search_ok, 1);

    std::vector<std::vector<std::uint8_t>> inc(st.words.size() + 1,
                                               std::vector<std::uint8_t>(st.n + 1, 0));
    for (std::size_t i = 0; i < st.words.size(); ++i)
      for (int c = 1; c <= st.n; ++c) inc[i + 1][c] = Incident(s.search.word_incidence, static_cast<int>(i) + 1, c);
    refmodel::Model model(st.n, inc);
    const refmodel::Result m = model.Run();
    ASSERT_TRUE(m.ok);

    EXPECT_EQ(LargeText(s.canon.aut_order), m.order);
    ASSERT_EQ(s.canon.aut_generator_count, static_cast<int>(m.generators.size()));
    for (int g = 1; g <= s.canon.aut_generator_count; ++g)
      for (int c = 1; c <= st.n; ++c)
        ASSERT_EQ(s.canon.aut_generators[g][c], m.generators[g - 1][c]) << "generator " << g;
    for (int p = 1; p <= st.n; ++p) ASSERT_EQ(s.canon.canonical_labelling[p], m.labelling[p]);
    const int rows = static_cast<int>(st.words.size());
    ASSERT_EQ(s.canon.best_leaf_rows.element_count, rows);
    for (int i = 1; i <= rows; ++i)
      ASSERT_EQ(s.canon.best_leaf_rows.elements[i], m.best_rows[i]) << "row " << i;
    for (const auto& [mine, theirs] :
         {std::pair{&s.canon.first_record, &m.first}, std::pair{&s.canon.best_record, &m.best}}) {
      ASSERT_EQ(mine->depth, theirs->depth);
      for (int d = 1; d <= mine->depth; ++d) {
        EXPECT_EQ(mine->invariant[d], theirs->invariant[d]) << "level " << d;
        EXPECT_EQ(mine->hash[d], theirs->hash[d]) << "level " << d;
      }
    }
  }
}

}  // namespace
