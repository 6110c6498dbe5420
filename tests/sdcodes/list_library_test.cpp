// The list library: exact integers, the strict reader, and the analysis of
// one code against independent oracles (dreadnaut's group orders and
// certificates, the weight enumerator of a full codeword walk).
#include <gtest/gtest.h>

#include <random>

#include "sdcodes/lists/code_facts.h"
#include "sdcodes/lists/code_list.h"
#include "sdcodes/lists/exact_int.h"
#include "tests/sdcodes/program.h"
#include "tests/support/nauty.h"

using namespace sdcodes;

namespace {

using testsupport::Code;

TEST(ExactInt, ArithmeticAgainstKnownValues) {
  EXPECT_EQ(ExactText(ExactFactorial(42)),
            "1405006117752879898543142606244511569936384000000000");
  EXPECT_EQ(ExactText(ExactInt{}), "0");
  ExactInt q;
  // 8! = 40320 and 40320 / 1344 = 30 without remainder.
  ASSERT_TRUE(DivideExact(ExactFactorial(8), ExactFromSmall(1344), q));
  EXPECT_EQ(ExactText(q), "30");
  EXPECT_FALSE(DivideExact(ExactFactorial(8), ExactFromSmall(11), q));  // 11 does not divide 8!
  // Division by zero is reported through the return value.
  EXPECT_FALSE(DivideExact(ExactFromSmall(5), ExactInt{}, q));
  ExactInt a;
  ASSERT_TRUE(ParseExact("175839325399521444375", a));  // N(24), beyond 64 bits
  EXPECT_EQ(ExactText(a), "175839325399521444375");
  ExactInt b = a;
  // Adding a and subtracting it again must bring b back to a, with carries and borrows crossing
  // the limbs.
  ASSERT_TRUE(AddExact(b, a));
  ASSERT_TRUE(SubtractExact(b, a));
  EXPECT_EQ(CompareExact(a, b), 0);
  // A difference below zero is refused: q comes from the small divisions above, while a is N(24).
  EXPECT_FALSE(SubtractExact(q, a));
  EXPECT_FALSE(ParseExact("", a));
  EXPECT_FALSE(ParseExact("12a", a));
  // Eighty nines are almost 10^80, while 2^256 is about 1.2 * 10^77.
  EXPECT_FALSE(ParseExact(std::string(80, '9'), a));  // > 2^256
  ExactInt top;
  // The last limb is the most significant, so this sets 2^255. Adding it to itself or doubling it
  // gives 2^256, the first value out of range.
  top.limbs.back() = 0x80000000u;
  EXPECT_FALSE(AddExact(top, top));
  EXPECT_FALSE(MultiplySmall(top, 2));
  // A divisor with the top bit set: the remainder passes 2^256 on the way.
  ExactInt divisor = top;
  divisor.limbs[0] = 1;  // 2^255 + 1
  ASSERT_TRUE(DivideExact(divisor, divisor, q));
  EXPECT_EQ(ExactText(q), "1");
  // Here the dividend is smaller than the divisor: the quotient is 0 and the remainder is not, so
  // the division is not exact.
  ExactInt below = divisor;
  below.limbs[0] = 0;  // 2^255 is not a multiple of 2^255 + 1
  EXPECT_FALSE(DivideExact(below, divisor, q));
}

// ---- reader

struct ReaderCase {
  const char* name;
  const char* text;
  // Records accepted in spite of a problem elsewhere count too: the stray text case has one
  // problem and still yields one record.
  std::size_t records;
  // Counted from 1 in the file, and compared with the first problem only, since one defect may
  // lead to more.
  int problem_line;  // 0: no problem
};

TEST(Reader, AcceptsTheProgramsLayoutsAndRejectsMalformedRecords) {
  const char* good = "? 2 4 2 1 8\n1010\n0101\n2 0 0 0 \n";
  const ReaderCase cases[] = {
      {"console", "? 2 4 2 1 8\n1010\n0101\n2 0 0 0 \n? 2 4 2 2 8\n1001\n0110\n2 0 0 0 \nEND \n", 2, 0},
      {"d4 trace lines", " 1 RRRreadmat \n   2 RRRreadmat \n  ? 2 4 2 1 8\n1010\n0101\n2 0 0 0 \n  END \n",
       1, 0},
      {"empty MPI master file", "END \n", 0, 0},
      {"windows line ends", "? 2 4 2 1 8\r\n1010\r\n0101\r\n2 0 0 0 \r\nEND \r\n", 1, 0},
      {"short row", "? 2 4 2 1 8\n101\n0101\n2 0 0 0 \nEND \n", 0, 2},
      {"non-binary entry", "? 2 4 2 1 8\n1010\n01x1\n2 0 0 0 \nEND \n", 0, 3},
      {"header without |Aut|", "? 2 4 2 1\n1010\n0101\n2 0 0 0 \nEND \n", 0, 1},
      {"input-file header", "? 2 4\n1010\n0101\nEND \n", 0, 1},
      {"zero |Aut|", "? 2 4 2 1 0\n1010\n0101\n2 0 0 0 \nEND \n", 0, 1},
      {"dimension out of range", "? 22 44 2 1 8\n", 0, 1},
      {"three weight counts", "? 2 4 2 1 8\n1010\n0101\n2 0 0\nEND \n", 0, 4},
      {"cut short", "? 2 4 2 1 8\n1010\n", 0, 2},
      {"stray text", "hello\n? 2 4 2 1 8\n1010\n0101\n2 0 0 0 \nEND \n", 1, 1},
      {"text after END", "END \n? 2 4 2 1 8\n1010\n0101\n2 0 0 0 \n", 0, 2},
  };
  const std::string dir = sdtest::TempDir("reader");
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    sdtest::WriteText(dir + "/f", c.text);
    // A new list for each case, because ReadCodeFile appends to the list it is given.
    CodeList list;
    // Malformed text still returns true and is described in problems; false is for a file that
    // cannot be read, as with the missing one below.
    ASSERT_TRUE(ReadCodeFile(dir + "/f", list));
    EXPECT_EQ(list.records.size(), c.records);
    if (c.problem_line == 0) {
      // The message is evaluated only when the expectation fails, so front() is not called on an
      // empty vector.
      EXPECT_TRUE(list.problems.empty()) << list.problems.front().text;
    } else {
      ASSERT_FALSE(list.problems.empty());
      EXPECT_EQ(list.problems.front().line, c.problem_line) << list.problems.front().text;
    }
  }
  // The fields of a record, and records of several files in one list.
  sdtest::WriteText(dir + "/a", good);
  // The second file differs in layout: its header is indented and it has an END line.
  sdtest::WriteText(dir + "/b", std::string("  ") + good + "END \n");
  CodeList list;
  ASSERT_TRUE(ReadCodeFile(dir + "/a", list));
  ASSERT_TRUE(ReadCodeFile(dir + "/b", list));
  ASSERT_EQ(list.records.size(), 2u);
  const CodeRecord& r = list.records[1];
  // The file index counts from 0 over the whole list, while line numbers start again at 1 in each
  // file.
  EXPECT_EQ(r.file, 1);
  EXPECT_EQ(r.line, 1);
  EXPECT_EQ(r.k, 2);
  EXPECT_EQ(r.n, 4);
  EXPECT_EQ(r.serial, "1");
  EXPECT_EQ(r.aut_order, "8");
  // The leftmost digit of a row is the highest of its n bits, so the text 1010 reads as the binary
  // literal 1010.
  EXPECT_EQ(r.rows[0], 0b1010u);
  EXPECT_EQ(r.rows[1], 0b0101u);
  EXPECT_EQ(r.weights, (std::array<long long, 4>{2, 0, 0, 0}));
  ASSERT_EQ(list.notes.size(), 1u);  // a has no END line
  EXPECT_EQ(list.notes[0].file, 0);
  EXPECT_FALSE(ReadCodeFile(dir + "/missing", list));
  // The failed read has added no entry, so the file indices of the earlier records still fit.
  EXPECT_EQ(list.files.size(), 2u);
  sdtest::RemoveDir(dir);
}

