// Output files of a run and the end-of-run report.
//
// M: generator matrices of the codes found (valid input for a later run),
// S: one summary line per code, R: the counters, Mas: the mass-formula sums
// next to their closed-form right-hand sides, "rr.2" (console programs): a
// single line feed.
#include "run/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "large/large.h"
#include "large/mass.h"
#include "run/console.h"
#include "run/mas_file.h"
#include "run/zstd_stream.h"

namespace sdcodes {

namespace {

// Keeps the files of a distance-4 run apart from those of another run with the same prefix and
// interval.
const char* FileSuffix() { return kDistance4 ? "_d4.txt" : ".txt"; }

// Sets the index that names, pending descriptors and failures share: 0 is M, 1 S, 2 R, 3 Mas, 4
// "rr.2". The double pointer lets a caller store or clear the stream in s.
std::FILE** RunFile(GeneratorState& s, int index) {
  std::FILE** const files[kOutputFiles] = {&s.run.m_file, &s.run.s_file, &s.run.r_file,
                                           &s.run.mas_file, &s.run.rr_file};
  return files[index];
}

// Only the first failure of a run is reported and remembered; later ones return at once. An error
// of 0 means that the cause is not known and is worded as "write error".
void NoteWriteFailure(GeneratorState& s, int index, int error) {
  if (s.run.run_files.write_failed) return;
  s.run.run_files.write_failed = true;
  s.run.run_files.failed_file = index;
  char text[kOutputNameSize + 200];
  std::snprintf(text, sizeof text,
                "\nERROR: the output file \"%s\" could not be written completely "
                "(%s); the results of this run are incomplete.\n",
                s.run.run_files.names[index], error != 0 ? std::strerror(error) : "write error");
  ReportFailure(s, text);
}

// Closes a file of the run; a write that failed on the way (a full disk)
// is reported with the file's name.
void CloseFile(GeneratorState& s, int index) {
  std::FILE*& f = *RunFile(s, index);
  if (f == nullptr) return;
  // Read before the flush: a write that failed earlier may leave nothing in the buffer, so a flush
  // that succeeds does not prove the file whole.
  const bool failed = std::ferror(f) != 0;
  // Cleared so that an old errno is not reported as the cause of this failure.
  errno = 0;
  const bool flushed = std::fflush(f) == 0;
  const int error = errno;
  // fclose stands first in the condition so that it runs whatever the other two tests say.
  if (std::fclose(f) != 0 || failed || !flushed) NoteWriteFailure(s, index, error);
  f = nullptr;
}

// A null stream is skipped, so the reports need no test of their own for a file that is not open.
void Put(std::FILE* f, const char* text) {
  if (f != nullptr) std::fputs(text, f);
}

void PutLarge(std::FILE* f, const Large& a) {
  if (f != nullptr) PrintFileLarge(a, f);
}

// An output file opened for writing but not yet truncated.
struct PendingFile {
  int fd;
  bool created;  // it did not exist before this run
};

// Undoes the first count opens. Files that this run created are removed; files that were there
// before keep their content, because nothing is truncated until every open has succeeded.
void AbandonPending(PendingFile* pending, int count, const RunFileState& files) {
  for (int i = 0; i < count; ++i) {
    close(pending[i].fd);
    if (pending[i].created) unlink(files.names[i]);
  }
}

}  // namespace

// kind follows the order of RunFile. Without the distance-4 suffix, prefix "out" and interval 3
// give "out3M.txt" for a negative rank (a console run) and "outcpu2_i3M.txt" for rank 2. False
// when the name did not fit and was cut.
bool RunFileName(char* out, std::size_t size, const char* prefix, int rank,
                 int interval, int kind) {
  const char* const kinds[4] = {"M", "S", "R", "Mas"};
  const int len =
      rank < 0 ? std::snprintf(out, size, "%s%d%s%s", prefix, interval, kinds[kind],
                               FileSuffix())
               : std::snprintf(out, size, "%scpu%d_i%d%s%s", prefix, rank, interval,
                               kinds[kind], FileSuffix());
  return len > 0 && static_cast<std::size_t>(len) < size;
}

// Compares device and inode, not the text of the paths, so "./a" and "a", or two hard links, count
// as one file. An output that does not exist yet makes stat fail and gives false.
bool SameFile(const char* a, const char* b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Three passes: settle and check the names, open every file, then truncate and attach the streams.
// A refusal in the first two leaves existing files as they were. A failure in the third no longer
// changes the return value; it is noted in write_failed, which RunFilesWritable tests.
ExitStatus OpenRunFiles(GeneratorState& s, const char* prefix, int rank,
                        const char* input_path) {
  RunFileState& files = s.run.run_files;
  files.write_failed = false;
  files.failed_file = -1;
  // "rr.2" belongs to console runs, so an MPI rank opens only the first four files.
  const int count = rank < 0 ? kOutputFiles : 4;
  char text[2 * kOutputNameSize + 200];
  for (int f = 0; f < count; ++f) {
    bool fits = f < 4 ? RunFileName(files.names[f], kOutputNameSize, prefix, rank,
                                          s.run.interval_number, f)
                            : std::snprintf(files.names[f], kOutputNameSize, "rr.2") > 0;
    if (fits && files.compress && f < 2) {
      std::strncat(files.names[f], ".zst", kOutputNameSize - 1 - std::strlen(files.names[f]));
      // strncat cuts without a sign, and a cut name fills all kOutputNameSize - 1 characters; a
      // name of exactly that length is therefore refused too.
      fits = std::strlen(files.names[f]) < static_cast<std::size_t>(kOutputNameSize - 1);
    }
    if (!fits) {
      std::snprintf(text, sizeof text,
                    "\nERROR: the name of output file %d of the run is longer than %d "
                    "characters; the run does not start.\n",
                    f + 1, kOutputNameSize - 1);
      ReportFailure(s, text);
      return kExitOutputCreate;
    }
    // Tested after ".zst" is added, so the name compared is the one that will be opened.
    if (input_path != nullptr && SameFile(input_path, files.names[f])) {
      std::snprintf(text, sizeof text,
                    "\nERROR: the input file \"%s\" is the output file \"%s\" of this "
                    "run, which would overwrite it before it is read; the run does not "
                    "start (copy the input or choose another interval).\n",
                    input_path, files.names[f]);
      ReportFailure(s, text);
      return kExitInputIsOutput;
    }
  }
  // Clears the names this run does not use, so none remains from an earlier run.
  for (int f = count; f < kOutputFiles; ++f) files.names[f][0] = '\0';

  // Open every file first, without truncating anything.
  PendingFile pending[kOutputFiles];
  for (int f = 0; f < count; ++f) {
    // O_NONBLOCK: a FIFO in the way must refuse, not hang the run.
    constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;
    bool created = true;
    // O_EXCL tells a new file from an old one in a single step: success means that this run
    // created it, EEXIST leads to a plain open. AbandonPending deletes by that answer.
    int fd = open(files.names[f], kFlags | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = open(files.names[f], kFlags);
    }
    if (fd < 0) {
      // Saved before AbandonPending, whose calls may change errno. Its count f covers the files
      // opened so far and leaves out the one that failed.
      const int error = errno;
      AbandonPending(pending, f, files);
      std::snprintf(text, sizeof text,
                    "\nERROR: the output file \"%s\" cannot be created (%s); the run "
                    "does not start and no file of it is changed.\n",
                    files.names[f], std::strerror(error));
      ReportFailure(s, text);
      return kExitOutputCreate;
    }
    pending[f] = PendingFile{fd, created};
  }
  for (int f = 0; f < count; ++f) {
    const int fd = pending[f].fd;
    struct stat st {};
    // ftruncate fails on a device such as /dev/null, so only regular files are cut.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
      NoteWriteFailure(s, f, errno);
    }
    const int flags = fcntl(fd, F_GETFL);
    // From here on a write should wait, not fail with EAGAIN.
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "w");
    if (file != nullptr && files.compress && f < 2) file = OpenZstdWriterOwning(file);
    if (file == nullptr) {
      close(fd);
      NoteWriteFailure(s, f, errno);
    }
    *RunFile(s, f) = file;
  }
  if (s.run.rr_file != nullptr) std::fputs("\n", s.run.rr_file);
  // One of the blank lines at the head of the Mas file, which ReadMasText drops.
  if (s.run.mas_file != nullptr) std::fputs("\n", s.run.mas_file);
  return kExitSuccess;
}

