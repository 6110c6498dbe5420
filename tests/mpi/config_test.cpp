// Start-up of the MPI programs: the configuration file, the check of the
// input file and the abandon path.  An abandoned run ends every rank with
// the cause's exit status (so mpirun returns it) and leaves no worker log
// and no output file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "run/exit_status.h"
#include "run/zstd_stream.h"
#include "state/config.h"
#include "tests/mpi/mpi_harness.h"
#include "tests/support/codes.h"

using namespace sdcodes;

namespace {

using namespace mpitest;

// Runs the MPI program under test in a temporary directory and judges it from outside, by its exit
// status, printed text, logs and record files. Runs that must stop at start-up are mostly entries
// of a table, which CheckAbandon turns into files, a three-rank run and a set of checks. Most runs
// that must finish go through StartRun, which leaves the result and both logs in a RunCase for the
// test to inspect. The input and the configuration have to be on disk before the launch, and the
// logs are read after it returns. kDistance6 picks the names, the input code and the item list, so
// one set of tests serves both programs.
const std::string kProgram = SDCODES_MPI_PROGRAM;
const std::string kConfigName = kDistance6 ? "menuMPI6" : "menuMPI4";
const std::string kSuffix = kDistance6 ? ".txt" : "_d4.txt";

// One [8,4] code with children in either program (the distance-6 program
// extends it to dimension 5, the distance-4 program to [12,6]).
const std::string kInput = testsupport::MatrixRecord(
    kDistance6 ? testsupport::Power(testsupport::RepetitionI2(), 4)
               : testsupport::ExtendedHamming8());

// The integer items after the two text lines, the dimension only for the
// distance-6 program.
std::vector<std::string> Items(const std::string& dimension, const std::string& size,
                               const std::string& interval, const std::string& print) {
  // The position of an item depends on the program: "5", "1000", "1", "1" stays a list of four for
  // distance 6 and becomes "1000", "1", "1" for distance 4, where the dimension argument is
  // ignored.
  std::vector<std::string> items;
  if constexpr (kDistance6) items.push_back(dimension);
  for (const std::string& s : {size, interval, print}) items.push_back(s);
  return items;
}

// text as the bytes of a zstd frame, as the programs write with --compress.
std::string Compressed(const std::string& text) {
  // mkstemp replaces the XXXXXX in place, so this must be a writable array; the same array then
  // names the file for fopen, ReadText and remove.
  char path[] = "/tmp/sdcodes-zstd-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  // Creating the file reserved a unique name, and the descriptor has no further use; fopen opens
  // the path again for writing.
  close(fd);
  std::FILE* f = OpenZstdWriterOwning(std::fopen(path, "wb"));
  if (f == nullptr) return "";
  std::fwrite(text.data(), 1, text.size(), f);
  // The close must come before the read below: until then, bytes may still sit in buffers and the
  // file may lack part of the frame.
  std::fclose(f);
  std::string bytes = ReadText(path);
  std::remove(path);
  return bytes;
}

// The prefix is joined as it stands, so a directory needs its trailing "/". A prefix ending in
// "/work" and rank 0 give ".../workcpu0_my_console.txt".
std::string LogOf(const std::string& prefix, int rank) {
  return prefix + "cpu" + std::to_string(rank) + "_my_console.txt";
}

// Tells whether a worker or the master left a result file such as cpu1_i1M.txt. A log such as
// cpu0_my_console.txt starts with "cpu" too but holds no "_i", so it does not count. The name in
// except is passed over, for cases whose input itself bears the name of an output file.
bool AnyOutputFile(const TempDir& dir, const std::string& except = "") {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name == except) continue;
    // rfind with position 0 can match at the very start only, so this is a prefix test.
    if (name.find("_i") != std::string::npos && name.rfind("cpu", 0) == 0) return true;
  }
  return false;
}

// ---- Abandoned runs ---------------------------------------------------------