// ---- analysis of one code

CodeRecord RecordOf(const Code& c) {
  CodeRecord r;
  r.k = c.k;
  r.n = c.n;
  for (int i = 0; i < c.k; ++i) r.rows[static_cast<std::size_t>(i)] = testsupport::RowBits(c.rows[static_cast<std::size_t>(i)]);
  return r;
}

// Shuffles the identity. The generator is passed by reference, so successive calls go on in one
// random sequence.
std::vector<int> RandomPermutation(int n, std::mt19937_64& rng) {
  std::vector<int> p(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) p[static_cast<std::size_t>(i)] = i;
  std::shuffle(p.begin(), p.end(), rng);
  return p;
}

// The self-dual [2m, m, 4] code of the m coordinate pairs: the sums of two
// neighbouring pairs (weight 4) and the glue word with one 1 in every pair
// (weight m).  Every word of its glue coset has weight m, so its words of
// weight below m span only the subcode of the pair sums: its spanning
// weight is m.
Code PairsWithGlue(int m) {
  Code c{2 * m, m, {}};
  for (int i = 0; i + 1 < m; ++i) {
    testsupport::Row r(static_cast<std::size_t>(2 * m), 0);
    for (int j = 2 * i; j < 2 * i + 4; ++j) r[static_cast<std::size_t>(j)] = 1;
    c.rows.push_back(r);
  }
  testsupport::Row glue(static_cast<std::size_t>(2 * m), 0);
  for (int i = 0; i < m; ++i) glue[static_cast<std::size_t>(2 * i + 1)] = 1;
  c.rows.push_back(glue);
  return c;
}

