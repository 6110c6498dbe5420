// sdcodes merge and export end to end: the order depends on the classes
// only (byte-identical files from shuffled, permuted, split or MPI inputs),
// the merged list is the input of a next run, failures stop the merge, the
// filters, and every export format read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
// GCC 12 reports a false -Wmaybe-uninitialized inside libstdc++'s regex
// automaton when the sanitizers are on; the warning is about the library's
// own moved-from std::function, not about this test.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include <unistd.h>

#include "run/exit_status.h"
#include "tests/sdcodes/program.h"

using namespace sdcodes;

namespace {

using namespace sdtest;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

class MergeD6List : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = TempDir("merge");
    ClassifyD6(dir_, 12);  // the 55 codes of length 24
    records_ = SplitRecords(ReadText(dir_ + "/1M.txt"));
  }
  static void TearDownTestSuite() { RemoveDir(dir_); }
  static std::string dir_;
  static std::vector<RecordText> records_;
};
std::string MergeD6List::dir_;
std::vector<RecordText> MergeD6List::records_;

// A random equivalent of a record: coordinates permuted, rows reversed.
RecordText Scrambled(const RecordText& r, std::mt19937_64& rng) {
  RecordText s = r;
  std::vector<std::size_t> perm(r.rows[0].size());
  for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = i;
  std::shuffle(perm.begin(), perm.end(), rng);
  for (std::string& row : s.rows) {
    std::string moved(row.size(), '0');
    for (std::size_t j = 0; j < row.size(); ++j) moved[perm[j]] = row[j];
    row = moved;
  }
  std::reverse(s.rows.begin(), s.rows.end());
  return s;
}

TEST_F(MergeD6List, FilesDependOnTheClassesOnly) {
  const Outcome o = RunSdcodes(dir_, "merge 1M.txt -o all");
  ASSERT_EQ(o.status, kExitSuccess) << o.err;
  const std::string m = ReadText(dir_ + "/allM.txt");
  const std::string s = ReadText(dir_ + "/allS.txt");
  const std::string mas = ReadText(dir_ + "/allMas.txt");
  // The Mas file of a complete list is the program's own, byte for byte.
  EXPECT_EQ(mas, ReadText(dir_ + "/1Mas.txt"));
  const std::vector<RecordText> merged = SplitRecords(m);
  ASSERT_EQ(merged.size(), 55u);
  std::string prev_order;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    EXPECT_EQ(HeaderField(merged[i].header, 4), std::to_string(i + 1));
    for (std::size_t r = 0; r < 12; ++r)  // standard form [I | A]
      for (std::size_t c = 0; c < 12; ++c) EXPECT_EQ(merged[i].rows[r][c], r == c ? '1' : '0');
    const std::string order = HeaderField(merged[i].header, 5);
    if (i > 0) {  // decreasing |Aut|
      EXPECT_TRUE(order.size() < prev_order.size() ||
                  (order.size() == prev_order.size() && order <= prev_order));
    }
    prev_order = order;
  }
  EXPECT_EQ(RunSdcodes(dir_, "check allM.txt").status, kExitSuccess);
  // S records follow the M records.
  EXPECT_TRUE(Has(s, "? " + merged[0].weights + HeaderField(merged[0].header, 5) + "\n"));

  // Shuffled records, each replaced by a random equivalent, over two files,
  // plus the merged list again: the same bytes, 55 duplicates left out.
  std::mt19937_64 rng(11);
  std::vector<RecordText> scrambled;
  for (const RecordText& r : records_) scrambled.push_back(Scrambled(r, rng));
  std::shuffle(scrambled.begin(), scrambled.end(), rng);
  WriteText(dir_ + "/p1.txt", JoinRecords({scrambled.begin(), scrambled.begin() + 30}));
  WriteText(dir_ + "/p2.txt", JoinRecords({scrambled.begin() + 30, scrambled.end()}));
  const Outcome again = RunSdcodes(dir_, "merge -j 3 p2.txt allM.txt p1.txt -o again");
  ASSERT_EQ(again.status, kExitSuccess) << again.err;
  EXPECT_TRUE(Has(again.out, "55 codes of length 24"));
  EXPECT_TRUE(Has(again.out, "55 equivalent duplicates"));
  EXPECT_TRUE(Has(again.err, " is equivalent to "));
  EXPECT_EQ(ReadText(dir_ + "/againM.txt"), m);
  EXPECT_EQ(ReadText(dir_ + "/againS.txt"), s);
  EXPECT_EQ(ReadText(dir_ + "/againMas.txt"), mas);
}