// Looks at the error flags without flushing, so text still in a buffer is not tested yet;
// CloseFile does that. Once a failure is noted, the answer stays false until OpenRunFiles clears
// it.
bool RunFilesWritable(GeneratorState& s) {
  for (int f = 0; f < kOutputFiles; ++f) {
    std::FILE* file = *RunFile(s, f);
    if (file != nullptr && std::ferror(file)) NoteWriteFailure(s, f, 0);
  }
  return !s.run.run_files.write_failed;
}

void WriteTraceLine(GeneratorState& s) {
  // The line holds no '?', so a scan of the M file for records passes over it.
  if (s.run.m_file != nullptr) std::fprintf(s.run.m_file, " %" PRId64 " RRRreadmat \n  ", s.run.matrix_number);
}

namespace {

// The text of v as printf's "%d" writes it, at out (room for 11 characters);
// returns the end.
char* AppendDecimal(char* out, std::int32_t v) {
  // The longest value, "-2147483648", takes exactly 11 characters. to_chars writes no terminating
  // null, so the returned end is the only mark of the length.
  return std::to_chars(out, out + 11, v).ptr;
}

// The weight counts of weights 2, 4, 6, 8, each followed by a space.
char* AppendWeightCounts(char* out, const std::int32_t* weight_counts) {
  // The array is indexed by the weight itself: entries 0, 3, 0, 4 at indices 2, 4, 6, 8 give "0 3
  // 0 4 ".
  for (int w = 2; w <= 8; w += 2) {
    out = AppendDecimal(out, weight_counts[w]);
    *out++ = ' ';
  }
  return out;
}

void PutText(std::FILE* f, const char* begin, const char* end) {
  // A short write sets the stream's error flag, which RunFilesWritable and CloseFile read later.
  // Unlike Put, this needs an open stream.
  std::fwrite(begin, 1, static_cast<std::size_t>(end - begin), f);
}

}  // namespace

