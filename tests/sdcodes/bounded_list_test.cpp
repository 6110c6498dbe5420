// Lists beyond memory and compressed lists.  With a memory bound so small
// that every code spills a sorted run of its own (more runs than one merge
// takes), check prints what it prints for the list held in memory, also
// when the hashes are cut so that unequal certificates share them; merge
// writes the same bytes; a zstd-compressed list reads as its text, for the
// tool and for the programs, and a compressed stream cut short is a file
// cut short.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

#include "run/exit_status.h"
#include "run/input_open.h"
#include "run/interrupt.h"
#include "run/generator_state.h"
#include "run/zstd_stream.h"
#include "sdcodes/lists/code_list.h"
#include "sdcodes/lists/list_check.h"
#include "tests/sdcodes/program.h"

using namespace sdcodes;

namespace {

using namespace sdtest;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void WriteCompressed(const std::string& path, const std::string& text) {
  std::FILE* f = OpenZstdWriterOwning(std::fopen(path.c_str(), "wb"));
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  ASSERT_EQ(std::fclose(f), 0);
}

// What the readers of the programs and the tool see of a file.
std::string ReadThroughInput(const std::string& path) {
  std::FILE* f = nullptr;
  int error = 0;
  if (OpenInputFile(path.c_str(), f, error) != InputOpen::kOpened) return "<unreadable>";
  std::string text;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, got);
  std::fclose(f);
  return text;
}

RecordText Permuted(RecordText r, std::uint64_t seed, const std::string& serial) {
  std::mt19937_64 rng(seed);
  const std::size_t n = r.rows.front().size();
  std::vector<std::size_t> perm(n);
  for (std::size_t i = 0; i < n; ++i) perm[i] = i;
  std::shuffle(perm.begin(), perm.end(), rng);
  for (std::string& row : r.rows) {
    std::string moved(n, '0');
    for (std::size_t j = 0; j < n; ++j) moved[perm[j]] = row[j];
    row = moved;
  }
  r.header = WithSerial(r.header, serial);
  return r;
}

// The 103 codes of length 26: more than one merge of runs takes, so a bound
// of one code per run needs two levels of merging.
class BoundedList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = TempDir("bounded");
    ClassifyD6(dir_, 13);
    records_ = SplitRecords(ReadText(dir_ + "/1M.txt"));
  }
  static void TearDownTestSuite() { RemoveDir(dir_); }

  static std::string dir_;
  static std::vector<RecordText> records_;
};
std::string BoundedList::dir_;
std::vector<RecordText> BoundedList::records_;

struct Variant {
  const char* name;
  std::function<void(std::vector<RecordText>&)> change;
  Verdict verdict;
  const char* finding;  // a line the check must print
};

std::vector<Variant> Variants() {
  return {
      {"complete", [](std::vector<RecordText>&) {}, Verdict::kComplete, "mass: equal\n"},
      {"deleted record", [](std::vector<RecordText>& r) { r.erase(r.begin() + 30); },
       Verdict::kPartial, "mass: missing "},
      {"permuted duplicates",
       [](std::vector<RecordText>& r) {
         // Two copies of one code and one of another, one with a serial
         // that is not a plain number.
         r.push_back(Permuted(r[41], 7, "104"));
         r.insert(r.begin() + 5, Permuted(r[80], 11, "0105"));
         r.push_back(Permuted(r[41], 13, "106"));
       },
       Verdict::kInvalid, "equivalent pairs: 3\n"},
      {"corrupted row",
       [](std::vector<RecordText>& r) {
         std::string& row = r[6].rows[3];
         row[20] = row[20] == '0' ? '1' : '0';
       },
       Verdict::kInvalid, "records that are not self-dual codes: 1\n"},
  };
}

