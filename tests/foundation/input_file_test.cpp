// The input reader on odd inputs, the counting pass, the interval arithmetic
// and the run loop's record numbering.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "run/input_file.h"
#include "tests/foundation/util.h"

namespace {

std::FILE* Stream(const std::string& text) {
  // fmemopen needs a buffer that outlives the stream.
  static std::vector<std::string> keep;
  keep.push_back(text);
  return fmemopen(keep.back().data(), keep.back().size(), "r");
}

std::vector<std::string> Rows(const GeneratorMatrix& m, int k, int n) {
  std::vector<std::string> rows;
  for (int i = 0; i < k; ++i) {
    std::string r;
    for (int j = 0; j < n; ++j) r += static_cast<char>('0' + m.entries[i][j]);
    rows.push_back(r);
  }
  return rows;
}

// Reads every record of the text the way the run loop does; returns the
// status of each and the rows of the complete ones.
struct Read {
  RecordStatus status;
  std::vector<std::string> rows;
};

std::vector<Read> ReadAll(const std::string& text, int expected_k = 0, int expected_n = 0,
                          bool fill_with_9 = false) {
  GeneratorState& s = GlobalState();
  // Entries a record does not set keep their old values; 9 makes them show.
  for (auto& row : s.current_matrix.entries)
    for (auto& e : row) e = fill_with_9 ? 9 : 0;
  std::FILE* in = Stream(text);
  std::vector<Read> out;
  int c;
  testing::internal::CaptureStdout();
  while ((c = std::getc(in)) != EOF) {
    if (c != '?') continue;
    const RecordStatus st = ReadMatrixRecord(s, in, expected_k, expected_n);
    Read r{st, {}};
    if (st == RecordStatus::kComplete)
      r.rows = Rows(s.current_matrix, s.current_matrix.k, s.current_matrix.n);
    out.push_back(r);
  }
  testing::internal::GetCapturedStdout();
  std::fclose(in);
  return out;
}

using S = RecordStatus;

// k row lines of n characters 0/1 (each holds a '?' as well, which a row
// read must consume like any other entry character).
std::string Lines(int k, int n) {
  std::string rows;
  for (int i = 0; i < k; ++i) {
    std::string r(static_cast<std::size_t>(n), i % 2 ? '1' : '0');
    r[static_cast<std::size_t>(n / 2)] = '?';
    rows += r + "\n";
  }
  return rows;
}

TEST(ReadMatrixRecord, OddInputs) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Read> expected;
    int expected_k = 0, expected_n = 0;
  };
  const std::vector<Case> cases = {
      {"two records, extra header fields ignored",
       "? 2 4\n1010\n0101\n? 2 4 2 1 8\n1001\n0110\n",
       {{S::kComplete, {"1010", "0101"}}, {S::kComplete, {"1001", "0110"}}}},
      {"blanks take positions and store nothing",
       "? 2 4\n1 1 0 0\n0101\n",
       {{S::kComplete, {"1919", "0101"}}}},
      {"CR before LF falls into the rest of the line",
       "? 2 4\r\n1010\r\n0101\r\n",
       {{S::kComplete, {"1010", "0101"}}}},
      {"a short row line continues on the next line",
       "? 2 4\n10\n10\n0101\n",
       {{S::kComplete, {"1091", "0101"}}}},
      {"header spread over lines, text between records",
       "junk\n?\n2\n4\n1010\n0101\nmore text\n? 2 4\n1100\n0011\n",
       {{S::kComplete, {"1010", "0101"}}, {S::kComplete, {"1100", "0011"}}}},
      {"a ? in text is a record; without numbers it is refused",
       "? 2 4\n1010\n0101\nis it? yes\n? 2 4\n1100\n0011\n",
       {{S::kComplete, {"1010", "0101"}}, {S::kBadHeader, {}},
        {S::kComplete, {"1100", "0011"}}}},
      {"last row without its line feed is complete",
       "? 2 4\n1010\n0101",
       {{S::kComplete, {"1010", "0101"}}}},
      {"a record cut short is dropped", "? 2 4\n1010\n01", {{S::kTruncated, {}}}},
      {"end of file right after the header", "? 2 4", {{S::kTruncated, {}}}},
      {"end of file inside the header", "? 2", {{S::kTruncated, {}}}},
      {"records that do not fit are refused and skipped in step",
       "? 22 44\n" + Lines(22, 44) + "? 2 43\n" + Lines(2, 43) +
           "? 0 4\n? -1 4\n? 2 4\n1010\n0101\n",
       {{S::kOutOfRange, {}}, {S::kOutOfRange, {}}, {S::kOutOfRange, {}},
        {S::kOutOfRange, {}}, {S::kComplete, {"1010", "0101"}}}},
      {"a huge row count of a refused record ends at the end of the file",
       "? 2000000000 0\n\n", {{S::kOutOfRange, {}}}},
      {"a header without numbers does not swallow the next record",
       "text? \n? 2 4\n1100\n0011\n",
       {{S::kBadHeader, {}}, {S::kComplete, {"1100", "0011"}}}},
      {"a record of another size is refused and skipped in step",
       "? 2 4\n1010\n0101\n? 3 6\n100111\n010?11\n001110\n? 2 4\n1001\n0110\n",
       {{S::kComplete, {"1010", "0101"}}, {S::kMismatch, {}},
        {S::kComplete, {"1001", "0110"}}},
       2, 4},
      {"the largest record that fits", "? 21 42\n" + [] {
         std::string rows;
         for (int i = 0; i < 21; ++i) rows += std::string(42, i % 2 ? '1' : '0') + "\n";
         return rows;
       }(),
       {{S::kComplete, [] {
           std::vector<std::string> r;
           for (int i = 0; i < 21; ++i) r.push_back(std::string(42, i % 2 ? '1' : '0'));
           return r;
         }()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Read> got = ReadAll(c.text, c.expected_k, c.expected_n, true);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].status, c.expected[i].status) << "record " << i + 1;
      EXPECT_EQ(got[i].rows, c.expected[i].rows) << "record " << i + 1;
    }
  }
}