struct AbandonCase {
  const char* name;
  std::string config;   // "@" stands for the test directory and its separator
  std::string input;    // content of the input file (not written if "-")
  // A piece that must occur somewhere in the run's output; the whole text is not compared.
  std::string stdout_piece;
  std::string log_piece;  // empty: the master opens no log
  int status;             // the exit status of mpirun
  // Table entries are filled by position, so the members with defaults stand last and most entries
  // can stop after status. An entry that sets input_name has to give this one too.
  bool write_config = true;  // false: no configuration file at all
  // When an input is written, this must equal the file name line inside config: CheckAbandon uses
  // it to place the file and does not derive one from the other.
  std::string input_name = "in";
  std::string arguments = "";  // flags of the program
};

// Lays out the files of one entry, runs three ranks and checks the traces of an abandoned run. The
// checks are EXPECTs, so after a failure the remaining ones still report.
void CheckAbandon(const AbandonCase& c) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  std::string config = c.config;
  // Each pass replaces the first "@" left and searches again from the start, so the loop ends only
  // if the directory path itself contains no "@".
  for (std::size_t at; (at = config.find("@")) != std::string::npos;) {
    config.replace(at, 1, dir.path() + "/");
  }
  // An empty config still creates an empty file, which is a different case from no file: the table
  // expects kExitInputUnreadable for the first, the test of the missing file
  // kExitMpiConfigMissing.
  if (c.write_config) WriteText(dir / kConfigName, config);
  // The marker is "-" and not the empty string, so that an empty input file can still be
  // expressed.
  if (c.input != "-") WriteText(dir / c.input_name, c.input);
  const RunResult run = RunMpi(kProgram, 3, dir.path(), "", c.arguments);
  if (c.input != "-") {
    EXPECT_EQ(ReadText(dir / c.input_name), c.input);  // never touched
  }
  EXPECT_EQ(run.status, c.status) << run.output;
  EXPECT_NE(run.output.find(c.stdout_piece), std::string::npos) << run.output;
  // The greeting of the last rank shows that all three were started, even though the run is then
  // abandoned.
  EXPECT_NE(run.output.find("Hello from processor 2 of 3\n"), std::string::npos);
  const std::string master_log = LogOf(dir.path() + "/", 0);
  if (c.input_name == "cpu0_my_console.txt") {
    // The input stands where the log would be: not opened.
  } else if (c.log_piece.empty()) {
    EXPECT_FALSE(Exists(master_log));
  } else {
    const std::string log = ReadText(master_log);
    EXPECT_NE(log.find(c.log_piece), std::string::npos) << log;
    EXPECT_EQ(log.find("END \n"), std::string::npos);  // no end line
  }
  EXPECT_FALSE(Exists(LogOf(dir.path() + "/", 1)));
  EXPECT_FALSE(Exists(LogOf(dir.path() + "/", 2)));
  // The input is excepted because some entries name it cpu2_i1M with the suffix, which would
  // otherwise count as an output file.
  EXPECT_FALSE(AnyOutputFile(dir, c.input_name));
}

// The valid configuration that the entries spoil in one place. Its "@" stays in the text until
// CheckAbandon puts the directory in.
Config Good() { return Config{"@", "in", Items("5", "1000", "1", "1")}; }

// Items are numbered as in the distance-6 list: 0 dimension, 1 size of interval, 2 interval, 3
// print matrices. For distance 4 the number drops by one, so item 1 changes items[0], and item 0
// changes nothing. The configuration is taken by value, so the caller's one keeps its values.
std::string With(Config c, int item, const std::string& value) {
  if constexpr (!kDistance6) --item;  // no dimension item
  if (item >= 0) c.items[static_cast<std::size_t>(item)] = value;
  return ConfigText(c);
}