std::string CheckInMemory(const std::string& path, Verdict& verdict) {
  CodeList list;
  EXPECT_TRUE(ReadCodeFile(path, list));
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  verdict = CheckList(list, 2, false, out).verdict;
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

std::string CheckStreamed(const std::string& path, std::size_t memory, int hash_bits,
                          const std::string& tmpdir, Verdict& verdict) {
  ListSource source;
  source.paths = {path};
  ScanOptions options;
  options.jobs = 3;
  options.memory = memory;
  options.tmpdir = tmpdir;
  options.hash_bits = hash_bits;
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  std::string error;
  const CheckSummary s = CheckSource(source, options, out, error);
  std::fclose(out);
  EXPECT_FALSE(s.read_failed) << error;
  verdict = s.verdict;
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST_F(BoundedList, SpilledRunsAndCutHashesDecideAsInMemory) {
  ASSERT_EQ(records_.size(), 103u);
  const std::string tmpdir = dir_ + "/spill";
  ASSERT_EQ(std::system(("mkdir -p '" + tmpdir + "'").c_str()), 0);
  const std::string path = dir_ + "/variant.txt";
  for (const Variant& v : Variants()) {
    std::vector<RecordText> r = records_;
    v.change(r);
    WriteText(path, JoinRecords(r));
    Verdict expected_verdict;
    const std::string expected = CheckInMemory(path, expected_verdict);
    EXPECT_EQ(expected_verdict, v.verdict) << v.name;
    EXPECT_TRUE(Has(expected, v.finding)) << v.name << "\n" << expected;
    // One byte of memory: one code per run.  Hash bits 0: every hash equal.
    for (const std::size_t memory : {std::size_t{1}, std::size_t{5000}, std::size_t{1} << 26})
      for (const int bits : {64, 3, 0}) {
        Verdict verdict;
        EXPECT_EQ(CheckStreamed(path, memory, bits, tmpdir, verdict), expected)
            << v.name << ", memory " << memory << ", hash bits " << bits;
        EXPECT_EQ(verdict, v.verdict) << v.name;
      }
  }
  // The runs went to unnamed files: nothing is left in the folder.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + tmpdir + "')\"").c_str()), 0);
}

TEST_F(BoundedList, MergeInTinyMemoryAndCompressedOutputGiveTheSameBytes) {
  const std::string work = dir_ + "/merge";
  ASSERT_EQ(std::system(("mkdir -p '" + work + "/spill'").c_str()), 0);
  // A shuffled, permuted list with a duplicate, split over two files.
  std::vector<RecordText> r = records_;
  std::mt19937_64 rng(3);
  std::shuffle(r.begin(), r.end(), rng);
  for (std::size_t i = 0; i < r.size(); i += 3) r[i] = Permuted(r[i], i, std::to_string(i + 1));
  r.push_back(Permuted(r[17], 99, "999"));
  WriteText(work + "/a.txt", JoinRecords({r.begin(), r.begin() + 50}));
  WriteText(work + "/b.txt", JoinRecords({r.begin() + 50, r.end()}));
  const Outcome plain = RunSdcodes(work, "merge a.txt b.txt -o plain");
  ASSERT_EQ(plain.status, kExitSuccess) << plain.err;
  const Outcome tiny = RunSdcodes(work, "merge --memory 4K --tmpdir spill a.txt b.txt -o tiny");
  ASSERT_EQ(tiny.status, kExitSuccess) << tiny.err;
  WriteCompressed(work + "/b.txt.zst", ReadText(work + "/b.txt"));
  const Outcome packed =
      RunSdcodes(work, "merge --compress --memory 4K a.txt b.txt.zst -o packed");
  ASSERT_EQ(packed.status, kExitSuccess) << packed.err;
  EXPECT_TRUE(Has(plain.out, "103 codes of length 26")) << plain.out;
  EXPECT_TRUE(Has(plain.err, "is equivalent to")) << plain.err;
  EXPECT_EQ(tiny.err, plain.err);
  // The merge ends with the verdict of the list it wrote.
  EXPECT_TRUE(Has(plain.out, "\nverdict: complete\n")) << plain.out;
  for (const char* kind : {"M", "S"}) {
    const std::string expected = ReadText(work + "/plain" + kind + ".txt");
    EXPECT_EQ(ReadText(work + "/tiny" + kind + ".txt"), expected) << kind;
    EXPECT_EQ(ReadThroughInput(work + "/packed" + kind + ".txt.zst"), expected) << kind;
    EXPECT_NE(ReadText(work + "/packed" + kind + ".txt.zst"), expected) << kind;
  }
  EXPECT_EQ(ReadText(work + "/tinyMas.txt"), ReadText(work + "/plainMas.txt"));
  EXPECT_EQ(ReadText(work + "/packedMas.txt"), ReadText(work + "/plainMas.txt"));
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + work + "/spill')\"").c_str()), 0);
  // export sorts the same way: the same file in 4 KiB.
  for (const char* format : {"json", "gap"}) {
    const std::string f = format;
    ASSERT_EQ(RunSdcodes(work, "export --format " + f + " a.txt b.txt -o plain." + f).status,
              kExitSuccess);
    ASSERT_EQ(RunSdcodes(work, "export --format " + f + " --memory 4K --tmpdir spill a.txt "
                               "b.txt.zst -o tiny." + f).status,
              kExitSuccess);
    EXPECT_EQ(ReadText(work + "/tiny." + f), ReadText(work + "/plain." + f)) << f;
    EXPECT_TRUE(Has(ReadText(work + "/plain." + f), "103")) << f;
  }
  // A compressed merged list checks as complete.
  const Outcome check = RunSdcodes(work, "check packedM.txt.zst");
  EXPECT_EQ(check.status, kExitSuccess) << check.out;
}