TEST(ReadMatrixRecord, RefusedRecordsLeaveTheWorkingRecordAlone) {
  GeneratorState& s = GlobalState();
  ReadAll("? 2 4\n1010\n0101\n? 2 4\n0110\n1", 0, 0);
  EXPECT_EQ(s.current_matrix.k, 2);
  EXPECT_EQ(Rows(s.current_matrix, 2, 4), (std::vector<std::string>{"1010", "0101"}));
  ReadAll("? 3 6\n111111\n111111\n111111\n? 2 4\n1111\n1111\n", 3, 6);
  EXPECT_EQ(s.current_matrix.k, 3);
  EXPECT_EQ(s.current_matrix.n, 6);
  ReadAll("? 30 60\n" + Lines(30, 60), 0, 0);
  EXPECT_EQ(s.current_matrix.k, 3);
}

TEST(ReadMatrixRecord, MessagesNameTheRecord) {
  GeneratorState& s = GlobalState();
  s.matrix_number = 7;
  std::FILE* in = Stream(" 3 6\n111111\n111111\n111111\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadMatrixRecord(s, in, 2, 4), S::kMismatch);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Record 7"), std::string::npos) << out;
  EXPECT_NE(out.find("[6, 3]"), std::string::npos) << out;
  std::fclose(in);
}

TEST(CountMatrices, CountsAndFirstDimension) {
  struct Case {
    std::string text;
    int min_k, max_k;
    bool accepted;
    int count, dimension;
  };
  const std::string kFormat = "\t   ERROR: INCORRECT FORMAT IN FILE\n\n";
  const std::vector<Case> cases = {
      {"no records at all\n", 2, 19, true, 0, 0},
      {"", 2, 20, true, 0, 0},
      {"? 2 4\n1010\n0101\n? 2 4 2 1 8\n1001\n0110\n", 2, 19, true, 2, 2},
      {"? 2 4\n1010\n0101\nwhy? because\n", 2, 19, true, 2, 2},
      {"? 1 2\n11\n", 2, 19, false, 0, 0},
      {"? 20 40\n", 2, 19, false, 0, 0},
      {"? 20 40\n", 2, 20, true, 1, 20},
      {"? 21 42\n", 2, 20, false, 0, 0},
      {"? x\n? 2 4\n", 2, 20, false, 0, 0},
      {"? 16 32\n?\n?\n", 2, 20, true, 3, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::FILE* in = Stream(c.text);
    int count = -1, dimension = -1;
    testing::internal::CaptureStdout();
    const bool ok = CountMatrices(in, c.min_k, c.max_k, count, dimension);
    const std::string out = testing::internal::GetCapturedStdout();
    std::fclose(in);
    EXPECT_EQ(ok, c.accepted);
    EXPECT_EQ(count, c.count);
    if (ok) {
      EXPECT_EQ(dimension, c.dimension);
    }
    EXPECT_EQ(out, ok ? "" : kFormat);
  }
}

TEST(Intervals, CountsAndMembership) {
  EXPECT_EQ(IntervalCount(2500, 1000), 3);
  EXPECT_EQ(IntervalCount(2000, 1000), 2);
  EXPECT_EQ(IntervalCount(2500, 2500), 1);
  EXPECT_EQ(IntervalCount(1, 1000), 1);
  EXPECT_EQ(IntervalCount(0, 1000), 0);
  EXPECT_EQ(IntervalCount(7, 1), 7);
  // Interval 3 of size 1000 holds records 2001 .. 3000.
  const std::vector<std::pair<int, bool>> members = {
      {2000, false}, {2001, true}, {2500, true}, {3000, true}, {3001, false}};
  for (const auto& [m, in] : members) EXPECT_EQ(InInterval(m, 1000, 3), in) << m;
  EXPECT_TRUE(InInterval(1, 1000, 1));
  EXPECT_FALSE(InInterval(0, 1000, 1));
  // No overflow for the largest settings.
  EXPECT_TRUE(InInterval(2147483647LL, 2147483647LL, 1));
}

// The run loop numbers every record of the file, inside the interval or
// not, and reports each refused one.  The interval chosen here holds no
// record, so no code reaches the search.
TEST(RunInputLoop, NumbersEveryRecordAndReportsRefusedOnes) {
  const std::string dir = foundation::EnterTempDir();
  foundation::WriteFile("in", "? 2 4\n1010\n0101\n? 3 6\n111000\n000111\n101010\n"
                              "text? \n? 2 4\n1001\n0110\n? 2 4\n10");
  GeneratorState& s = GlobalState();
  s.matrix_number = 0;
  s.interval_size = 10;
  s.interval_number = 2;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(RunInputLoop(s, "in"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.matrix_number, 5);
  EXPECT_EQ(out.find("RRRreadmat"), std::string::npos);
  for (const char* record : {"Record 2 ", "Record 3 ", "Record 5 "})
    EXPECT_NE(out.find(record), std::string::npos) << record << " in " << out;
  EXPECT_EQ(out.find("Record 1 "), std::string::npos);
  EXPECT_EQ(out.find("Record 4 "), std::string::npos);
  EXPECT_EQ(Rows(s.current_matrix, 2, 4), (std::vector<std::string>{"1001", "0110"}));

  testing::internal::CaptureStdout();
  EXPECT_FALSE(RunInputLoop(s, "missing"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot be opened"), std::string::npos);
}

}  // namespace