TEST(MpiConfiguration, AbandonedRunsEndEveryRankWithTheirCause) {
  const std::string config_name = kConfigName;
  // The count includes the two text lines: directory 1, file name 2, dimension 3, size of interval
  // 4. Without the dimension the size moves up to 3.
  const std::string bad_item = kDistance6 ? "item 4" : "item 3";
  // An empty log piece makes CheckAbandon demand that no master log exists, which holds for an
  // input that cannot be read and for overlong lines. Wrong numbers and unusable records are found
  // later, so their reason must be in the log as well. The size 4294967297 is 2^32 + 1: cut to 32
  // bits it would be 1 and pass as valid.
  std::vector<AbandonCase> cases = {
      {"input file missing", ConfigText(Good()), "-",
       "Proces0: INPUT FILE IS NOT FOUND, OR DIR PATH IS NOT VALID!\nProces0: the input file \"",
       "", kExitInputUnreadable},
      {"the path tried is shown", ConfigText(Good()), "-",
       "/in\" is not found (lines 1 and 2 of " + config_name + ").\n", "",
       kExitInputUnreadable},
      {"the input is a directory", ConfigText(Config{"@", ".", Items("5", "1000", "1", "1")}),
       "-", "/.\" is not a regular file (a directory)", "", kExitInputUnreadable},
      {"empty configuration", "", "-",
       "Proces0: INPUT FILE IS NOT FOUND, OR DIR PATH IS NOT VALID!\n", "",
       kExitInputUnreadable},
      {"directory line of 160 characters", ConfigText(Config{"@" + std::string(160, 'd'), "in", {}}),
       kInput, "IS LONGER THAN 159 CHARACTERS!\n", "", kExitMpiConfigInvalid},
      {"file name of 20 characters", ConfigText(Config{"@", std::string(20, 'f'), {}}), kInput,
       "IS LONGER THAN 19 CHARACTERS!\n", "", kExitMpiConfigInvalid},
      {"size of interval 0", With(Good(), 1, "0"), kInput,
       "Proces0: SIZE OF INTERVAL is not valid! \n", "Proces0: SIZE OF INTERVAL is not valid! \n",
       kExitMpiConfigInvalid},
      {"size of interval beyond 32 bits", With(Good(), 1, "4294967297"), kInput,
       "Proces0: SIZE OF INTERVAL is not valid! \n", "Proces0: SIZE OF INTERVAL is not valid! \n",
       kExitMpiConfigInvalid},
      {"size of interval that is not a number", With(Good(), 1, "many"), kInput,
       "Proces0: The size of interval (" + bad_item + ") in menuMPI", "is not a whole number",
       kExitMpiConfigInvalid},
      {"size of interval with a fraction", With(Good(), 1, "8.5"), kInput,
       "is not a whole number; the run is abandoned.\n", "is not a whole number",
       kExitMpiConfigInvalid},
      {"interval -1", With(Good(), 2, "-1"), kInput, "Proces0: INTERVAL is not valid! \n",
       "Proces0: INTERVAL is not valid! \n", kExitMpiConfigInvalid},
      {"print matrices 2", With(Good(), 3, "2"), kInput,
       "Proces0: Print mat param is not valid! \n", "Proces0: Print mat param is not valid! \n",
       kExitMpiConfigInvalid},
      {"first record of dimension 1", ConfigText(Good()), "? 1 2\n11\n", "HOLDS NO USABLE MATRIX",
       "\t   ERROR: INCORRECT FORMAT IN FILE\n\n", kExitBadInput},
      {"first record whose length is not twice its dimension", ConfigText(Good()),
       "? 4 9\n100011100\n010010110\n001011010\n000101110\n", "HOLDS NO USABLE MATRIX",
       "\t   ERROR: INCORRECT FORMAT IN FILE\n\n", kExitBadInput},
      {"the only record is not self-dual", ConfigText(Good()), "? 2 4\n1011\n0101\n",
       "HOLDS NO USABLE MATRIX", "Record 1 is refused: its rows do not generate a self-dual code",
       kExitBadInput},
      {"input file without records", ConfigText(Good()), "no records here\n",
       "HOLDS NO MATRIX", "HOLDS NO MATRIX", kExitBadInput},
      {"the input is the log of the master",
       ConfigText(Config{"@", "cpu0_my_console.txt", Items("5", "1000", "1", "1")}), kInput,
       "IS THE FILE", "", kExitInputIsOutput, true, "cpu0_my_console.txt"},
      {"the input is an output file of a worker",
       ConfigText(Config{"@", "cpu2_i1M" + kSuffix, Items("5", "1000", "1", "1")}), kInput,
       "IS THE FILE", "IS THE FILE", kExitInputIsOutput, true, "cpu2_i1M" + kSuffix},
      {"the input is a compressed output file of a worker",
       ConfigText(Config{"@", "cpu2_i1M" + kSuffix + ".zst", Items("5", "1000", "1", "1")}),
       Compressed(kInput), "IS THE FILE", "IS THE FILE", kExitInputIsOutput, true,
       "cpu2_i1M" + kSuffix + ".zst", "--compress"},
  };
  if constexpr (kDistance6) {
    // The expected log piece runs on past the message through the other three items, so a wrong
    // dimension must not cut the echo of the configuration short.
    cases.push_back({"dimension 3", With(Good(), 0, "3"), kInput,
                     "Proces0: DIMENSION is not valid! \n",
                     "Proces0: DIMENSION is not valid! \nSIZE OF INTERVAL:1000\nINTERVAL:1\n"
                     "PRINT MAT:1\n\n", kExitMpiConfigInvalid});
    cases.push_back({"dimension 22", With(Good(), 0, "22"), kInput,
                     "Proces0: DIMENSION is not valid! \n", "Proces0: DIMENSION is not valid! \n",
                     kExitMpiConfigInvalid});
    // 4294967304 is 2^32 + 8, and a value cut to 32 bits would lie between the refused 3 and 22.
    cases.push_back({"dimension 4294967304 does not wrap to 8", With(Good(), 0, "4294967304"),
                     kInput, "Proces0: DIMENSION is not valid! \n",
                     "Proces0: DIMENSION is not valid! \n", kExitMpiConfigInvalid});
    // Dimension 4 passes the range check that refuses 3. It fails only once the input is known to
    // have k = 4, hence the status for bad input and not the one for a bad configuration.
    cases.push_back({"target not above the input dimension", With(Good(), 0, "4"), kInput,
                     "not below the dimension for augmentation 4",
                     "The codes from input file has parameters: k= 4, n=8\n"
                     "\t   ERROR: DIMENSION IS NOT VALID\n\n", kExitBadInput});
  } else {
    // Dimension 20 is beyond the distance-4 program (target 22).
    std::string big = "? 20 40\n";
    // Twenty rows of 40 digits agree with the header, and 40 is twice 20, so the format error
    // cannot come from a mismatch as in the 4 by 9 entry.
    for (int i = 0; i < 20; ++i) big += std::string(40, '0') + "\n";
    cases.push_back({"first record of dimension 20", ConfigText(Good()), big,
                     "HOLDS NO USABLE MATRIX", "\t   ERROR: INCORRECT FORMAT IN FILE\n\n",
                     kExitBadInput});
  }
  for (const AbandonCase& c : cases) CheckAbandon(c);
}