// The merged list is a valid input: the next run finds all 103 codes of
// length 26 and the mass formula closes.
TEST_F(MergeD6List, MergedListIsTheInputOfTheNextRun) {
  ASSERT_EQ(RunSdcodes(dir_, "merge 1M.txt -o L24").status, kExitSuccess);
  const std::string next = TempDir("next");
  std::system(("cp '" + dir_ + "/L24M.txt' '" + next + "/L24'").c_str());
  std::system(("cd '" + next + "' && printf '2\\nL24\\n3\\n13\\n1\\n\\n\\n' | '" SDCODES_D6_EXE
               "' >/dev/null 2>&1")
                  .c_str());
  const Outcome o = RunSdcodes(next, "check 1M.txt");
  EXPECT_EQ(o.status, kExitSuccess) << o.out;
  EXPECT_TRUE(Has(o.out, "103 codes of length 26"));
  RemoveDir(next);
}

TEST_F(MergeD6List, FailingRecordStopsTheMergeAndFiltersSelect) {
  std::vector<RecordText> r = records_;
  std::string& row = r[4].rows[2];
  row[15] = row[15] == '0' ? '1' : '0';
  WriteText(dir_ + "/bad.txt", JoinRecords(r));
  const Outcome bad = RunSdcodes(dir_, "merge bad.txt -o badout");
  EXPECT_EQ(bad.status, kExitCheckInvalid);
  EXPECT_TRUE(Has(bad.err, "bad.txt:57 serial 5: ")) << bad.err;
  EXPECT_FALSE(Exists(dir_ + "/badoutM.txt"));

  // Length 24: 9 doubly-even codes; the Golay code alone has d = 8; the
  // codes without words of weight 2 are a complete list for N>=4(24).
  const struct {
    const char* options;
    std::size_t codes;
    int check_status;
  } filters[] = {{"--type 2", 9, kExitCheckPartial},
                 {"--min-distance 8", 1, kExitCheckPartial},
                 {"--min-distance 4", 30, kExitSuccess}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.options);
    const Outcome o = RunSdcodes(dir_, std::string("merge 1M.txt -o f ") + f.options);
    ASSERT_EQ(o.status, kExitSuccess) << o.err;
    const std::vector<RecordText> kept = SplitRecords(ReadText(dir_ + "/fM.txt"));
    EXPECT_EQ(kept.size(), f.codes);
    const Outcome check = RunSdcodes(dir_, "check fM.txt");
    EXPECT_EQ(check.status, f.check_status) << check.out;
  }
  EXPECT_EQ(RunSdcodes(dir_, "merge 1M.txt -o f --type 3").status, kExitUsage);
  EXPECT_EQ(RunSdcodes(dir_, "merge 1M.txt -o no-such-folder/f").status, kExitOutputCreate);
  EXPECT_EQ(RunSdcodes(dir_, "export --format json 1M.txt -o no-such-folder/f").status,
            kExitOutputCreate);
  EXPECT_EQ(RunSdcodes(dir_, "merge 1M.txt").status, kExitUsage);  // -o is required
}

// ---- export

// The codes of an export as the bracket matrices it holds, with the serial
// and |Aut| next to each.
struct Exported {
  std::string serial, aut;
  std::vector<std::string> rows;
};