// The records are formed in a buffer and written with one call per part
// instead of one printf per matrix entry (the M file is most of what a run
// writes); the bytes are those of "%d" for every number.
void WriteCodeRecord(GeneratorState& s) {
  const GeneratorMatrix& m = s.run.current_matrix;
  const int k = m.k;
  const int n = m.n;
  // Room for every entry of the largest matrix as a full "%d" with its line
  // feed, and for the header and the weight line.
  char text[kRows * (kColumns * 11 + 1) + 64];
  if (s.run.print_matrices && s.run.m_file != nullptr) {
    char* out = text;
    *out++ = '?';
    *out++ = ' ';
    // With k = 4 and n = 8 this part of the header becomes "? 4 8 2 ".
    out = AppendDecimal(out, k);
    *out++ = ' ';
    out = AppendDecimal(out, n);
    *out++ = ' ';
    *out++ = '2';
    *out++ = ' ';
    // Must go out now, because the two large numbers after it are printed straight to the stream;
    // the buffer is then used again from its start for the rows.
    PutText(s.run.m_file, text, out);
    PrintFileLarge(s.run.code_number, s.run.m_file);
    std::fputs(" ", s.run.m_file);
    PrintFileLarge(s.canon.aut_order, s.run.m_file);
    out = text;
    *out++ = '\n';
    // The distance-4 programs write the rows from the last to the first.
    for (int r = 1; r <= k && r < kRows; ++r) {
      // With k = 3 the distance-4 order is 3, 2, 1. Rows and columns count from 1 here.
      const int row = kDistance4 ? k + 1 - r : r;
      const std::int32_t* entry = m.entries[row];
      // The bounds kColumns and kRows keep the text within the buffer sized from them.
      for (int c = 1; c <= n && c < kColumns; ++c) {
        const std::int32_t e = entry[c];
        // 0 and 1 need no conversion; another value is still written in full.
        if (e == 0 || e == 1) *out++ = static_cast<char>('0' + e);
        else out = AppendDecimal(out, e);
      }
      *out++ = '\n';
    }
    out = AppendWeightCounts(out, s.analysis.weight_counts);
    *out++ = '\n';
    PutText(s.run.m_file, text, out);
  }
  // Does not depend on print_matrices, so a run that writes no matrices still gets its summary
  // line.
  if (s.run.s_file != nullptr) {
    char* out = text;
    *out++ = '?';
    *out++ = ' ';
    out = AppendWeightCounts(out, s.analysis.weight_counts);
    PutText(s.run.s_file, text, out);
    PrintFileLarge(s.canon.aut_order, s.run.s_file);
    std::fputs("\n", s.run.s_file);
  }
}

namespace {

// The lines of R carry no labels, so their order is their meaning. The count of inequivalent codes
// is a parameter because rank 0 of an MPI run writes the total there, not its own.
void WriteCounters(GeneratorState& s, std::uint64_t inequivalent) {
  std::FILE* r = s.run.r_file;
  if (r == nullptr) return;
  PrintFileLarge(s.run.code_number, r);
  std::fputs("\n", r);
  std::fprintf(r, "%lu \n", static_cast<unsigned long>(s.run.generated_codes));
  std::fprintf(r, "%lu \n", static_cast<unsigned long>(s.run.canonical_forms));
  std::fprintf(r, "%lu \n", static_cast<unsigned long>(inequivalent));
  std::fprintf(r, "%lu \n", static_cast<unsigned long>(s.run.distance8_levels));
}

// ReadMasText finds these sums by position, so their order must stay, and weight 8 keeps its line
// even when that line says NONE.
void PutSums(GeneratorState& s, bool none_for_8) {
  std::FILE* mas = s.run.mas_file;
  Put(mas, "\n");
  PutLarge(mas, s.mass.lnum2);
  Put(mas, "\n");
  PutLarge(mas, s.mass.lnum4);
  Put(mas, "\n");
  PutLarge(mas, s.mass.lnum6);
  Put(mas, "\n");
  if (none_for_8) {
    Put(mas, "NONE \n");
  } else {
    PutLarge(mas, s.mass.lnum8);
  }
  Put(mas, "\n");
  PutLarge(mas, s.mass.lnumall);
  Put(mas, "\n ");
}

}  // namespace