TEST(MpiConfiguration, MissingConfigurationFileIsNamedWithBothPlaces) {
  // The second place lies outside the test directory; a file there would be found and the expected
  // message would not appear.
  if (Exists("/etc/sdcodes/" + kConfigName)) GTEST_SKIP() << "/etc/sdcodes holds one";
  CheckAbandon(AbandonCase{"no configuration file", "", "-",
                           "Proces0: FILE NOT FOUND: ./" + kConfigName + " or /etc/sdcodes/" +
                               kConfigName + " \n",
                           "", kExitMpiConfigMissing, false});
}

// Input and configuration are both valid here, so the number of processes is the one reason left
// for the refusal. It must come before the master opens its log.
TEST(MpiConfiguration, ASingleProcessIsRefusedWithItsStatus) {
  TempDir dir;
  WriteText(dir / "in", kInput);
  WriteText(dir / kConfigName, ConfigText(Config{dir.path() + "/", "in", Items("5", "1000", "1", "1")}));
  const RunResult run = RunMpi(kProgram, 1, dir.path());
  EXPECT_EQ(run.status, kExitMpiSingleProcess) << run.output;
  EXPECT_NE(run.output.find("needs at least two processes"), std::string::npos) << run.output;
  EXPECT_FALSE(Exists(LogOf(dir.path() + "/", 0)));
}

