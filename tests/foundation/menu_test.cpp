// Whole-menu transcripts of the real console programs, driven through a
// pipe and compared byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/foundation/util.h"
#include "tests/support/codes.h"

using namespace sdcodes;

using foundation::ReadFile;
using foundation::WriteFile;

namespace {

// The record of i2^k, a self-dual [2k, k] code in the form [I | I].
std::string RepetitionPower(int k) {
  // The records serve as valid input of a chosen dimension: k = 16 and k = 5 here, to move the
  // lower limit of the target dimension and to make Start refuse.
  return testsupport::MatrixRecord(testsupport::Power(testsupport::RepetitionI2(), k));
}

// out holds standard output only; status is the exit status, or -1 when the process did not exit
// normally.
struct Result {
  std::string out;
  int status;
};

// Runs the program in the current directory with the given standard input.
Result RunProgram(const char* program, const std::string& input) {
  // Input from a file ends after the last line, so a script without an Exit choice ends the
  // program by end of input instead of hanging. Both files lie in the current directory and are
  // replaced by the next call, hence a Result holds a copy of the output.
  WriteFile("stdin.txt", input);
  const std::string command = std::string("'") + program + "' < stdin.txt > stdout.txt";
  const int raw = std::system(command.c_str());
  // system() returns a wait status, which WEXITSTATUS may decode only when WIFEXITED holds. The
  // value -1 cannot be mistaken for an exit status, which lies in 0..255.
  return {ReadFile("stdout.txt"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

// Stands between two screens, without a line break at its end; the head of the next menu supplies
// it. Some refusals print it twice.
const std::string kSep = "\n==================================================================";
// A single character answers the pause. The scripts therefore put the key right before the next
// choice: "1\nk4\n" is choice 1, the key k, choice 4.
const std::string kPause = "\nPress <ENTER> to continue\n";
// Printed after the head of the menu, as a newly named file is examined while the menu is being
// drawn. A valid file then starts the menu again from its head; a refused one goes on with the
// error message.
const std::string kCounting = "\nPlease wait a moment while count the matrices! \n\n";

// The heads stop after item 2 because the text that follows depends on the input file: an error
// line, or its name and parameters.
const std::string kHead4 =
    "\n\n\t\tProgram for generation of binary self-dual codes"
    "\n\t\t\t   for minimum distance=4  \n\n\n\t1. Start\n\t2. Change the input file\n";
const std::string kHead6 =
    "\n\n\t\t<Program for generation of binary self-dual codes>"
    "\n\n\t1. Start\n\t2. Change the input file\n";
const std::string kNotFound = "\t   ERROR: FILE NOT FOUND\n\n";

// The first menu of each program in a directory without its default file.
const std::string kFirstMenu4 = kHead4 + kNotFound +
                                "\t3. The size of the intervals is 1000\n"
                                "\t4. The program runs for interval: 1\n"
                                "\t5. Printing the generator matrices: YES\n"
                                "\t6. About the program\n"
                                "\t7. Exit\n"
                                "\n\n\t\tChoose:";
// Item 3, the dimension, exists in this menu only and moves the later items by one: Exit is 8 here
// and 7 in the distance-4 menu.
const std::string kFirstMenu6 = kHead6 + kNotFound +
                                "\t3. The dimension of the constructed codes is k= 21 \n"
                                "\t4. The size of the intervals is 1000\n"
                                "\t5. The program runs for interval: 1\n"
                                "\t6. Printing the generator matrices: YES\n"
                                "\t7. About the program \n"
                                "\t8. Exit\n"
                                "\n\n\t\tChoose:";

// The distance-6 menu with a valid file.
std::string ValidMenu6(const std::string& file, int k, int count, int target, int size,
                       int interval, bool print, const std::string& interval_line) {
  // The interval number is also the prefix of the four output names, so interval 2 writes 2M.txt,
  // 2S.txt, 2R.txt and 2Mas.txt. The caller passes the line with the number of intervals, since
  // its wording differs for one and for several.
  const std::string i = std::to_string(interval);
  return kHead6 + "\t    Now the input file is: \"" + file + "\"\n" +
         "\t    The codes has parameters [" + std::to_string(2 * k) + ", " +
         std::to_string(k) + "] (Total number = " + std::to_string(count) + ")\n" +
         "\t   <Output files are: " + i + "M.txt, " + i + "S.txt, " + i + "R.txt, " + i +
         "Mas.txt>\n\n" + "\t3. The dimension of the constructed codes is k= " +
         std::to_string(target) + " \n" + "\t4. The size of the intervals is " +
         std::to_string(size) + "\n" + interval_line + "\t5. The program runs for interval: " +
         i + "\n" + "\t6. Printing the generator matrices: " + (print ? "YES" : "NO") + "\n" +
         "\t7. About the program \n\t8. Exit\n\n\n\t\tChoose:";
}

// The default inputs ("36" for distance 4, "4_2" for distance 6) and the outputs are relative
// names, so each test begins by changing directory. The paths of the programs must hold after that
// change.
struct MenuTest : testing::Test {
  void SetUp() override { foundation::EnterTempDir(); }
};

// Both ways of leaving print nothing after the menu, so the output is exactly one screen.
TEST_F(MenuTest, FirstMenusWithoutTheDefaultFile) {
  Result r4 = RunProgram(SDCODES_D4_EXE, "7\n");  // Exit
  EXPECT_EQ(r4.out, kFirstMenu4);
  EXPECT_EQ(r4.status, 0);
  Result r6 = RunProgram(SDCODES_D6_EXE, "");  // end of input at the first prompt
  EXPECT_EQ(r6.out, kFirstMenu6);
  EXPECT_EQ(r6.status, 0);
}

// A first record outside 2..19 rejects the file and clears its name; 8 is
// not an item of the distance-4 menu.
TEST_F(MenuTest, RejectedFileOfTheDistance4Menu) {
  // Dimension 1 lies just below the accepted range.
  WriteFile("36", "? 1 2\n11\n");
  const Result r = RunProgram(SDCODES_D4_EXE, "8\n7\n");
  // Three screens: the refused file, the menu without a file because the name is cleared, and the
  // same menu after the unknown choice 8. None of them waits for a key.
  EXPECT_EQ(r.out, kHead4 + kCounting + "\t   ERROR: INCORRECT FORMAT IN FILE\n\n" + kSep +
                       kFirstMenu4 + kSep + kFirstMenu4);
  EXPECT_EQ(r.status, 0);
}

TEST_F(MenuTest, RefusedInputsWithoutAFile) {
  // 30 characters is the longest name taken: it gets as far as the failed opening, which pauses.
  // With 31 the name is refused at once and without a pause, so the script sends no key after it.
  const std::string name30(30, 'a');
  const std::string name31(31, 'b');
  // 1 (no file: message, key), 4 (no file), 9, -3, 0 and a word (nothing),
  // a 31-character name, a 30-character name that does not exist (key).
  const Result r = RunProgram(SDCODES_D6_EXE, "1\nk4\n\n9\n-3\n0\nabc\n2\n" + name31 + "\n2\n" +
                                           name30 + "\nk8\n");
  std::string expected = kFirstMenu6 + "\nYou need to specify correct input file.\n" + kPause +
                         kSep + kSep;
  // The key for this pause is the empty line that follows the 4 in the script.
  expected += kFirstMenu6 + "\nYou need to specify correct input file in 2.\n" + kPause + kSep +
              kSep;
  for (int i = 0; i < 4; ++i) expected += kFirstMenu6 + kSep;  // 9, -3, 0, abc
  expected += kFirstMenu6 + "\nEnter input file name:\nERROR: Too long string!!\n" + kSep;
  expected += kFirstMenu6 + "\nEnter input file name:\nERROR: FILE NOT FOUND\n" + kPause + kSep;
  expected += kFirstMenu6;  // 8: Exit
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.status, 0);
}

TEST_F(MenuTest, SettingsOfTheDistance6Menu) {
  // The second record has further numbers after its dimension and length, like the header "? 3 6 2
  // 1 48" that the programs write to their own M files. Both records count.
  WriteFile("4_2", "? 2 4\n1010\n0101\n? 2 4 2 1 8\n1001\n0110\n");
  WriteFile("16dim", RepetitionPower(16));
  // In order: dimensions 2, 22 and x are refused, 8 is taken; size 3 is refused for two records, 1
  // is taken; interval 2 is taken, 3 refused; printing is switched off; About; the new file;
  // dimension 16 refused, 17 taken; end of input.
  const Result r = RunProgram(SDCODES_D6_EXE,
                       "3\n2\nk3\n22\nk3\nx\nk3\n8\n4\n3\nk4\n1\n5\n2\n5\n3\nk6\n7\nk"
                       "2\n16dim\n3\n16\nk3\n17\n");
  // The number of intervals is the number of records divided by the size, rounded up: 2 records
  // give one interval at size 1000 and two at size 1.
  const std::string one = "\t   <There is 1 interval>\n\n";
  const std::string two = "\t   <There are 2 intervals>\n\n";
  const std::string bad = "\nERROR: ENTER CORRECT VALUE!";
  std::string e = kHead6 + kCounting + kSep;
  e += ValidMenu6("4_2", 2, 2, 21, 1000, 1, true, one) + "\nEnter the Main Dimension [3..21]:" +
       bad + kPause + kSep;
  e += ValidMenu6("4_2", 2, 2, 21, 1000, 1, true, one) + "\nEnter the Main Dimension [3..21]:" +
       bad + kPause + kSep;
  // A word in place of a number gives one more line break after the error than a number out of
  // range does.
  e += ValidMenu6("4_2", 2, 2, 21, 1000, 1, true, one) + "\nEnter the Main Dimension [3..21]:" +
       bad + "\n" + kPause + kSep;
  e += ValidMenu6("4_2", 2, 2, 21, 1000, 1, true, one) + "\nEnter the Main Dimension [3..21]:" +
       kSep;
  e += ValidMenu6("4_2", 2, 2, 8, 1000, 1, true, one) + "\nEnter the size of one interval:" +
       bad + "\nThe size must be between 1 and 2\n" + kPause + kSep;
  e += ValidMenu6("4_2", 2, 2, 8, 1000, 1, true, one) + "\nEnter the size of one interval:" + kSep;
  e += ValidMenu6("4_2", 2, 2, 8, 1, 1, true, two) + "\nEnter number [1..2] for interval: " + kSep;
  e += ValidMenu6("4_2", 2, 2, 8, 1, 2, true, two) + "\nEnter number [1..2] for interval: " +
       bad + "\n" + kPause + kSep;
  e += ValidMenu6("4_2", 2, 2, 8, 1, 2, true, two) + kSep;  // 6: printing off
  e += ValidMenu6("4_2", 2, 2, 8, 1, 2, false, two) + "\n\n=====About======\n\n" + kPause + kSep;
  e += ValidMenu6("4_2", 2, 2, 8, 1, 2, false, two) + "\nEnter input file name:" + kSep;
  e += kHead6 + kCounting + kSep;
  // A new file sets the size back to 1000 and the interval to 1, but the target dimension 8 and
  // the printing switch stay. The 8 is now below the file's dimension 16; the menu still shows it,
  // and the prompt asks for at least 16 + 1 = 17.
  e += ValidMenu6("16dim", 16, 1, 8, 1000, 1, false, one) +
       "\nEnter the Main Dimension [17..21]:" + bad + kPause + kSep;
  e += ValidMenu6("16dim", 16, 1, 8, 1000, 1, false, one) +
       "\nEnter the Main Dimension [17..21]:" + kSep;
  e += ValidMenu6("16dim", 16, 1, 17, 1000, 1, false, one);
  EXPECT_EQ(r.out, e);
  EXPECT_EQ(r.status, 0);
}

TEST_F(MenuTest, IntervalsOfTheDistance4Menu) {
  // 2500 records at size 1000 make intervals of 1000, 1000 and 500 records, so 3 is the last valid
  // interval and 4 the first refused one.
  std::string file;
  for (int i = 0; i < 2500; ++i) file += "? 2 4\n1010\n0101\n";
  WriteFile("36", file);
  const Result r = RunProgram(SDCODES_D4_EXE, "4\n4\nk4\n3\n3\n2501\nk3\n2500\n7\n");
  const std::string& out = r.out;
  // This menu has no item for the target dimension; it shows 4 for a file of dimension 2.
  EXPECT_NE(out.find("\t    The codes has parameters [4, 2] (Total number = 2500)\n"
                     "\t    The dimension for augumentaion k = 4 \n"
                     "\n\t   <Output files are: 1M_d4.txt, 1S_d4.txt, 1R_d4.txt, 1Mas_d4.txt>\n\n"
                     "\t3. The size of the intervals is 1000\n"
                     "\t   <There are 3 intervals>\n\n"
                     "\t4. The program runs for interval: 1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\nEnter number [1..3] for interval: \nERROR: ENTER CORRECT VALUE!\n"),
            std::string::npos);
  EXPECT_NE(out.find("<Output files are: 3M_d4.txt, 3S_d4.txt, 3R_d4.txt, 3Mas_d4.txt>"),
            std::string::npos);
  // The size may not exceed the number of records, so 2501 is one too many.
  EXPECT_NE(out.find("\nEnter the size of one interval:\nERROR: ENTER CORRECT VALUE!"
                     "\nThe size must be between 1 and 2500\n"),
            std::string::npos);
  // A new size sets the interval back to 1; one interval of 2500.
  EXPECT_NE(out.find("\t3. The size of the intervals is 2500\n\t   <There is 1 interval>\n\n"
                     "\t4. The program runs for interval: 1\n"),
            std::string::npos);
  EXPECT_EQ(r.status, 0);
}

// A file without records: Start runs an empty run end to end.
TEST_F(MenuTest, EmptyRunThroughTheMenu) {
  // Without a "?" there is no record; the file is accepted with dimension 0 and 0 intervals.
  WriteFile("none", "no matrices in here\n");
  const Result r = RunProgram(SDCODES_D6_EXE, "2\nnone\n3\n8\n1\n\n\n");
  std::string e = kFirstMenu6 + "\nEnter input file name:" + kSep;
  e += kHead6 + kCounting + kSep;
  const std::string zero = "\t   <There are 0 intervals>\n\n";
  // The lower limit is the file's dimension plus one, here 0 + 1.
  e += ValidMenu6("none", 0, 0, 21, 1000, 1, true, zero) + "\nEnter the Main Dimension [1..21]:" +
       kSep;
  e += ValidMenu6("none", 0, 0, 8, 1000, 1, true, zero);
  // With no code found the sums are 0, while the right-hand sides depend only on the length 16: 3
  // * 5 * 9 * 17 * 33 * 65 * 129 = 635037975.
  e += "Go\n0\n0\nsum2: 0\nsum4: 0\nsum6: 0\nsum8: 0\naut sum:0\n\n"
       "mass product right 2 = 590733000\n"
       "mass product right 4 = 8959450500\n"
       "mass product right 6 = 39421582200\n"
       "mass product right 8 = 63356114250\n"
       "mass without binomial:635037975\n"
       "it=find(6)\n";
  // The summary follows the report; nothing is read from the file, so the
  // mass is missing.
  ASSERT_GE(r.out.size(), e.size());
  EXPECT_EQ(r.out.substr(0, e.size()), e);
  const std::string summary = r.out.substr(e.size());
  // rfind with position 0 tests the beginning of the string only.
  EXPECT_EQ(summary.rfind("\nsummary of the run\ninput codes processed: 0 of 0 in the file", 0), 0u)
      << summary;
  EXPECT_NE(summary.find("\nmissing mass: 635037975\nverdict: partial\n"), std::string::npos)
      << summary;
  // A file without a record classifies nothing: exit status 7, as for a
  // file whose records are all refused.
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(ReadFile("1R.txt"), "0\n0 \n0 \n0 \n0 \nEND \n");
  EXPECT_EQ(ReadFile("1M.txt"), "END \n");
  EXPECT_EQ(ReadFile("1S.txt"), "END \n");
  EXPECT_EQ(ReadFile("rr.2"), "\n");
  EXPECT_EQ(ReadFile("1Mas.txt"),
            "\n\n0\n0\n0\n0\n0\n "
            "\n mass product right 2 = 590733000"
            "\n mass product right 4 = 8959450500"
            "\n mass product right 6 = 39421582200"
            "\n mass product right 8 = 63356114250"
            "\n mass without binomial: 635037975");
}

// Start refuses what cannot run: a target not above the file's dimension
// (distance 6), output files that cannot be created (exit status 4, and the
// files opened before the one that failed are removed again).
TEST_F(MenuTest, StartRefusals) {
  WriteFile("4_2", "? 2 4\n1010\n0101\n");
  WriteFile("5dim", RepetitionPower(5));
  // Dimension 3 is valid while the file of dimension 2 is loaded and survives the change to the
  // file of dimension 5, so the conflict first shows at Start.
  const Result r = RunProgram(SDCODES_D6_EXE, "3\n3\n2\n5dim\n1\nk8\n");
  EXPECT_NE(r.out.find(ValidMenu6("5dim", 5, 1, 3, 1000, 1, true,
                                  "\t   <There is 1 interval>\n\n") +
                       "\nERROR: The dimension of the constructed codes (k= 3) must exceed the "
                       "dimension of the input codes (k= 5).\nChoose it again in 3.\n" +
                       kPause + kSep + kSep),
            std::string::npos)
      << r.out;
  // "Go" opens every run that Start lets through; its absence shows that the refusal came first.
  EXPECT_EQ(r.out.find("Go\n"), std::string::npos);
  EXPECT_EQ(r.status, 0);

  // A file of dimension 0 passes the dimension check with the default target 21, so Start gets as
  // far as the output files.
  WriteFile("none", "\n");
  // A directory cannot be opened for writing by any user, root included, which a file without
  // write permission would not ensure.
  ASSERT_EQ(mkdir("1Mas.txt", 0700), 0);
  const Result f = RunProgram(SDCODES_D6_EXE, "2\nnone\n1\n");
  EXPECT_NE(f.out.find("Go\n\nERROR: the output file \"1Mas.txt\" cannot be created"),
            std::string::npos)
      << f.out;
  EXPECT_EQ(f.status, 4);
  for (const char* name : {"1M.txt", "1S.txt", "1R.txt", "rr.2"})
    EXPECT_FALSE(std::filesystem::exists(name)) << name;
}

}  // namespace