TEST_F(BoundedList, CompressedListsReadAsTheirTextAndCutStreamsAsCutFiles) {
  const std::string work = dir_ + "/zst";
  ASSERT_EQ(std::system(("mkdir -p '" + work + "/plain' '" + work + "/packed'").c_str()), 0);
  // Many permuted copies, so that the compressed stream has many blocks and
  // a cut leaves some of the text (a block is decoded once it is whole).
  std::vector<RecordText> copies;
  for (int i = 0; i < 30; ++i)
    for (std::size_t j = 0; j < records_.size(); ++j)
      copies.push_back(Permuted(records_[j], 1000 * i + j, std::to_string(copies.size() + 1)));
  const std::string text = JoinRecords(copies);
  const std::string compressed_path = work + "/whole.zst";
  WriteCompressed(compressed_path, text);
  const std::string compressed = ReadText(compressed_path);
  ASSERT_LT(compressed.size(), text.size() / 4);

  struct Case {
    const char* name;
    std::string bytes;    // the compressed file
    int status;
    const char* finding;  // printed by both checks
  };
  const std::vector<Case> cases = {
      {"whole", compressed, kExitCheckInvalid, "equivalent pairs: 2987\n"},
      {"cut inside a frame", compressed.substr(0, compressed.size() * 3 / 5), kExitCheckInvalid,
       "the file ends inside the record of line "},
  };
  for (const Case& c : cases) {
    // The same name in both folders: the compressed one is known by its
    // magic number.  Its text, as far as it goes, is the plain file.
    WriteText(work + "/packed/list.txt", c.bytes);
    const std::string seen = ReadThroughInput(work + "/packed/list.txt");
    ASSERT_EQ(text.compare(0, seen.size(), seen), 0) << c.name;
    WriteText(work + "/plain/list.txt", seen);
    const Outcome packed = RunSdcodes(work + "/packed", "check -j 2 list.txt");
    const Outcome plain = RunSdcodes(work + "/plain", "check -j 2 list.txt");
    EXPECT_EQ(packed.status, c.status) << c.name << "\n" << packed.out << packed.err;
    EXPECT_TRUE(Has(packed.out, c.finding)) << c.name << "\n" << packed.out;
    EXPECT_EQ(packed.out, plain.out) << c.name;
    EXPECT_EQ(packed.status, plain.status) << c.name;
  }

  // Damaged data (a byte changed in the middle) is a read error, not a list.
  std::string damaged = compressed;
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5a);
  WriteText(work + "/packed/damaged.txt.zst", damaged);
  const Outcome bad = RunSdcodes(work + "/packed", "check damaged.txt.zst");
  EXPECT_EQ(bad.status, kExitInputUnreadable) << bad.out << bad.err;
  EXPECT_TRUE(Has(bad.err, "damaged.txt.zst")) << bad.err;
}