// ---- Runs that go on ---------------------------------------------------------

struct RunCase {
  // The directory exists as soon as the RunCase does, so a test can build paths in it before
  // calling StartRun.
  TempDir dir;
  RunResult run;
  std::string master_log;
  std::string worker_log;
};

// Runs with two ranks; prefix is the directory text relative to the test
// directory ("@" stands for the test directory with its separator).
void StartRun(RunCase& r, const std::string& directory_line, const std::string& file_name,
         const std::vector<std::string>& items, const std::string& input) {
  std::string directory = directory_line;
  // Just the first "@" is replaced, and a text without one is used unchanged, which lets a test
  // pass a finished absolute path.
  if (std::size_t at = directory.find("@"); at != std::string::npos) {
    directory.replace(at, 1, r.dir.path() + "/");
  }
  // Directory text and file name are joined without a separator: "@work" and "16_all" become
  // work16_all in the test directory.
  WriteText(directory + file_name, input);
  WriteText(r.dir / kConfigName, ConfigText(Config{directory, file_name, items}));
  // Two ranks mean a single worker, so the codes all go to worker 1 and the tests need to look at
  // the cpu1 files alone.
  r.run = RunMpi(kProgram, 2, r.dir.path());
  r.master_log = ReadText(LogOf(directory, 0));
  r.worker_log = ReadText(LogOf(directory, 1));
}

TEST(MpiConfiguration, MasterLogStartsWithTheConfigurationEcho) {
  RunCase r;
  StartRun(r, "@", "in", Items("5", "1000", "1", "1"), kInput);
  ASSERT_EQ(r.run.status, 0) << r.run.output;
  const std::string dir = r.dir.path() + "/";
  // The distance-4 program has no dimension item to echo; it reports the target it derives from
  // the input, 4 + 2 = 6.
  const std::string expected =
      kDistance6 ? "Program for generation of binary self-dual codes\n\n"
                   "Hello from process 0:\nInput file: " + dir + "in\n"
                   "Dimension for augmentation:5\nSIZE OF INTERVAL:1000\nINTERVAL:1\n"
                   "PRINT MAT:1\n\nThe codes from input file has parameters: k= 4, n=8\n"
                   " 1 RRRreadmat \n  \n Rank:0 -> sent arr:1 to worker:1 \n"
                 : "Program for generation of binary self-dual codes for minimum "
                   "distance=4  \n\nHello from process 0:\nInput file: " + dir + "in\n"
                   "SIZE OF INTERVAL:1000\nINTERVAL:1\nPRINT MAT:1\n"
                   "The codes from input file has parameters: k= 4, n=8\n"
                   "Dimension for augmentaion k = 6 \n\n"
                   " 1 RRRreadmat \n  \n Rank:0 -> sent arr:1 to worker:1 \n";
  // Only as much of the log as the expected text is compared. A shorter log gives a shorter
  // substring and fails as a plain mismatch.
  EXPECT_EQ(r.master_log.substr(0, expected.size()), expected);
  EXPECT_EQ(r.worker_log.rfind("Hello from process 1:\n\n Rank 1: I received matrix with ", 0), 0u);
  EXPECT_NE(r.run.output.find("Hello from processor 1 of 2\n"), std::string::npos);
  EXPECT_TRUE(Exists(r.dir / ("cpu1_i1M" + kSuffix)));
}

