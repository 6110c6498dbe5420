// Start-up tables, the allocation-failure path, the code records and the
// files of an empty run, byte for byte.  Built in both variants.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/run_loop.h"
#include "app/startup.h"
#include "large/large.h"
#include "run/input_file.h"
#include "run/output_files.h"
#include "tests/foundation/util.h"

using namespace sdcodes;

using foundation::Digits;
using foundation::ReadFile;

namespace {

// The tests share one global state. InitSettings restores the default settings, such as interval 1
// and printing on, which the expected file names and records rely on.
struct RunFixture : testing::Test {
  GeneratorState& s = GlobalState();
  std::string dir;
  void SetUp() override {
    dir = foundation::EnterTempDir();
    InitSettings(s);
  }
  // Also runs when an ASSERT ends a test early, so the next test does not inherit this one's run.
  void TearDown() override { ReleaseRun(s); }
};

TEST_F(RunFixture, PrepareRunBuildsTheTables) {
  // Leftovers of an earlier run are planted first; without them the checks for zero below could
  // pass on memory that nobody cleared.
  s.run.target_dimension = 21;
  s.run.matrix_number = 99;
  s.analysis.class_count_table[43][129] = 5;
  s.analysis.class_index_table[0][0] = 5;
  ASSERT_TRUE(PrepareRun(s));
  EXPECT_EQ(s.analysis.class_count_table[43][129], 0);
  EXPECT_EQ(s.analysis.class_index_table[0][0], 0);
  EXPECT_EQ(s.run.matrix_number, 0);
  EXPECT_EQ(s.search.current_class, 2);
  EXPECT_EQ(s.analysis.min_vector_weight, 2);
  EXPECT_EQ(s.analysis.min_weight_last, -1);
  // The length is twice the target dimension, so the factorial is 42!.
  EXPECT_EQ(Digits(s.mass.n_factorial), "1405006117752879898543142606244511569936384000000000");
  for (const Large* a : {&s.run.code_number, &s.mass.lnum2, &s.mass.lnum4, &s.mass.lnum6, &s.mass.lnum8, &s.mass.lnumall}) {
    EXPECT_EQ(Digits(*a), "0");
    EXPECT_EQ(a->initialized, 1);
  }
  // Unlike the sums above, which must be the number 0 before anything is added, the group order
  // starts without a value.
  EXPECT_EQ(s.canon.aut_order.length, 0);
  EXPECT_EQ(s.canon.aut_order.initialized, 0);
  ASSERT_NE(s.canon.column_partition_stack, nullptr);
  ASSERT_NE(s.canon.row_partition_stack, nullptr);
  // The whole of both blocks is usable (the sanitizer build checks bounds).
  s.canon.column_partition_stack[50].cell_count = 1;
  s.canon.row_partition_stack[50].cell_count = 1;

  // A second run in the same process starts again from clean sums.
  StrToNum(s.canon.aut_order, "48");
  IncrementLarge(s.run.code_number);
  // Dimension 4 means length 8, so 8! = 40320 must replace the 42! of the first run.
  s.run.target_dimension = 4;
  ASSERT_TRUE(PrepareRun(s));
  EXPECT_EQ(Digits(s.run.code_number), "0");
  EXPECT_EQ(s.canon.aut_order.length, 0);
  EXPECT_EQ(Digits(s.mass.n_factorial), "40320");
}

TEST_F(RunFixture, QuadrupleMarksAreClearedInTheDistance4Build) {
  if (!kDistance4) GTEST_SKIP() << "distance-4 table";
  auto at = [&](int a, int b, int c, int d) -> std::int32_t& {
    // The table is one flat array indexed in base 44: (1, 2, 3, 43) is element ((1 * 44 + 2) * 44
    // + 3) * 44 + 43 = 89231. The lambda returns a reference, so it serves for planting and for
    // checking.
    return s.search.quad_marks[((a * 44 + b) * 44 + c) * 44 + d];
  };
  at(0, 0, 0, 0) = 1;
  at(42, 42, 42, 42) = 1;
  at(7, 1, 30, 2) = 1;
  at(1, 2, 3, 43) = 77;  // the 44th position is not part of the table
  ASSERT_TRUE(PrepareRun(s));
  EXPECT_EQ(at(0, 0, 0, 0), 0);
  EXPECT_EQ(at(42, 42, 42, 42), 0);
  EXPECT_EQ(at(7, 1, 30, 2), 0);
  // The value must survive: clearing covers positions 0 to 42 in each coordinate and steps over
  // the last one.
  EXPECT_EQ(at(1, 2, 3, 43), 77);
  // PrepareRun leaves this element alone, so the test has to restore it in the shared state
  // itself.
  at(1, 2, 3, 43) = 0;
}

// Lets small requests through and refuses big ones, so that PrepareRun fails after an earlier
// allocation has succeeded. RefuseAll stops it at the first request.
void* RefuseLarge(std::size_t bytes) { return bytes > 100000 ? nullptr : std::malloc(bytes); }
void* RefuseAll(std::size_t) { return nullptr; }

TEST_F(RunFixture, AllocationFailureIsReported) {
  struct Case {
    void* (*allocator)(std::size_t);
    const char* message;
  };
  for (const Case& c : {Case{RefuseAll, "ERROR MEM1\n"}, Case{RefuseLarge, "ERROR MEM3\n"}}) {
    // Each case starts without blocks from a run before it, so PrepareRun has to call the replaced
    // allocator.
    ReleaseRun(s);
    g_partition_stack_allocator = c.allocator;
    testing::internal::CaptureStdout();
    const bool ok = PrepareRun(s);
    const std::string out = testing::internal::GetCapturedStdout();
    // The allocator pointer is global; it is put back before any check, so that later runs get
    // memory again.
    g_partition_stack_allocator = std::malloc;
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, c.message);
  }
  // The MPI form goes to the log and does not wait.
  ReleaseRun(s);
  // An open log file selects the MPI form. Its message has a space before the line break, which
  // the console form lacks.
  s.run.log_file = std::tmpfile();
  g_partition_stack_allocator = RefuseAll;
  EXPECT_FALSE(PrepareRun(s));
  g_partition_stack_allocator = std::malloc;
  std::rewind(s.run.log_file);
  char buf[32] = {};
  // One byte less than the buffer is read, so the zero-filled array stays terminated for the
  // string comparison.
  EXPECT_GT(std::fread(buf, 1, sizeof buf - 1, s.run.log_file), 0u);
  EXPECT_STREQ(buf, "ERROR MEM1 \n");
  std::fclose(s.run.log_file);
  // The fixture's release and later tests must not find a pointer to a closed file.
  s.run.log_file = nullptr;
}