// Prints the sums and right-hand sides to standard output and writes them to Mas, then fills R,
// ends the files and closes them. The run's output streams are null afterwards.
void WriteRunReport(GeneratorState& s) {
  // The length is twice the dimension: dimension 4 gives n = 8, where the weight-8 entries become
  // NONE.
  const std::uint32_t n = static_cast<std::uint32_t>(2 * s.run.target_dimension);
  const bool length8 = n == 8;

  std::printf("%" PRIu64 "\n", s.run.inequivalent_codes);
  PrintLarge(s.run.code_number);
  std::fputs("\nsum2: ", stdout);
  PrintLarge(s.mass.lnum2);
  std::fputs("\nsum4: ", stdout);
  PrintLarge(s.mass.lnum4);
  std::fputs("\nsum6: ", stdout);
  PrintLarge(s.mass.lnum6);
  std::fputs("\nsum8: ", stdout);
  if (length8) {
    std::fputs("NONE ", stdout);
  } else {
    PrintLarge(s.mass.lnum8);
  }
  std::fputs("\naut sum:", stdout);
  PrintLarge(s.mass.lnumall);
  std::fputs("\n\n", stdout);

  PutSums(s, length8);

  Large value{};
  static const char* const kConsoleLabels[4] = {
      "mass product right 2 = ", "mass product right 4 = ",
      "mass product right 6 = ", "mass product right 8 = "};
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t w = static_cast<std::uint32_t>(2 * (i + 1));
    std::fputs(kConsoleLabels[i], stdout);
    if (w == 8 && length8) {
      std::fputs("NONE ", stdout);
      // The label is needed here as well: ReadMasText rejects a file in which one of the
      // right-hand sides is missing.
      Put(s.run.mas_file, kMasRightLabels[i]);
      Put(s.run.mas_file, "NONE \n");
    } else {
      MassProductRight(value, n, w);
      PrintLarge(value);
      // The Mas labels begin with their own line feed, so none is written after the value.
      Put(s.run.mas_file, kMasRightLabels[i]);
      PutLarge(s.run.mas_file, value);
    }
    std::fputs("\n", stdout);
  }
  std::fputs("mass without binomial:", stdout);
  MassWithoutBinomial(n, value);
  PrintLarge(value);
  std::fputs("\n", stdout);
  Put(s.run.mas_file, kMasMassLabelConsole);
  PutLarge(s.run.mas_file, value);

  WriteCounters(s, s.run.inequivalent_codes);

  Put(s.run.r_file, "END \n");
  Put(s.run.m_file, "END \n");
  Put(s.run.s_file, "END \n");
  std::fflush(stdout);
  // The END lines must come first: CloseFile sets each stream to null, and Put would then write
  // nothing.
  for (int f : {4, 0, 1, 2, 3}) CloseFile(s, f);  // "rr.2", M, S, R, Mas
}

// The report of one MPI rank, with nothing on standard output. Weight 8 gets a number at every
// length here, as PutSums is told not to write NONE and the loop has no case for n = 8.
void WriteRunReportMpi(GeneratorState& s, int rank, std::uint64_t total_inequivalent) {
  const std::uint32_t n = static_cast<std::uint32_t>(2 * s.run.target_dimension);
  PutSums(s, false);

  Large value{};
  for (int i = 0; i < 4; ++i) {
    MassProductRight(value, n, static_cast<std::uint32_t>(2 * (i + 1)));
    Put(s.run.mas_file, kMasRightLabels[i]);
    PutLarge(s.run.mas_file, value);
  }
  MassWithoutBinomial(n, value);
  Put(s.run.mas_file, kMasMassLabelMpi);
  PutLarge(s.run.mas_file, value);

  WriteCounters(s, rank == 0 ? total_inequivalent : s.run.inequivalent_codes);

  Put(s.run.log_file, "END \n");
  Put(s.run.r_file, "END \n");
  Put(s.run.m_file, "END \n");
  Put(s.run.s_file, "END \n");
  Put(s.run.log_file, "it=find(6) \n");
  for (int f = 0; f < 4; ++f) CloseFile(s, f);
  // The log is not among RunFile's streams, so it is closed separately, after the others.
  if (s.run.log_file != nullptr) std::fclose(s.run.log_file);
  s.run.log_file = nullptr;
}

}  // namespace sdcodes