TEST(MpiConfiguration, ItemsMissingAtTheEndKeepTheirDefaults) {
  RunCase r;
  std::vector<std::string> items = Items("5", "7", "", "");
  // Cutting from the end suits both programs: 5, 7 remains for distance 6 and 7 alone for distance
  // 4.
  items.resize(items.size() - 2);  // the file ends after the size of interval
  StartRun(r, "@", "in", items, kInput);
  ASSERT_EQ(r.run.status, 0) << r.run.output;
  EXPECT_NE(r.master_log.find("SIZE OF INTERVAL:7\n"), std::string::npos);
  // The line feed in front matters, because "SIZE OF INTERVAL:7" contains "INTERVAL:" as well.
  EXPECT_EQ(r.master_log.find("\nINTERVAL:"), std::string::npos);
  EXPECT_EQ(r.master_log.find("PRINT MAT:"), std::string::npos);
  // Interval 1 and printing on: the worker's M file holds the codes.
  EXPECT_FALSE(MRecords(r.dir / ("cpu1_i1M" + kSuffix)).empty());
}

// A configuration saved with Windows line ends means the same paths and
// numbers.
TEST(MpiConfiguration, CarriageReturnsBeforeLineFeedsAreAccepted) {
  TempDir dir;
  WriteText(dir / "in", kInput);
  std::string config;
  for (char c : ConfigText(Config{dir.path() + "/", "in", Items("5", "1000", "1", "1")})) {
    // The carriage return goes in before the line feed, so "1000\n" becomes "1000\r\n".
    if (c == '\n') config += '\r';
    config += c;
  }
  WriteText(dir / kConfigName, config);
  const RunResult run = RunMpi(kProgram, 2, dir.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(MRecords(dir / ("cpu1_i1M" + kSuffix)).empty());
  // The line feed directly after the name shows that no carriage return stayed attached to it.
  EXPECT_NE(ReadText(LogOf(dir.path() + "/", 0)).find("Input file: " + dir.path() + "/in\n"),
            std::string::npos);
}

TEST(MpiConfiguration, PrintMatricesZeroWritesOnlySRecords) {
  RunCase r;
  StartRun(r, "@", "in", Items("5", "1000", "1", "0"), kInput);
  ASSERT_EQ(r.run.status, 0) << r.run.output;
  // The blank line after the last item belongs to the distance-6 echo; the distance-4 log goes
  // straight on to the parameters.
  EXPECT_NE(r.master_log.find(kDistance6 ? "PRINT MAT:0\n\n" : "PRINT MAT:0\n"), std::string::npos);
  EXPECT_TRUE(MRecords(r.dir / ("cpu1_i1M" + kSuffix)).empty());
  EXPECT_FALSE(SRecords(r.dir / ("cpu1_i1S" + kSuffix)).empty());
}

TEST(MpiConfiguration, DirectoryTextWithoutSeparatorIsAPlainPrefix) {
  RunCase r;
  StartRun(r, "@work", "16_all", Items("5", "1000", "1", "1"), kInput);
  ASSERT_EQ(r.run.status, 0) << r.run.output;
  EXPECT_TRUE(Exists(r.dir / "work16_all"));
  EXPECT_TRUE(Exists(r.dir / "workcpu0_my_console.txt"));
  EXPECT_TRUE(Exists(r.dir / "workcpu1_my_console.txt"));
  EXPECT_TRUE(Exists(r.dir / ("workcpu1_i1M" + kSuffix)));
  EXPECT_TRUE(Exists(r.dir / ("workcpu0_i1Mas" + kSuffix)));
  EXPECT_NE(r.master_log.find("Input file: " + r.dir.path() + "/work16_all\n"), std::string::npos);
}

TEST(MpiConfiguration, LinesOfExactlyTheLimitsAreAccepted) {
  RunCase r;
  // A directory text of 159 characters ending in its separator.
  std::string directory = r.dir.path() + "/";
  // Adds path components of up to 40 letters and keeps one character for the closing "/". From 30
  // characters the length goes to 71, 112 and 153; then room is 6, and five letters with "/" make
  // 159.
  while (directory.size() < 159) {
    const std::size_t room = 159 - directory.size();
    directory += std::string(room > 41 ? 40 : room - 1, 'p') + "/";
  }
  ASSERT_EQ(directory.size(), 159u);
  // The directories have to exist before StartRun, which writes the input straight into the
  // innermost one.
  std::filesystem::create_directories(directory);
  // 19 is the longest name accepted; the table of abandoned runs holds the refused neighbour of 20
  // characters.
  const std::string name(19, 'n');
  StartRun(r, directory, name, Items("5", "1000", "1", "1"), kInput);
  ASSERT_EQ(r.run.status, 0) << r.run.output;
  EXPECT_TRUE(Exists(directory + "cpu1_i1S" + kSuffix));
  EXPECT_FALSE(SRecords(directory + "cpu1_i1S" + kSuffix).empty());
}

TEST(MpiConfiguration, ABadFirstRecordIsSkippedForTheNextOne) {
  RunCase r;
  // The header "? x y" gives no numbers, so record 1 fails on its format and the valid code
  // becomes record 2.
  StartRun(r, "@", "in", Items("5", "1000", "1", "1"), "? x y\n" + kInput);
  ASSERT_EQ(r.run.status, 0) << r.run.output;
  EXPECT_EQ(CountOf(r.master_log, "\t   ERROR: INCORRECT FORMAT IN FILE\n\n"), 1);
  EXPECT_NE(r.master_log.find("The codes from input file has parameters: k= 4, n=8\n"),
            std::string::npos);
  // The second record is the one handed out.
  EXPECT_NE(r.master_log.find("\n Rank:0 -> sent arr:2 to worker:1 \n"), std::string::npos);
  // A single start in the worker's log shows that the refused record was not handed out as work.
  EXPECT_EQ(CountOf(r.worker_log, "\nStart ext_mat\n"), 1);
}

}  // namespace