// The files of a run with no output code.
struct EmptyRun {
  std::string m, s, r, mas, rr, console;
};

// Takes the steps of a real run in their order: the dimension before PrepareRun, which derives its
// numbers from it, then the files, the input loop and the report. The files are read back last,
// because the report writes their final lines.
EmptyRun RunWithoutCodes(GeneratorState& s, int target_dimension, const std::string& input) {
  SetTargetDimension(s, target_dimension);
  s.run.interval_size = 1;
  // With size 1, interval 5 is the fifth record alone, and the inputs used here have two records
  // or none. The number also gives the names their prefix 5.
  s.run.interval_number = 5;  // past every record of the input
  foundation::WriteFile("in", input);
  EmptyRun out;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PrepareRun(s));
  // An empty directory and the number -1 select the console names; a process number from 0 up
  // gives the MPI names tested below.
  EXPECT_EQ(OpenRunFiles(s, "", -1), kExitSuccess);
  EXPECT_TRUE(RunInputLoop(s, "in"));
  WriteRunReport(s);
  out.console = testing::internal::GetCapturedStdout();
  const char* suffix = kDistance4 ? "_d4.txt" : ".txt";
  out.m = ReadFile(std::string("5M") + suffix);
  out.s = ReadFile(std::string("5S") + suffix);
  out.r = ReadFile(std::string("5R") + suffix);
  out.mas = ReadFile(std::string("5Mas") + suffix);
  out.rr = ReadFile("rr.2");
  return out;
}