std::vector<Exported> ParseBracketExport(const std::string& text, const std::regex& entry) {
  std::vector<Exported> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator();
       ++it) {
    Exported e;
    e.serial = (*it)[1];
    e.aut = (*it)[2];
    const std::string matrix = (*it)[3];
    std::string row;
    for (char c : matrix) {
      if (c == '0' || c == '1') row += c;
      if (c == ']' && !row.empty()) {
        e.rows.push_back(row);
        row.clear();
      }
    }
    out.push_back(e);
  }
  return out;
}

TEST_F(MergeD6List, EveryExportFormatReadsBack) {
  ASSERT_EQ(RunSdcodes(dir_, "merge 1M.txt -o ref").status, kExitSuccess);
  const std::vector<RecordText> ref = SplitRecords(ReadText(dir_ + "/refM.txt"));
  const std::map<std::string, std::regex> formats{
      {"gap", std::regex(R"re(rec\(serial := (\d+), aut := (\d+),[^\n]*\n  code := GeneratorMatCode\(Z\(2\)\^0 \* (\[[01,\[\]]*\]), GF\(2\)\)\)\);)re")},
      {"magma", std::regex(R"re(rec< SdcodesCode \| serial := (\d+), aut := (\d+),[^\n]*\n  code := LinearCode< GF\(2\), 24 \| (\[[01,\[\]]*\]) > >\);)re")},
      {"sage", std::regex(R"re(dict\(serial=(\d+), aut=(\d+),[^\n]*\n  code=LinearCode\(matrix\(GF\(2\), (\[[01,\[\]]*\])\)\)\)\))re")},
      {"json", std::regex(R"re(\{"serial":(\d+),"n":24,"k":12,"aut":"(\d+)",.*"rows":(\[[01,\[\]]*\])\})re")},
  };
  for (const auto& [name, entry] : formats) {
    SCOPED_TRACE(name);
    const Outcome o = RunSdcodes(dir_, "export --format " + name + " 1M.txt -o out." + name);
    ASSERT_EQ(o.status, kExitSuccess) << o.err;
    std::string text = ReadText(dir_ + "/out." + name);
    if (name == "json") {  // rows are strings there: make them brackets
      std::string bracketed;
      bool in_rows = false;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 7, "\"rows\":") == 0) in_rows = true;
        if (text[i] == '\n') in_rows = false;
        if (in_rows && text[i] == '"' && i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == '1'))
          bracketed += '[';
        else if (in_rows && text[i] == '"' && i > 0 && (text[i - 1] == '0' || text[i - 1] == '1'))
          bracketed += ']';
        else
          bracketed += text[i];
      }
      text = bracketed;
    }
    const std::vector<Exported> codes = ParseBracketExport(text, entry);
    ASSERT_EQ(codes.size(), ref.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
      EXPECT_EQ(codes[i].serial, std::to_string(i + 1));
      EXPECT_EQ(codes[i].aut, HeaderField(ref[i].header, 5));
      EXPECT_EQ(codes[i].rows, ref[i].rows);
    }
  }
  // Sage input and JSON lines are read by Python's own parsers.
  if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
    const std::string py =
        "import ast, json, sys\n"
        "ast.parse(open('out.sage').read())\n"
        "rows = [json.loads(l) for l in open('out.json')]\n"
        "assert len(rows) == 55 and all(len(r['rows']) == 12 for r in rows)\n"
        "assert sum(r['weights']['A2'] for r in rows) > 0\n";
    WriteText(dir_ + "/read.py", py);
    EXPECT_EQ(std::system(("cd '" + dir_ + "' && python3 read.py").c_str()), 0);
  }
  // Filters apply; standard output by default.
  const Outcome golay = RunSdcodes(dir_, "export --format json --min-distance 8 1M.txt");
  EXPECT_EQ(golay.status, kExitSuccess);
  EXPECT_EQ(std::count(golay.out.begin(), golay.out.end(), '\n'), 1);
  EXPECT_TRUE(Has(golay.out, "\"aut\":\"244823040\""));  // |M24|
  EXPECT_EQ(RunSdcodes(dir_, "export --format pdf 1M.txt").status, kExitUsage);
}