namespace {

// A worker that cannot create its log (here a directory stands in its way)
// still takes part in every message: the run ends, nothing hangs, and the
// matrices it could not process are reported.
TEST(MpiConfiguration, AWorkerWithoutItsFilesStillLetsTheRunEnd) {
  TempDir dir;
  // Three copies of one code give three separate pieces of work for two workers.
  WriteText(dir / "in", kInput + kInput + kInput);
  WriteText(dir / kConfigName, ConfigText(Config{dir.path() + "/", "in", Items("5", "1000", "1", "1")}));
  // A directory cannot be opened for writing as a file, whatever the user's rights, so this also
  // works for root, where permission bits would not stop the open.
  std::filesystem::create_directory(dir / "cpu1_my_console.txt");
  const RunResult run = RunMpi(kProgram, 3, dir.path());
  EXPECT_EQ(run.status, kExitMpiLogCreate) << run.output;
  EXPECT_NE(run.output.find("Proces1: THE LOG FILE " + dir.path() + "/cpu1_my_console.txt CANNOT BE CREATED!\n"),
            std::string::npos)
      << run.output;
  const std::string master_log = ReadText(LogOf(dir.path() + "/", 0));
  // The master must go on handing out all three records although worker 1 cannot process its
  // share.
  EXPECT_EQ(CountOf(master_log, "-> sent arr:"), 3);
  // How the records fall to the two workers is not fixed, so lost may be any share of the work,
  // even 0; the sum below is tested and not this number.
  const int lost = CountOf(run.output, "Proces1: a matrix was received but not processed");
  const std::string worker2 = ReadText(LogOf(dir.path() + "/", 2));
  // At the end of the file the master may split worker 2's tree and hand a
  // part to worker 1 (or back to worker 2): each part is one more piece of
  // work that is either started or reported lost.
  const int parts = CountOf(master_log, "-> sent a part of arr:");
  // With no part split off, one lost record leaves two starts in worker 2's log, 1 + 2 = 3. With
  // one part handed on, the two counts must add up to 4.
  EXPECT_EQ(lost + CountOf(worker2, "\nStart ext_mat\n"), 3 + parts);
  EXPECT_EQ(CountOf(worker2, "\n !! Quit work from: 2 \n"), 1);
  if (lost > 0) {
    EXPECT_NE(run.output.find("the results of this run are incomplete"), std::string::npos);
  }
  EXPECT_FALSE(Exists(dir / ("cpu1_i1M" + kSuffix)));
}

}  // namespace