// The programs read a compressed input file as its text, and with
// --compress write their M and S files compressed: the text of every output
// file of a run is the same.  The compressed input has the plain one's name
// (known by its magic number), since the runs name their input.
TEST_F(BoundedList, ProgramsReadAndWriteCompressedLists) {
  const std::string work = dir_ + "/programs";
  ASSERT_EQ(std::system(("mkdir -p '" + work + "/plain' '" + work + "/packed' '" + work +
                         "/written'").c_str()),
            0);
  // The 16 codes of length 20, extended to length 24.
  ClassifyD6(work, 10);
  const std::string input = ReadText(work + "/1M.txt");
  WriteText(work + "/plain/L20", input);
  WriteCompressed(work + "/packed/L20", input);
  WriteText(work + "/written/L20", input);
  struct Run {
    const char* dir;
    const char* flags;
    const char* suffix;  // of the M and S files
  };
  const Run runs[] = {{"plain", "", ".txt"}, {"packed", "", ".txt"},
                      {"written", " --compress", ".txt.zst"}};
  for (const Run& run : runs) {
    const std::string dir = work + "/" + run.dir;
    const std::string cmd = "cd '" + dir + "' && '" SDCODES_D6_EXE "' --input L20 --target 12" +
                            run.flags + " >console.out 2>&1 </dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadText(dir + "/console.out");
  }
  for (const Run& run : runs)
    for (const char* kind : {"M", "S", "R", "Mas"}) {
      const std::string name = std::string("/1") + kind + ".txt";
      const std::string expected = ReadText(work + "/plain" + name);
      EXPECT_FALSE(expected.empty()) << name;
      const bool packed = std::string(kind) == "M" || std::string(kind) == "S";
      const std::string path = work + "/" + run.dir + "/1" + kind + (packed ? run.suffix : ".txt");
      EXPECT_EQ(ReadThroughInput(path), expected) << path;
    }
  EXPECT_NE(ReadText(work + "/written/1M.txt.zst"), ReadText(work + "/plain/1M.txt"));
#ifdef SDCODES_MPI_D6_EXE
  for (const Run& run : runs) {
    const std::string dir = work + "/" + run.dir;
    WriteText(dir + "/menuMPI6", dir + "/\nL20\n12\n1000\n1\n1\n");
    const std::string cmd = "cd '" + dir + "' && " + MpiLauncher() + " -np 3 '" SDCODES_MPI_D6_EXE
                            "'" + run.flags + " </dev/null >mpirun.out 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadText(dir + "/mpirun.out");
  }
  // The ranks share the work as they ask for it: the merged lists are the
  // same, and the master's totals.
  for (const Run& run : runs) {
    std::string files;
    for (int r = 0; r < 3; ++r) files += " cpu" + std::to_string(r) + "_i1M" + run.suffix;
    const Outcome o = RunSdcodes(work + "/" + run.dir, "merge" + files + " -o all");
    EXPECT_EQ(o.status, kExitSuccess) << run.dir << "\n" << o.err;
  }
  for (const Run& run : runs)
    for (const char* name :
         {"/allM.txt", "/allS.txt", "/allMas.txt", "/cpu0_i1R.txt", "/cpu0_i1Mas.txt"})
      EXPECT_EQ(ReadText(work + "/" + run.dir + name), ReadText(work + "/plain" + name))
          << run.dir << name;
#endif
}

