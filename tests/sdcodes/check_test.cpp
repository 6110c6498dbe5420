// sdcodes check end to end on the lists of the distance-6 console program:
// a complete list, and the same list with one record deleted, one
// duplicated under a coordinate permutation, one row changed, a wrong |Aut|
// and malformed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "run/exit_status.h"
#include "tests/sdcodes/program.h"

using namespace sdcodes;

namespace {

using namespace sdtest;

// The suite runs the classification once and all tests share its output, so they edit copies of
// records_ and never the static itself. 1M.txt must stay as written too, because several tests
// check it directly.
class CheckD6List : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = TempDir("check");
    ClassifyD6(dir_, 12);  // the 55 codes of length 24
    records_ = SplitRecords(ReadText(dir_ + "/1M.txt"));
  }
  static void TearDownTestSuite() { RemoveDir(dir_); }

  static Outcome Check(const std::vector<RecordText>& records) {
    WriteText(dir_ + "/list.txt", JoinRecords(records));
    return RunSdcodes(dir_, "check -j 2 list.txt");
  }

  static std::string dir_;
  static std::vector<RecordText> records_;
};
std::string CheckD6List::dir_;
std::vector<RecordText> CheckD6List::records_;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string LastLine(const std::string& text) {
  // Trailing newlines go first, since otherwise the last newline would end the text and the result
  // would be empty.
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  // Without a newline rfind gives npos, and npos + 1 wraps to 0, so a one-line text is returned
  // whole.
  return t.substr(t.rfind('\n') + 1);
}

TEST_F(CheckD6List, CompleteListAndTheTable) {
  ASSERT_EQ(records_.size(), 55u);
  const Outcome o = RunSdcodes(dir_, "check 1M.txt");
  EXPECT_EQ(o.status, kExitSuccess) << o.out;
  EXPECT_EQ(LastLine(o.out), "verdict: complete");
  EXPECT_TRUE(Has(o.out, "sdcodes check: 55 codes of length 24 in 1 file\n"));
  EXPECT_TRUE(Has(o.out, "equivalent pairs: 0\n"));
  EXPECT_TRUE(Has(o.out, "differing |Aut|: 0\n"));
  // The two lines are matched as one string, so the verdict on the mass has to follow the expected
  // sum directly.
  EXPECT_TRUE(Has(o.out, "N(24) = 175839325399521444375\nmass: equal\n"));
  // The Golay code is the only code of length 24 with minimum distance 8.
  EXPECT_TRUE(Has(o.out, "\n   8  II             1  "));
  EXPECT_TRUE(Has(o.out, "\n      all           55  175839325399521444375\n"));
  // The same list split over two files is one list.
  std::vector<RecordText> first(records_.begin(), records_.begin() + 20);
  // The parts hold 20 and 35 codes. Neither reaches the mass alone, so the complete verdict below
  // needs the sum taken over both files.
  std::vector<RecordText> rest(records_.begin() + 20, records_.end());
  WriteText(dir_ + "/a.txt", JoinRecords(first));
  WriteText(dir_ + "/b.txt", JoinRecords(rest));
  const Outcome split = RunSdcodes(dir_, "check a.txt b.txt");
  EXPECT_EQ(split.status, kExitSuccess) << split.out;
  EXPECT_TRUE(Has(split.out, "55 codes of length 24 in 2 files"));
}

TEST_F(CheckD6List, DeletedRecordIsPartial) {
  std::vector<RecordText> r = records_;
  // The other 54 records stay valid and inequivalent. The gap shows only in the mass, which is why
  // the verdict is partial and not invalid.
  r.erase(r.begin() + 30);
  const Outcome o = Check(r);
  EXPECT_EQ(o.status, kExitCheckPartial) << o.out;
  EXPECT_EQ(LastLine(o.out), "verdict: partial");
  EXPECT_TRUE(Has(o.out, "mass: missing "));
}

TEST_F(CheckD6List, DuplicateUnderAPermutationNamesThePair) {
  // The fixed seed repeats the same permutation on every run with one standard library.
  std::mt19937_64 rng(7);
  std::vector<RecordText> r = records_;
  const std::size_t pick = 41;
  RecordText copy = r[pick];
  std::vector<int> perm(24);
  for (int i = 0; i < 24; ++i) perm[static_cast<std::size_t>(i)] = i;
  std::shuffle(perm.begin(), perm.end(), rng);
  // All rows use the same permutation: column j moves to column perm[j]. A separate permutation
  // for each row would not give an equivalent code.
  for (std::string& row : copy.rows) {
    std::string moved(row.size(), '0');
    for (std::size_t j = 0; j < row.size(); ++j) moved[static_cast<std::size_t>(perm[j])] = row[j];
    row = moved;
  }
  // Only the serial changes. The copied |Aut| is still right, because a coordinate permutation
  // keeps the group order, so no differing |Aut| is expected below.
  copy.header = WithSerial(copy.header, "56");
  r.push_back(copy);
  const Outcome o = Check(r);
  EXPECT_EQ(o.status, kExitCheckInvalid) << o.out;
  EXPECT_EQ(LastLine(o.out), "verdict: invalid");
  const int line_of_pick = 1 + static_cast<int>(pick) * 14;  // 12 rows + header + weights
  EXPECT_TRUE(Has(o.out, "equivalent: list.txt:" + std::to_string(line_of_pick) + " serial " +
                             HeaderField(records_[pick].header, 4) + " and list.txt:" +
                             std::to_string(1 + 55 * 14) + " serial 56\n"))
      << o.out;
  EXPECT_TRUE(Has(o.out, "equivalent pairs: 1\n"));
  EXPECT_TRUE(Has(o.out, "differing |Aut|: 0\n"));
}

