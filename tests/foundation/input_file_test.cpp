// The record scanner on odd and hostile inputs, the check that a record is
// a self-dual code, its conversion to [I | B], the counting pass, the number
// rule, the interval arithmetic and the run loop's record numbering.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/run_loop.h"
#include "run/input_file.h"
#include "run/input_open.h"
#include "run/numbers.h"
#include "run/self_dual.h"
#include "tests/foundation/util.h"
#include "tests/support/codes.h"

using namespace sdcodes;

namespace {

// Finish with one stream before asking for the next: when the vector grows it moves its strings,
// and the characters of a short string move with it.
std::FILE* Stream(const std::string& text) {
  // fmemopen needs a buffer that outlives the stream.
  static std::vector<std::string> keep;
  keep.push_back(text);
  // The size leaves out the terminating null, so the end of file comes right after the last
  // character of the text.
  return fmemopen(keep.back().data(), keep.back().size(), "r");
}

// k and n come from the caller and not from m, so a test can name the part of the working record
// it expects. Entries must be single digits.
std::vector<std::string> Rows(const GeneratorMatrix& m, int k, int n) {
  std::vector<std::string> rows;
  for (int i = 0; i < k; ++i) {
    std::string r;
    for (int j = 0; j < n; ++j) r += static_cast<char>('0' + m.entries[i][j]);
    rows.push_back(r);
  }
  return rows;
}

// For a refused record rows stays empty, and the tables below expect exactly that.
struct Read {
  RecordStatus status;
  std::vector<std::string> rows;  // of a usable record
};

// Dimensions 2 to 20 are accepted, so the headers [2,1] and [42,21] in the tables lie just outside
// on either side.
constexpr RecordRules kRules{2, 20};

// Reads every record of the text with the scanner; the status of each and
// the rows of the usable ones.
std::vector<Read> ReadAll(const std::string& text, int expected_k = 0,
                          RecordRules rules = kRules) {
  // One working record serves the whole scan. After a refusal it still holds the last usable code,
  // which is why rows are copied just for usable records.
  GeneratorMatrix m{};
  std::FILE* in = Stream(text);
  // An expected_k of 0 presets nothing: the first usable record then fixes the dimension for the
  // rest.
  RecordScan scan = StartScan(in, rules, expected_k);
  std::vector<Read> out;
  RecordStatus status;
  while (NextRecord(scan, m, status)) {
    Read r{status, {}};
    if (RecordUsable(status)) r.rows = Rows(m, m.k, m.n);
    out.push_back(r);
  }
  std::fclose(in);
  return out;
}

using S = RecordStatus;

std::string Record(const testsupport::Code& c) { return testsupport::MatrixRecord(c); }

// Each case lists the status of all its records in order, so a scanner that swallows a record or
// invents one fails on the count as well as on the status.
TEST(RecordScanner, OddAndHostileRecords) {
  std::mt19937_64 rng(7);
  const testsupport::Code big = testsupport::RandomSelfDual(20, rng);
  // The generated code is expected back unchanged and as kComplete, so it has to be in the form [I
  // | B] already.
  std::vector<std::string> big_rows;
  for (const auto& r : big.rows) {
    std::string t;
    for (int x : r) t += static_cast<char>('0' + x);
    big_rows.push_back(t);
  }
  struct Case {
    const char* name;
    std::string text;
    std::vector<Read> expected;
    int expected_k = 0;
  };
  // Headers give k before n. 4294967298 and 4294967300 are 2^32 + 2 and 2^32 + 4, which would pass
  // as 2 and 4 if they wrapped. In the conversions, adding 0101 to 1111 gives 1010, and exchanging
  // the middle columns turns 1100 and 0011 into 1010 and 0101.
  const std::vector<Case> cases = {
      {"two records, extra header fields ignored",
       "? 2 4\n1010\n0101\n? 2 4 2 1 8\n1001\n0110\n",
       {{S::kComplete, {"1010", "0101"}}, {S::kComplete, {"1001", "0110"}}}},
      {"CR before LF falls into the rest of the line",
       "? 2 4\r\n1010\r\n0101\r\n",
       {{S::kComplete, {"1010", "0101"}}}},
      {"header spread over lines, text between records",
       "junk\n?\n2\n4\n1010\n0101\nmore text\n? 2 4\n1001\n0110\n",
       {{S::kComplete, {"1010", "0101"}}, {S::kComplete, {"1001", "0110"}}}},
      {"a ? in text is a record; without numbers it is refused",
       "? 2 4\n1010\n0101\nis it? yes\n? 2 4\n1001\n0110\n",
       {{S::kComplete, {"1010", "0101"}}, {S::kBadHeader, {}},
        {S::kComplete, {"1001", "0110"}}}},
      {"last row without its line feed is complete", "? 2 4\n1010\n0101",
       {{S::kComplete, {"1010", "0101"}}}},
      {"a record cut short is dropped", "? 2 4\n1010\n01", {{S::kTruncated, {}}}},
      {"end of file right after the header", "? 2 4", {{S::kTruncated, {}}}},
      {"end of file inside the header", "? 2", {{S::kTruncated, {}}}},
      // Characters other than 0/1 and short rows refuse the record; neither
      // takes the next line or the next record with it.
      {"blanks between the entries", "? 2 4\n1 1 0 0\n0101\n? 2 4\n1010\n0101\n",
       {{S::kBadRow, {}}, {S::kComplete, {"1010", "0101"}}}},
      {"a letter among the entries", "? 2 4\n1a10\n0101\n", {{S::kBadRow, {}}}},
      {"a short row does not take the next record as its continuation",
       "? 2 4\n101\n? 2 4\n1010\n0101\n",
       {{S::kBadRow, {}}, {S::kComplete, {"1010", "0101"}}}},
      {"a ? where an entry should be begins the next record",
       "? 2 4\n10? 2 4\n1010\n0101\n",
       {{S::kBadRow, {}}, {S::kComplete, {"1010", "0101"}}}},
      // Headers: one number rule, no wrapping.
      {"numbers beyond 32 bits do not wrap to [4, 2]",
       "? 4294967298 4294967300\n1010\n0101\n", {{S::kOutOfRange, {}}}},
      {"a header number with a fraction is not a number", "? 2.0 4\n1010\n0101\n",
       {{S::kBadHeader, {}}}},
      {"a length that is not a number", "? 2 x\n1010\n0101\n", {{S::kBadHeader, {}}}},
      {"shapes that are not [2k, k] in range, each skipped in step",
       "? 22 44\n? 2 5\n10100\n01010\n? 0 0\n? -1 4\n? 1 2\n11\n? 21 42\n? 2 4\n1010\n0101\n",
       {{S::kOutOfRange, {}}, {S::kOutOfRange, {}}, {S::kOutOfRange, {}},
        {S::kOutOfRange, {}}, {S::kOutOfRange, {}}, {S::kOutOfRange, {}},
        {S::kComplete, {"1010", "0101"}}}},
      {"a huge row count ends at its header", "? 2000000000 0\n\n? 2 4\n1010\n0101\n",
       {{S::kOutOfRange, {}}, {S::kComplete, {"1010", "0101"}}}},
      // The code itself.
      {"dependent rows", "? 2 4\n1010\n1010\n", {{S::kDependent, {}}}},
      {"rows that are not orthogonal", "? 2 4\n1011\n0101\n", {{S::kNotSelfOrthogonal, {}}}},
      {"rows of odd weight", "? 2 4\n1000\n0100\n", {{S::kNotSelfOrthogonal, {}}}},
      {"the [4,2] code in another basis is row reduced", "? 2 4\n1111\n0101\n",
       {{S::kConverted, {"1010", "0101"}}}},
      {"an information set off the first columns is moved there",
       "? 2 4\n1100\n0011\n", {{S::kConverted, {"1010", "0101"}}}},
      {"a record of another dimension than the first one used",
       "? 2 4\n1010\n0101\n? 3 6\n100111\n010111\n001111\n? 2 4\n1001\n0110\n",
       {{S::kComplete, {"1010", "0101"}}, {S::kMismatch, {}},
        {S::kComplete, {"1001", "0110"}}}},
      {"a preset dimension refuses even the first record",
       "? 2 4\n1010\n0101\n", {{S::kMismatch, {}}}, 3},
      {"the largest record of the distance-6 programs", Record(big),
       {{S::kComplete, big_rows}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Read> got = ReadAll(c.text, c.expected_k);
    // Must stop the test on a difference, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].status, c.expected[i].status) << "record " << i + 1;
      EXPECT_EQ(got[i].rows, c.expected[i].rows) << "record " << i + 1;
    }
  }
}

TEST(RecordScanner, RefusedRecordsLeaveTheWorkingRecordAlone) {
  GeneratorMatrix m{};
  // 9 cannot come from a record, so a cell that still holds it was not written.
  for (auto& row : m.entries)
    for (auto& e : row) e = 9;
  // One good record, then three refused for different reasons: rows of odd weight, a letter in a
  // row, and a last row cut short. Each of them has rows that would change the first code if they
  // were copied too early.
  std::FILE* in = Stream("? 2 4\n1010\n0101\n? 2 4\n0111\n1011\n? 2 4\n1a\n? 2 4\n0110\n1");
  RecordScan scan = StartScan(in, kRules);
  RecordStatus status;
  // The body is empty on purpose: the working record is examined after the last refusal.
  while (NextRecord(scan, m, status)) {
  }
  std::fclose(in);
  EXPECT_EQ(scan.records, 4);
  EXPECT_EQ(scan.refused, 3);
  EXPECT_EQ(m.k, 2);
  EXPECT_EQ(Rows(m, 2, 4), (std::vector<std::string>{"1010", "0101"}));
  EXPECT_EQ(m.entries[0][4], 9);  // outside the record: untouched
  EXPECT_EQ(m.entries[2][0], 9);
}

// Every self-dual code, in any basis and any column order, is read as a
// self-dual [I | B] of the same weight enumerator (an equivalent code);
// every matrix that is not self-dual is refused.
TEST(SelfDualCheck, RandomBasesAndColumnOrders) {
  std::mt19937_64 rng(2026);
  for (int trial = 0; trial < 300; ++trial) {
    // k starts at 1 here, since the lower limit of 2 belongs to the scanner's rules and not to the
    // conversion.
    const int k = 1 + static_cast<int>(rng() % 12);
    const testsupport::Code code = testsupport::RandomSelfDual(k, rng);
    // Random invertible row operations and a random column permutation.
    testsupport::Code mixed = code;
    for (int step = 0; step < 3 * k; ++step) {
      const int a = static_cast<int>(rng() % k), b = static_cast<int>(rng() % k);
      // Adding a row to itself would clear it and lose a dimension. With a and b different each
      // step can be undone, so the rows still generate the same code.
      if (a != b)
        for (int j = 0; j < mixed.n; ++j) mixed.rows[a][j] ^= mixed.rows[b][j];
    }
    // Permuting columns keeps self-duality and all weights, but can leave the first k columns
    // dependent, which forces the conversion to move columns.
    std::vector<int> perm(mixed.n);
    for (int j = 0; j < mixed.n; ++j) perm[j] = j;
    std::shuffle(perm.begin(), perm.end(), rng);
    mixed = testsupport::PermuteColumns(mixed, perm);

    Word rows[kRows];
    for (int i = 0; i < k; ++i) rows[i] = testsupport::RowBits(mixed.rows[i]);
    const CodeCheck check = BringToStandardForm(rows, k, 2 * k);
    // Both results are right: for small k the mixing may happen to end in the standard form again.
    ASSERT_TRUE(check == CodeCheck::kStandardForm || check == CodeCheck::kConverted);
    testsupport::Code out{2 * k, k, {}};
    for (int i = 0; i < k; ++i) {
      testsupport::Row r(2 * k);
      // The first column is the highest of the 2k bits. For k = 2, column 0 is bit 3 and column 3
      // is bit 0.
      for (int j = 0; j < 2 * k; ++j) r[j] = static_cast<int>((rows[i] >> (2 * k - 1 - j)) & 1);
      out.rows.push_back(r);
    }
    ASSERT_TRUE(testsupport::IsSelfDualStandardForm(out)) << "trial " << trial;
    EXPECT_EQ(testsupport::WeightEnumerator(out), testsupport::WeightEnumerator(code));

    // One flipped entry makes a row of odd weight: refused.
    rows[0] = testsupport::RowBits(mixed.rows[0]) ^ (Word{1} << (rng() % (2 * k)));
    for (int i = 1; i < k; ++i) rows[i] = testsupport::RowBits(mixed.rows[i]);
    EXPECT_EQ(BringToStandardForm(rows, k, 2 * k), CodeCheck::kNotSelfOrthogonal);
    // A repeated row: dependent.
    if (k >= 2) {
      for (int i = 0; i < k; ++i) rows[i] = testsupport::RowBits(mixed.rows[i]);
      // The copied row is still orthogonal to all the others, so dependence is the one defect left
      // to find. It takes two rows, hence the condition on k.
      rows[k - 1] = rows[0];
      EXPECT_EQ(BringToStandardForm(rows, k, 2 * k), CodeCheck::kDependent);
    }
  }
}

TEST(RecordScanner, MessagesNameTheRecordAndAreSummarised) {
  GeneratorState& s = GlobalState();
  std::string text = "? 2 4\n1010\n0101\n";
  // Row 1011 has weight 3, so these 14 are refused. They become records 2 to 15, between a good
  // first record and record 16, which needs conversion.
  for (int i = 0; i < 14; ++i) text += "? 2 4\n1011\n0101\n";
  text += "? 2 4\n1111\n0101\n";
  std::FILE* in = Stream(text);
  RecordScan scan = StartScan(in, kRules);
  GeneratorMatrix m{};
  RecordStatus status;
  testing::internal::CaptureStderr();
  while (NextRecord(scan, m, status)) ReportRecord(s, scan, status);
  // Comes after the loop, when the totals are final. Ten messages cover records 2 to 11, and the
  // note on the conversion of record 16 falls under the same limit.
  ReportScanSummary(s, scan);
  const std::string err = testing::internal::GetCapturedStderr();
  std::fclose(in);
  EXPECT_NE(err.find("Record 2 is refused: its rows do not generate a self-dual code"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Record 11 is refused"), std::string::npos);
  EXPECT_EQ(err.find("Record 12 "), std::string::npos);  // only the first ten
  EXPECT_EQ(err.find("Record 16 "), std::string::npos);
  EXPECT_NE(err.find("Input: 16 records, 14 refused, 1 brought to the form [I | B] (only "
                     "the first messages are shown).\n"),
            std::string::npos)
      << err;
}

TEST(CountMatrices, CountsWithTheRulesOfTheRun) {
  struct Case {
    std::string text;
    bool accepted;
    int count, dimension;
  };
  // A file without records is accepted with count 0, but one with records of which none is usable
  // is not. A bad first header refuses the file even if a good record follows, while bad rows
  // under a good header do not: the count then includes the refused record.
  const std::vector<Case> cases = {
      {"no records at all\n", true, 0, 0},
      {"", true, 0, 0},
      {"? 2 4\n1010\n0101\n? 2 4 2 1 8\n1001\n0110\n", true, 2, 2},
      {"? 2 4\n1010\n0101\nwhy? because\n", true, 2, 2},
      {"? 1 2\n11\n", false, 0, 0},
      {"? 21 42\n", false, 0, 0},
      {"? x\n? 2 4\n1010\n0101\n", false, 0, 0},
      // The first header's dimension is in range but its length is not a
      // number: the menu must not show [4, 2] for a file whose run would
      // use a [20, 10] record.
      {"? 2 x\n? 10 20\n", false, 0, 0},
      // A '?' inside a refused row begins a record for the count as for the
      // run.
      {"? 2 4\n1?2 4\n1010\n0101\n", true, 2, 2},
      // The dimension shown is that of the first record the run uses.
      {"? 2 4\n1011\n0101\n? 3 6\n100100\n010010\n001001\n", true, 2, 3},
      {"? 2 4\n1011\n0101\n", false, 0, 0},
  };
  // The message goes to standard output, and an accepted file must print nothing there.
  const std::string kFormat = "\t   ERROR: INCORRECT FORMAT IN FILE\n\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::FILE* in = Stream(c.text);
    testing::internal::CaptureStdout();
    const InputSurvey survey = CountMatrices(in, kRules);
    const std::string out = testing::internal::GetCapturedStdout();
    std::fclose(in);
    EXPECT_EQ(survey.accepted, c.accepted);
    EXPECT_EQ(survey.records, c.count);
    EXPECT_EQ(survey.first_dimension, c.dimension);
    EXPECT_EQ(out, c.accepted ? "" : kFormat);
  }
}

// left fixes how far the reader goes, which callers depend on to carry on from the right character
// after a failure.
TEST(Numbers, OneRuleForEveryNumber) {
  struct Case {
    const char* text;
    std::int64_t low, high;
    NumberStatus status;
    int value;
    const char* left;  // what is still unread afterwards
  };
  // 4294967304 is 2^32 + 8 and would wrap to 8. A number out of range is still consumed to its
  // last digit, so the next read does not begin inside it. For 8.5 the reader stops at the point,
  // for "- 5" it has taken the sign, and for "x 5" nothing.
  const std::vector<Case> cases = {
      {"  8\nnext", 1, 21, NumberStatus::kRead, 8, "\nnext"},
      {"\n\n 21 ", 1, 21, NumberStatus::kRead, 21, " "},
      {"+7", 1, 21, NumberStatus::kRead, 7, ""},
      {"-3\n", INT_MIN, INT_MAX, NumberStatus::kRead, -3, "\n"},
      {"22\n", 1, 21, NumberStatus::kOutOfRange, 0, "\n"},
      {"4294967304\n", 4, 21, NumberStatus::kOutOfRange, 0, "\n"},
      {"4294967297", INT_MIN, INT_MAX, NumberStatus::kOutOfRange, 0, ""},
      {"99999999999999999999999999", INT_MIN, INT_MAX, NumberStatus::kOutOfRange, 0, ""},
      {"8.5\n", 1, 21, NumberStatus::kNotANumber, 0, ".5\n"},
      {"1a\n", 1, 21, NumberStatus::kNotANumber, 0, "a\n"},
      {"x 5", 1, 21, NumberStatus::kNotANumber, 0, "x 5"},
      {"- 5", 1, 21, NumberStatus::kNotANumber, 0, " 5"},
      {"   \n ", 1, 21, NumberStatus::kEnd, 0, ""},
      {"8\r\n", 1, 21, NumberStatus::kRead, 8, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::FILE* in = Stream(c.text);
    int value = 0;
    EXPECT_EQ(ReadNumber(in, c.low, c.high, value), c.status);
    if (c.status == NumberStatus::kRead) {
      EXPECT_EQ(value, c.value);
    } else {
      // A failed read must leave the caller's variable as it was.
      EXPECT_EQ(value, 0);
    }
    std::string left;
    for (int ch; (ch = std::getc(in)) != EOF;) left += static_cast<char>(ch);
    EXPECT_EQ(left, c.left);
    std::fclose(in);
  }
}

TEST(Intervals, CountsAndMembership) {
  // The count rounds up: 2500 records in intervals of 1000 need a third, partly filled one, while
  // 2000 fill exactly two.
  EXPECT_EQ(IntervalCount(2500, 1000), 3);
  EXPECT_EQ(IntervalCount(2000, 1000), 2);
  EXPECT_EQ(IntervalCount(2500, 2500), 1);
  EXPECT_EQ(IntervalCount(1, 1000), 1);
  EXPECT_EQ(IntervalCount(0, 1000), 0);
  EXPECT_EQ(IntervalCount(7, 1), 7);
  // Interval 3 of size 1000 holds records 2001 .. 3000.
  const std::vector<std::pair<int, bool>> members = {
      {2000, false}, {2001, true}, {2500, true}, {3000, true}, {3001, false}};
  // Record m lies in interval (m - 1) / 1000 + 1 in whole numbers: 2000 gives 2, 2001 and 3000
  // give 3, and 3001 gives 4.
  for (const auto& [m, in] : members) EXPECT_EQ(InInterval(m, 1000, 3), in) << m;
  EXPECT_TRUE(InInterval(1, 1000, 1));
  // Records are numbered from 1, so 0 belongs to no interval, not even the first.
  EXPECT_FALSE(InInterval(0, 1000, 1));
  // No overflow for the largest settings.
  EXPECT_TRUE(InInterval(2147483647LL, 2147483647LL, 1));
}

TEST(InputOpen, RegularFilesOnlyAndTheCauseIsTold) {
  foundation::EnterTempDir();
  foundation::WriteFile("plain", "? 2 4\n");
  // Nobody writes to this FIFO, so an ordinary blocking open for reading would wait for ever.
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  ASSERT_EQ(mkdir("dir", 0700), 0);
  struct Case {
    const char* path;
    InputOpen result;
    const char* text;
  };
  // "plain/below" uses a regular file as a directory; the system has a separate error for that,
  // but the result must be the same as for a missing name.
  const std::vector<Case> cases = {
      {"plain", InputOpen::kOpened, "\"plain\" can be read"},
      {"missing", InputOpen::kNotFound, "\"missing\" is not found"},
      {"plain/below", InputOpen::kNotFound, "\"plain/below\" is not found"},
      {"fifo", InputOpen::kNotRegular, "\"fifo\" is not a regular file"},  // no hang
      {"dir", InputOpen::kNotRegular, "\"dir\" is not a regular file (a directory)"},
      {"/dev/null", InputOpen::kNotRegular, "\"/dev/null\" is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::FILE* f = nullptr;
    int error = 0;
    EXPECT_EQ(OpenInputFile(c.path, f, error), c.result);
    // The stream is set on success alone, so a caller has nothing to close after a refusal.
    EXPECT_EQ(f != nullptr, c.result == InputOpen::kOpened);
    if (f != nullptr) {
      EXPECT_EQ(std::fgetc(f), '?');  // blocking reads work again
      std::fclose(f);
    }
    char text[200];
    DescribeInputOpen(c.result, error, c.path, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  // The superuser can read a file whatever its mode, so this part would fail there. It comes last
  // because the table above needs "plain" readable.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod("plain", 0), 0);
    std::FILE* f = nullptr;
    int error = 0;
    EXPECT_EQ(OpenInputFile("plain", f, error), InputOpen::kUnreadable);
  }
}

// The run loop numbers every record of the file, inside the interval or
// not, and reports each refused one.  The interval chosen here holds no
// record, so no code reaches the search.
TEST(RunInputLoop, NumbersEveryRecordAndReportsRefusedOnes) {
  foundation::EnterTempDir();
  // Five records: a good one, one of dimension 3 after dimension 2 was fixed, a '?' with no
  // numbers before the next '?', another good one, and one cut off in its first row.
  foundation::WriteFile("in", "? 2 4\n1010\n0101\n? 3 6\n111000\n000111\n101010\n"
                              "text? \n? 2 4\n1001\n0110\n? 2 4\n10");
  GeneratorState& s = GlobalState();
  // The state is shared by the tests of this program, so the counter and the interval are set
  // here. Interval 2 of size 10 means records 11 to 20, beyond the five in the file.
  s.run.matrix_number = 0;
  s.run.interval_size = 10;
  s.run.interval_number = 2;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunInputLoop(s, "in"));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.run.matrix_number, 5);
  EXPECT_EQ(out, "");
  for (const char* record : {"Record 2 ", "Record 3 ", "Record 5 "})
    EXPECT_NE(err.find(record), std::string::npos) << record << " in " << err;
  EXPECT_EQ(err.find("Record 1 "), std::string::npos);
  EXPECT_EQ(err.find("Record 4 "), std::string::npos);
  // Refused records are counted although they lie outside the interval: 2, 3 and 5.
  EXPECT_EQ(s.run.run_files.records_refused, 3);

  testing::internal::CaptureStdout();
  // An input that cannot be opened makes the loop return false, with the cause on standard output,
  // unlike the messages about records, which go to standard error.
  EXPECT_FALSE(RunInputLoop(s, "missing"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("\"missing\" is not found"),
            std::string::npos);
}

}  // namespace