// Random codes and direct sums with large groups: weight counts, distance
// and type from the full weight enumerator, |Aut| from dreadnaut, and the
// certificate unchanged under a random permutation and row operations.
TEST(Analysis, AgreesWithTheOraclesAndIsInvariant) {
  ASSERT_TRUE(testsupport::NautyAvailable());
  std::mt19937_64 rng(20261218);
  std::vector<Code> codes;
  for (int k = 2; k <= 11; ++k) codes.push_back(testsupport::RandomSelfDual(k, rng));
  codes.push_back(testsupport::ExtendedHamming8());
  codes.push_back(testsupport::Power(testsupport::RepetitionI2(), 9));  // |Aut| = 2^9 9!
  codes.push_back(testsupport::Power(testsupport::ExtendedHamming8(), 2));
  codes.push_back(testsupport::DirectSum(testsupport::ExtendedHamming8(),
                                         testsupport::RandomSelfDual(6, rng)));
  // Words of weight <= 8 that do not span: found among those of weight <=
  // 12 (m = 10, 12), or only among all words (m = 14).
  for (int m : {10, 12}) codes.push_back(PairsWithGlue(m));
  auto scratch = NewAnalysisScratch();
  for (const Code& c : codes) {
    std::string name = "length ";  // (appended: GCC 12 warns falsely on literal + string)
    name += std::to_string(c.n);
    SCOPED_TRACE(name);
    CodeFacts f;
    AnalyseCode(RecordOf(c), *scratch, f);
    ASSERT_EQ(f.failure, "");
    const std::vector<long long> a = testsupport::WeightEnumerator(c);
    int d = 0;
    bool doubly_even = true;
    for (int w = 1; w <= c.n; ++w) {
      if (a[static_cast<std::size_t>(w)] != 0 && d == 0) d = w;
      if (a[static_cast<std::size_t>(w)] != 0 && w % 4 != 0) doubly_even = false;
    }
    for (int w = 2; w <= 8; w += 2)
      EXPECT_EQ(f.weights[static_cast<std::size_t>(w / 2 - 1)], w <= c.n ? a[static_cast<std::size_t>(w)] : 0);
    EXPECT_EQ(f.min_distance, d);
    EXPECT_EQ(f.type, doubly_even ? 2 : 1);
    EXPECT_EQ(f.spanning_weight, testsupport::SpanningWeight(c));
    const testsupport::NautyResult oracle = testsupport::NautyCode(c);
    ASSERT_TRUE(oracle.ok);
    EXPECT_EQ(ExactText(f.aut_order), oracle.group_order);

    // An equivalent code: permuted coordinates, rows replaced by sums.
    Code e = testsupport::PermuteColumns(c, RandomPermutation(c.n, rng));
    for (int i = 1; i < e.k; ++i)
      for (int j = 0; j < e.n; ++j) e.rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] ^= e.rows[0][static_cast<std::size_t>(j)];
    std::reverse(e.rows.begin(), e.rows.end());
    CodeFacts g;
    AnalyseCode(RecordOf(e), *scratch, g);
    ASSERT_EQ(g.failure, "");
    EXPECT_EQ(g.certificate, f.certificate);
    EXPECT_EQ(g.hash, f.hash);
    EXPECT_EQ(ExactText(g.aut_order), ExactText(f.aut_order));
  }
  // Distinct classes of one length have distinct certificates.
  CodeFacts x, y;
  AnalyseCode(RecordOf(testsupport::Power(testsupport::ExtendedHamming8(), 2)), *scratch, x);
  AnalyseCode(RecordOf(testsupport::StandardForm(testsupport::DirectSum(
                  testsupport::Power(testsupport::RepetitionI2(), 4), testsupport::ExtendedHamming8()))),
              *scratch, y);
  EXPECT_NE(x.certificate, y.certificate);
}

// Each case breaks one condition and keeps those named in the cases before it. In the last one,
// 1100 and 0110 share a single 1, an odd overlap, though both rows are even and independent.
TEST(Analysis, NamesWhyRowsAreNotASelfDualCode) {
  const struct {
    const char* name;
    int k, n;
    std::vector<Word> rows;
    // The message names rows counted from 1. In the odd row case both rows have odd weight and the
    // first is reported.
    const char* failure;
  } cases[] = {
      {"length not 2k", 2, 6, {0b110000, 0b001100}, "length 6 is not twice the dimension 2"},
      {"dependent rows", 2, 4, {0b1100, 0b1100}, "the rows are linearly dependent"},
      {"odd row", 2, 4, {0b1110, 0b0001}, "row 1 has odd weight"},
      {"not orthogonal", 2, 4, {0b1100, 0b0110}, "rows 1 and 2 are not orthogonal"},
  };
  auto scratch = NewAnalysisScratch();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CodeRecord r;
    r.k = c.k;
    r.n = c.n;
    for (std::size_t i = 0; i < c.rows.size(); ++i) r.rows[i] = c.rows[i];
    CodeFacts f;
    AnalyseCode(r, *scratch, f);
    EXPECT_EQ(f.failure, c.failure);
  }
}

}  // namespace