// A run that stops inside an input record cuts its M and S files back to
// the checkpoint before it; a compressed file is cut back the same way, so
// its text is what the plain file holds.
TEST(CompressedRunFiles, RollBackCutsTheTextBackToTheCheckpoint) {
  const std::string dir = TempDir("rollback");
  GeneratorState& s = GlobalState();
  std::string texts[2];
  for (const bool compress : {false, true}) {
    const std::string m = dir + (compress ? "/M.zst" : "/M.txt");
    const std::string sf = dir + (compress ? "/S.zst" : "/S.txt");
    s.run.m_file = std::fopen(m.c_str(), "w");
    s.run.s_file = std::fopen(sf.c_str(), "w");
    if (compress) {
      s.run.m_file = OpenZstdWriterOwning(s.run.m_file);
      s.run.s_file = OpenZstdWriterOwning(s.run.s_file);
    }
    ASSERT_NE(s.run.m_file, nullptr);
    InputCheckpoint c;
    for (int record = 0; record < 3; ++record) {
      SaveCheckpoint(s, c);
      // Enough text that some of it leaves the stdio buffer before the cut.
      for (int line = 0; line < 5000; ++line) {
        std::fprintf(s.run.m_file, "record %d line %d\n", record, line);
        std::fprintf(s.run.s_file, "? %d %d\n", record, line);
      }
    }
    EXPECT_TRUE(RollBack(s, c)) << compress;  // the third record is taken back
    std::fputs("END \n", s.run.m_file);
    std::fputs("END \n", s.run.s_file);
    ASSERT_EQ(std::fclose(s.run.m_file), 0);
    ASSERT_EQ(std::fclose(s.run.s_file), 0);
    s.run.m_file = s.run.s_file = nullptr;
    texts[compress] = ReadThroughInput(m) + ReadThroughInput(sf);
  }
  EXPECT_EQ(texts[1], texts[0]);
  EXPECT_TRUE(Has(texts[0], "record 1 line 4999\nEND \n"));
  EXPECT_FALSE(Has(texts[0], "record 2"));
  RemoveDir(dir);
}

// sdcodes run --compress: the intervals write compressed files, the merged
// list is compressed, and its text and the verdict are the plain run's.
TEST_F(BoundedList, RunWritesCompressedIntervalsAndList) {
  const std::string work = dir_ + "/run";
  ASSERT_EQ(std::system(("mkdir -p '" + work + "'").c_str()), 0);
  ClassifyD6(work, 10);
  Outcome outcomes[2];
  for (const bool compress : {false, true}) {
    const std::string rundir = compress ? "packed" : "plain";
    outcomes[compress] =
        RunSdcodes(work, "run --distance 6 --input 1M.txt --target 12 --interval-size 5 " +
                             std::string(compress ? "--compress " : "") + rundir);
    EXPECT_EQ(outcomes[compress].status, kExitSuccess) << outcomes[compress].err;
  }
  EXPECT_EQ(outcomes[1].out, outcomes[0].out);
  EXPECT_TRUE(Has(outcomes[0].out, "codes: 55\n")) << outcomes[0].out;
  for (const char* kind : {"M", "S"})
    EXPECT_EQ(ReadThroughInput(work + "/packed/" + kind + ".txt.zst"),
              ReadText(work + "/plain/" + kind + ".txt"))
        << kind;
  EXPECT_EQ(ReadText(work + "/packed/Mas.txt"), ReadText(work + "/plain/Mas.txt"));
  EXPECT_EQ(std::system(("ls '" + work + "/packed/intervals/1/'*M.txt.zst >/dev/null").c_str()), 0);
}

}  // namespace