TEST_F(RunFixture, EmptyRunOfLength16) {
  const EmptyRun run = RunWithoutCodes(s, 8, "? 2 4\n1010\n0101\n? 2 4\n1001\n0110\n");
  EXPECT_EQ(run.console,
            "0\n0\nsum2: 0\nsum4: 0\nsum6: 0\nsum8: 0\naut sum:0\n\n"
            "mass product right 2 = 590733000\n"
            "mass product right 4 = 8959450500\n"
            "mass product right 6 = 39421582200\n"
            "mass product right 8 = 63356114250\n"
            "mass without binomial:635037975\n");
  EXPECT_EQ(run.mas,
            "\n\n0\n0\n0\n0\n0\n "
            "\n mass product right 2 = 590733000"
            "\n mass product right 4 = 8959450500"
            "\n mass product right 6 = 39421582200"
            "\n mass product right 8 = 63356114250"
            "\n mass without binomial: 635037975");
  EXPECT_EQ(run.r, "0\n0 \n0 \n0 \n0 \nEND \n");
  EXPECT_EQ(run.s, "END \n");
  EXPECT_EQ(run.rr, "\n");
  // The distance-4 console program traces every record in its M file.
  EXPECT_EQ(run.m, kDistance4 ? " 1 RRRreadmat \n   2 RRRreadmat \n  END \n" : "END \n");
}

// At length 8 the console report writes NONE for weight 8, both for the sum and for the right-hand
// side. The MPI report of the same length prints the numbers, 0 and 15.
TEST_F(RunFixture, EmptyRunOfLength8PrintsNone) {
  const EmptyRun run = RunWithoutCodes(s, 4, "no records\n");
  EXPECT_EQ(run.console,
            "0\n0\nsum2: 0\nsum4: 0\nsum6: 0\nsum8: NONE \naut sum:0\n\n"
            "mass product right 2 = 420\n"
            "mass product right 4 = 1050\n"
            "mass product right 6 = 420\n"
            "mass product right 8 = NONE \n"
            "mass without binomial:135\n");
  EXPECT_EQ(run.mas,
            "\n\n0\n0\n0\nNONE \n\n0\n "
            "\n mass product right 2 = 420"
            "\n mass product right 4 = 1050"
            "\n mass product right 6 = 420"
            "\n mass product right 8 = NONE \n"
            "\n mass without binomial: 135");
  EXPECT_EQ(run.r, "0\n0 \n0 \n0 \n0 \nEND \n");
  EXPECT_EQ(run.m, "END \n");
  EXPECT_EQ(run.rr, "\n");
}

// Two code records of dimension 3, length 6 (1-based rows and columns, as
// the search leaves them), with and without the matrices.
TEST_F(RunFixture, CodeRecordsAndTheirRowOrder) {
  // The code has dimension 3 and length 6; the matrix is filled in by hand, since no search runs
  // here.
  s.run.target_dimension = 3;
  ASSERT_TRUE(PrepareRun(s));
  ASSERT_EQ(OpenRunFiles(s, "", -1), kExitSuccess);
  const char* rows[3] = {"100111", "010101", "001110"};
  s.run.current_matrix.k = 3;
  s.run.current_matrix.n = 6;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c) s.run.current_matrix.entries[r + 1][c + 1] = rows[r][c] - '0';
  std::memset(s.analysis.weight_counts, 0, sizeof s.analysis.weight_counts);
  s.analysis.weight_counts[2] = 0;
  s.analysis.weight_counts[4] = 7;
  s.analysis.weight_counts[6] = 0;
  s.analysis.weight_counts[8] = 0;
  StrToNum(s.canon.aut_order, "48");
  IncrementLarge(s.run.code_number);
  WriteCodeRecord(s);
  // Without printing, the second code gets no record in the M file, but it still gets its line in
  // the S file and counts in the R file.
  s.run.print_matrices = false;
  IncrementLarge(s.run.code_number);
  WriteCodeRecord(s);
  testing::internal::CaptureStdout();
  WriteRunReport(s);
  testing::internal::GetCapturedStdout();
  const char* suffix = kDistance4 ? "_d4.txt" : ".txt";
  // The distance-4 build writes the rows from the last to the first.
  const std::string order =
      kDistance4 ? "001110\n010101\n100111\n" : "100111\n010101\n001110\n";
  // The header holds the dimension, the length, a 2, the number of the code and the group order;
  // the line after the matrix holds the counts for weights 2, 4, 6 and 8.
  EXPECT_EQ(ReadFile(std::string("1M") + suffix), "? 3 6 2 1 48\n" + order + "0 7 0 0 \nEND \n");
  EXPECT_EQ(ReadFile(std::string("1S") + suffix), "? 0 7 0 0 48\n? 0 7 0 0 48\nEND \n");
  EXPECT_EQ(ReadFile(std::string("1R") + suffix).substr(0, 2), "2\n");
}