// GAP with GUAVA reads the GAP export as it is: 55 self-dual codes whose
// minimum distances, weight counts and types are the exported ones.
TEST_F(MergeD6List, GapWithGuavaLoadsTheExport) {
  if (std::system("command -v gap >/dev/null 2>&1") != 0 ||
      std::system("ls /usr/share/gap/pkg/guava* >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "gap with the guava package is not installed (gap-core, gap-guava)";
  ASSERT_EQ(RunSdcodes(dir_, "export --format gap 1M.txt -o list.g").status, kExitSuccess);
  const std::string script =
      "LoadPackage(\"guava\");;\n"
      "Read(\"list.g\");\n"
      "ok := Length(SdcodesList) = 55 and ForAll(SdcodesList, r ->\n"
      "  IsSelfDualCode(r.code) and WordLength(r.code) = 24 and\n"
      "  MinimumDistance(r.code) = r.d and\n"
      "  List([2, 4, 6, 8], w -> WeightDistribution(r.code)[w + 1]) = r.weights and\n"
      "  (r.type = 2) = ForAll([1 .. 25], i -> (i - 1) mod 4 = 0 or WeightDistribution(r.code)[i] = 0));\n"
      "Print(\"gap-check \", ok, \"\\n\");\n"
      "QUIT;\n";
  WriteText(dir_ + "/check.g", script);
  const std::string out = dir_ + "/gap.out";
  std::system(("cd '" + dir_ + "' && gap -q -b check.g >'" + out + "' 2>&1 </dev/null").c_str());
  EXPECT_TRUE(Has(ReadText(out), "gap-check true")) << ReadText(out);
}

}  // namespace

namespace {

using namespace sdtest;

// Two MPI runs of one job (the 16 codes of length 20 to length 24) with 2
// and 5 ranks: merging each run's per-rank files gives the same bytes, and
// the same as merging the console program's list.
TEST(MergeMpiRuns, RankCountsDoNotChangeTheMergedFiles) {
#ifndef SDCODES_MPI_D6_EXE
  GTEST_SKIP() << "the distance-6 MPI program or a launcher is not built";
#else
  const std::string base = TempDir("mpi");
  ClassifyD6(base, 10);
  std::map<int, std::string> merged;
  for (int ranks : {2, 5}) {
    const std::string dir = base + "/np" + std::to_string(ranks);
    std::system(("mkdir -p '" + dir + "' && cp '" + base + "/1M.txt' '" + dir + "/L20'").c_str());
    WriteText(dir + "/menuMPI6", dir + "/\nL20\n12\n1000\n1\n1\n");
    const std::string cmd = "cd '" + dir + "' && " + MpiLauncher() + " -np " + std::to_string(ranks) +
                            " '" SDCODES_MPI_D6_EXE "' </dev/null >mpirun.out 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadText(dir + "/mpirun.out");
    std::string files;
    for (int r = 0; r < ranks; ++r) files += " cpu" + std::to_string(r) + "_i1M.txt";
    const Outcome o = RunSdcodes(dir, "merge" + files + " -o all");
    ASSERT_EQ(o.status, kExitSuccess) << o.err;
    EXPECT_TRUE(Has(o.out, "55 codes of length 24"));
    merged[ranks] = ReadText(dir + "/allM.txt") + ReadText(dir + "/allS.txt") +
                    ReadText(dir + "/allMas.txt");
  }
  const std::string console = base + "/console";
  std::system(("mkdir -p '" + console + "'").c_str());
  ClassifyD6(console, 12);
  ASSERT_EQ(RunSdcodes(console, "merge 1M.txt -o all").status, kExitSuccess);
  EXPECT_EQ(merged[2], merged[5]);
  EXPECT_EQ(merged[2], ReadText(console + "/allM.txt") + ReadText(console + "/allS.txt") +
                           ReadText(console + "/allMas.txt"));
  if (!::testing::Test::HasFailure()) RemoveDir(base);
#endif
}

}  // namespace