TEST_F(CheckD6List, ChangedRowAndWrongOrderNameTheRecord) {
  std::vector<RecordText> r = records_;
  std::string& row = r[6].rows[3];
  row[20] = row[20] == '0' ? '1' : '0';
  const Outcome flipped = Check(r);
  EXPECT_EQ(flipped.status, kExitCheckInvalid) << flipped.out;
  EXPECT_TRUE(Has(flipped.out, "invalid: list.txt:85 serial 7: "));
  EXPECT_TRUE(Has(flipped.out, "records that are not self-dual codes: 1\n"));

  // Starts again from the intact list, so that the next report concerns the changed header alone.
  r = records_;
  std::string header = r[9].header;
  // Puts the digit 2 before the last header field, |Aut|: 8 would become 28. The number stays well
  // formed, so the record is read and fails only in the comparison with the computed order.
  r[9].header = header.substr(0, header.rfind(' ')) + " 2" + header.substr(header.rfind(' ') + 1);
  const Outcome wrong = Check(r);
  EXPECT_EQ(wrong.status, kExitCheckInvalid) << wrong.out;
  EXPECT_TRUE(Has(wrong.out, "differs: list.txt:127 serial 10: |Aut| is " +
                                 HeaderField(header, 5) + ", the record says 2" +
                                 HeaderField(header, 5) + "\n"))
      << wrong.out;
  EXPECT_TRUE(Has(wrong.out, "differing |Aut|: 1\n"));

  r = records_;
  r[2].weights = "0 0 0 0 ";
  const Outcome counts = Check(r);
  EXPECT_EQ(counts.status, kExitCheckInvalid);
  EXPECT_TRUE(Has(counts.out, "differs: list.txt:29 serial 3: A2 is "));
}

TEST_F(CheckD6List, MalformedTextAndUnreadableFiles) {
  std::string text = JoinRecords(records_);
  text.insert(text.find("\n?") + 1, "garbage\n");
  WriteText(dir_ + "/bad.txt", text);
  const Outcome bad = RunSdcodes(dir_, "check bad.txt");
  EXPECT_EQ(bad.status, kExitCheckInvalid);
  EXPECT_TRUE(Has(bad.out, "invalid: bad.txt:15: unexpected text outside a record"));
  EXPECT_EQ(LastLine(bad.out), "verdict: invalid");
  // One unreadable file decides the status, although 1M.txt is complete by itself.
  const Outcome missing = RunSdcodes(dir_, "check 1M.txt no-such-file");
  EXPECT_EQ(missing.status, kExitInputUnreadable);
  EXPECT_TRUE(Has(missing.err, "no-such-file"));
  // A directory counts as unreadable input, not as an empty list.
  EXPECT_EQ(RunSdcodes(dir_, "check .").status, kExitInputUnreadable);
  // An MPI master's M file holds no code: nothing to judge.
  WriteText(dir_ + "/master.txt", "END \n");
  const Outcome empty = RunSdcodes(dir_, "check master.txt");
  EXPECT_EQ(empty.status, kExitCheckPartial);
  EXPECT_TRUE(Has(empty.out, "mass: no codes to compare\n")) << empty.out;
}

}  // namespace

namespace {

using namespace sdtest;

// The distance-4 program's list (trace lines between the records): the
// codes of minimum distance 4 of length 24 from all 16 codes of length 20;
// complete for the weight-4 sum M4(24), partial without one record.
TEST(CheckD4List, WeightFourSumAgainstM4) {
  const std::string dir = TempDir("check_d4");
  ClassifyD6(dir, 10);
  // Renames the length 20 list to the name given in the piped answers. The program must run inside
  // the directory, where its 1M_d4.txt is read afterwards.
  std::system(("cd '" + dir + "' && mv 1M.txt L20 && printf '2\\nL20\\n1\\n\\n\\n' | '" SDCODES_D4_EXE
               "' >/dev/null 2>&1")
                  .c_str());
  const std::string text = ReadText(dir + "/1M_d4.txt");
  // Makes sure that the trace lines are really there, so the check below has to read past them.
  ASSERT_NE(text.find(" RRRreadmat "), std::string::npos);
  const Outcome o = RunSdcodes(dir, "check 1M_d4.txt");
  EXPECT_EQ(o.status, kExitSuccess) << o.out;
  EXPECT_NE(o.out.find("M4(24) = 762813381235669463700\nmass: equal\n"), std::string::npos) << o.out;
  std::vector<RecordText> records = SplitRecords(text);
  ASSERT_EQ(records.size(), 28u);  // 30 without weight-2 words, two of them d >= 6
  records.pop_back();
  WriteText(dir + "/less.txt", JoinRecords(records));
  const Outcome less = RunSdcodes(dir, "check less.txt");
  EXPECT_EQ(less.status, kExitCheckPartial) << less.out;
  // A failed ASSERT returns before this call and leaves the directory on disk.
  RemoveDir(dir);
}

}  // namespace