// The records are formatted by hand; every number must read as printf's
// "%d" writes it: weight counts of every size and sign, a full-size matrix,
// and group orders longer than the formatter's buffer.
TEST_F(RunFixture, CodeRecordNumbersAsPrintfWritesThem) {
  s.run.target_dimension = 21;
  ASSERT_TRUE(PrepareRun(s));
  ASSERT_EQ(OpenRunFiles(s, "", -1), kExitSuccess);
  struct Case {
    std::int32_t counts[4];
    int order_digits;
  };
  // The counts include the largest and the smallest 32-bit value. The smallest is written as a
  // difference because 2147483648 does not fit an int, so its negation would not be an int
  // constant.
  const Case cases[] = {
      {{0, 9, 10, 99}, 1},
      {{100, 123456, 2147483647, -1}, 63},
      {{-2147483647 - 1, -10, 5, 1000000000}, 64},
      {{42, 0, 0, 7}, 200},
  };
  const int k = 21, n = 42;
  s.run.current_matrix.k = k;
  s.run.current_matrix.n = n;
  std::string m, sm;
  for (const Case& c : cases) {
    // The matrix need not be a self-dual code, as the writer copies the entries. The pattern
    // changes with the case: with one order digit, entry (1, 2) is 1 because 7 + 2 = 9 is
    // divisible by 3; with 63 digits, whole rows are equal, all ones in rows 3, 6, 9 and so on.
    for (int r = 1; r <= k; ++r)
      for (int j = 1; j <= n; ++j) s.run.current_matrix.entries[r][j] = (r * 7 + j * c.order_digits) % 3 == 0;
    for (int w = 0; w < 4; ++w) s.analysis.weight_counts[2 * w + 2] = c.counts[w];
    std::string order;
    // Runs through the digits 1 6 2 7 3 8 4 9 5 again and again. There is no zero, so the order
    // has no leading zero and a lost or swapped digit shows.
    for (int i = 0; i < c.order_digits; ++i) order += static_cast<char>('1' + (i * 5) % 9);
    StrToNum(s.canon.aut_order, order.c_str());
    IncrementLarge(s.run.code_number);
    WriteCodeRecord(s);
    char text[64];
    std::string counts;
    for (std::int32_t count : c.counts) {
      std::snprintf(text, sizeof text, "%d ", count);
      counts += text;
    }
    m += "? 21 42 2 " + Digits(s.run.code_number) + " " + order + "\n";
    for (int i = 1; i <= k; ++i) {
      // Row 21 comes first in the distance-4 build and row 1 in the other.
      const int r = kDistance4 ? k + 1 - i : i;
      for (int j = 1; j <= n; ++j) m += static_cast<char>('0' + s.run.current_matrix.entries[r][j]);
      m += "\n";
    }
    m += counts + "\n";
    sm += "? " + counts + order + "\n";
  }
  testing::internal::CaptureStdout();
  WriteRunReport(s);
  testing::internal::GetCapturedStdout();
  const char* suffix = kDistance4 ? "_d4.txt" : ".txt";
  EXPECT_EQ(ReadFile(std::string("1M") + suffix), m + "END \n");
  EXPECT_EQ(ReadFile(std::string("1S") + suffix), sm + "END \n");
}

TEST_F(RunFixture, MpiNamesAndReport) {
  s.run.target_dimension = 4;
  s.run.interval_number = 3;
  ASSERT_TRUE(PrepareRun(s));
  ASSERT_EQ(mkdir("d", 0700), 0);
  ASSERT_EQ(OpenRunFiles(s, "d/", 2), kExitSuccess);
  s.run.log_file = std::fopen("d/cpu2_my_console.txt", "w");
  // The process's own count 4 and the total 9 passed to the report differ, so the R file shows
  // which one was written: 4 for process 2, 9 for process 0.
  s.run.inequivalent_codes = 4;
  WriteRunReportMpi(s, 2, 9);
  // The report closes the log and clears the pointer, which is why this test does not close the
  // file itself.
  EXPECT_EQ(s.run.log_file, nullptr);
  auto name = [&](const char* kind) {
    // The process number and the interval are both in the name, so that processes sharing a
    // directory keep their files apart: d/cpu2_i3M.txt.
    return std::string("d/cpu2_i3") + kind + (kDistance4 ? "_d4.txt" : ".txt");
  };
  EXPECT_EQ(ReadFile(name("Mas")),
            "\n\n0\n0\n0\n0\n0\n "
            "\n mass product right 2 = 420"
            "\n mass product right 4 = 1050"
            "\n mass product right 6 = 420"
            "\n mass product right 8 = 15"
            "\n mass without binom: 135");
  EXPECT_EQ(ReadFile(name("R")), "0\n0 \n0 \n4 \n0 \nEND \n");  // a worker's own count
  EXPECT_EQ(ReadFile(name("M")), "END \n");
  EXPECT_EQ(ReadFile(name("S")), "END \n");
  EXPECT_EQ(ReadFile("d/cpu2_my_console.txt"), "END \nit=find(6) \n");
  // The console run creates rr.2; the MPI run must not.
  EXPECT_FALSE(std::ifstream("rr.2").good());

  ASSERT_TRUE(PrepareRun(s));
  ASSERT_EQ(OpenRunFiles(s, "d/", 0), kExitSuccess);
  WriteRunReportMpi(s, 0, 9);
  EXPECT_EQ(ReadFile("d/cpu0_i3R" + std::string(kDistance4 ? "_d4.txt" : ".txt")),
            "0\n0 \n0 \n9 \n0 \nEND \n");  // the master's total

  // Counts beyond 32 bits (a length-40 run finds about 10^10 codes) are
  // written whole.
  ASSERT_TRUE(PrepareRun(s));
  ASSERT_EQ(OpenRunFiles(s, "d/", 0), kExitSuccess);
  // The values show any cut to 32 bits: 4294967296 is 2^32 and would become 0, and 10000000000
  // would become 1410065408.
  s.run.generated_codes = 123456789012345ull;
  s.run.canonical_forms = 4294967296ull;
  WriteRunReportMpi(s, 0, 10000000000ull);
  EXPECT_EQ(ReadFile("d/cpu0_i3R" + std::string(kDistance4 ? "_d4.txt" : ".txt")),
            "0\n123456789012345 \n4294967296 \n10000000000 \n0 \nEND \n");
}

TEST_F(RunFixture, ConsoleReportPrintsCountsBeyond32Bits) {
  s.run.target_dimension = 4;
  ASSERT_TRUE(PrepareRun(s));
  ASSERT_EQ(OpenRunFiles(s, "", -1), kExitSuccess);
  // This count is the first line on the console but the fourth in the R file. The first line there
  // is the code number, which stays 0 because no code was recorded.
  s.run.inequivalent_codes = 10000000001ull;
  testing::internal::CaptureStdout();
  WriteRunReport(s);
  const std::string out = testing::internal::GetCapturedStdout();
  // Twelve characters are the eleven digits and the line break, so a longer number would fail as
  // well.
  EXPECT_EQ(out.substr(0, 12), "10000000001\n") << out;
  EXPECT_EQ(ReadFile(std::string("1R") + (kDistance4 ? "_d4.txt" : ".txt")),
            "0\n0 \n0 \n10000000001 \n0 \nEND \n");
}

TEST_F(RunFixture, OutputFileThatCannotBeCreated) {
  ASSERT_TRUE(PrepareRun(s));
  // The S file is blocked and the M file is not, so opening fails with one file already open.
  ASSERT_EQ(mkdir(kDistance4 ? "1S_d4.txt" : "1S.txt", 0700), 0);  // a directory in the way
  testing::internal::CaptureStdout();
  EXPECT_EQ(OpenRunFiles(s, "", -1), kExitOutputCreate);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(kDistance4 ? "\"1S_d4.txt\" cannot be created" : "\"1S.txt\" cannot be created"),
            std::string::npos)
      << out;
  EXPECT_EQ(s.run.m_file, nullptr);  // what was opened is closed again
}

}  // namespace
