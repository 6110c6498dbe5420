// sdcodes check FILE...: verifies a list independently of the programs that
// made it and ends with "verdict: complete|partial|invalid".
#include <cstdio>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "run/generator_state.h"
#include "run/input_file.h"
#include "run/input_open.h"
#include "sdcodes/commands.h"
#include "sdcodes/list_files.h"
#include "sdcodes/lists/list_check.h"

namespace sdcodes {

namespace {

// A list is of one length: files of different lengths are refused before
// anything is analysed, naming each file with its length (that of its first
// record), instead of a count of "codes of length" the first file has.  Only
// the first record of each file is read, so this costs nothing on lists of
// any size.
int FirstRecordLength(const std::string& path) {
  std::FILE* in = nullptr;
  int error = 0;
  // A file that cannot be opened gives 0, which the caller skips; reporting it is the work of
  // CheckListFilesOpen, called earlier.
  if (OpenInputFile(path.c_str(), in, error) != InputOpen::kOpened) return 0;
  RecordScan scan = StartScan(in, kListRecordRules);
  GeneratorMatrix m{};
  RecordStatus status = RecordStatus::kComplete;
  const bool found = NextRecord(scan, m, status);
  std::fclose(in);
  // 0 stands for no usable length: no record found, or a length outside 1 to kMaxLength. The
  // record's status is not consulted, since judging the record is left to the full check.
  return found && scan.n > 0 && scan.n <= kMaxLength ? static_cast<int>(scan.n) : 0;
}

// Compares each usable length with the first one found. Lengths 0, 24, 24, 22 set first to 24,
// skip the 0 and refuse the list at 22. The text names every file with a usable length, so it is
// collected before it is known whether it will be needed.
void RefuseMixedLengths(const std::vector<std::string>& files) {
  std::string lengths;
  bool mixed = false;
  int first = 0;
  for (const std::string& file : files) {
    const int n = FirstRecordLength(file);
    if (n == 0) continue;
    if (first == 0) first = n;
    mixed = mixed || n != first;
    lengths += (lengths.empty() ? "" : ", ") + file + " length " + std::to_string(n);
  }
  if (!mixed) return;
  std::fprintf(stderr, "sdcodes check: the files hold codes of different lengths (%s); a list "
                       "is checked one length at a time\n",
               lengths.c_str());
  throw CLI::RuntimeError(kExitCheckInvalid);
}

}  // namespace

// Only registers the subcommand; no file is touched until the parser runs the callback.
void AddCheckCommand(CLI::App& app) {
  struct Options {
    std::vector<std::string> files;
    ScanOptions scan;
    bool quiet = false;
    // The range check below applies only to a value that was given, so 0 here means that the list
    // makes no claim about its minimum distance.
    int min_distance = 0;
  };
  // The parser writes into these fields and runs the callback after this function has returned.
  // The callback holds its own copy of the shared pointer, which keeps them alive until then.
  auto options = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "check",
      "Check a list of codes (M files of any of the four programs, console or per-rank MPI "
      "files, any intervals) as one list: per record n = 2k, independent self-orthogonal rows, "
      "the weight counts A2..A8, minimum distance, type and |Aut C| recomputed (nauty); no two "
      "codes equivalent; the exact mass against the mass formula (N(n) when some code has words "
      "of weight 2, N>=4(n) when none has, M4(n) for the weight-4 sum when every code has "
      "minimum distance 4).  Prints the findings, a table by minimum distance and type and by "
      "|Aut C|, and ends with 'verdict: complete', 'verdict: partial' or 'verdict: invalid' "
      "(exit status 0, 20 or 21).  The files may be zstd-compressed (.zst).  Lists of any "
      "size are read as they are checked: memory is bounded by --memory, beyond which the "
      "per-code data spills in sorted runs to --tmpdir.");
  sub->add_option("FILE", options->files, "M files of one length")->required();
  sub->add_option("-j,--jobs", options->scan.jobs, "threads (default: the usable CPUs)")
      ->check(CLI::NonNegativeNumber);
  AddMemoryOptions(sub, options->scan);
  sub->add_flag("-q,--quiet", options->quiet, "no progress line on standard error");
  sub->add_option("--min-distance", options->min_distance,
                  "the list claims every code of minimum distance >= D (a run with "
                  "--min-distance D): a code below D is invalid, and the mass is compared with "
                  "N(n) for D = 2, N>=4(n) for D = 4; for D >= 6 no formula counts these codes "
                  "and a valid list ends with 'verdict: filtered' (exit status 0)")
      ->option_text("D")
      ->check(CLI::Range(2, kMaxLength));
  // The order matters: first that the files open, then that their lengths agree, and only then the
  // costly scan. Each step that fails throws its exit status, so the later ones do not run.
  sub->callback([options]() {
    const int status = CheckListFilesOpen(options->files, "check");
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
    RefuseMixedLengths(options->files);
    ListSource source;
    source.paths = options->files;
    options->scan.progress = !options->quiet;
    options->scan.min_distance = options->min_distance;
    std::string error;
    const CheckSummary summary = CheckSource(source, options->scan, stdout, error);
    // Puts the findings out before an error message or an exception follows.
    std::fflush(stdout);
    // Tested before the verdict, because a list that was not read to its end has no verdict to
    // report. A failed spill to the temporary directory counts as an output error, the rest as
    // unreadable input.
    if (summary.read_failed) {
      std::fprintf(stderr, "sdcodes check: %s\n", error.c_str());
      throw CLI::RuntimeError(summary.spill_failed ? kExitOutputWrite : kExitInputUnreadable);
    }
    // Returning leaves the exit status at success, so a filtered list ends like a complete one.
    switch (summary.verdict) {
      case Verdict::kComplete:
      case Verdict::kFiltered:
        return;
      case Verdict::kPartial:
        throw CLI::RuntimeError(kExitCheckPartial);
      case Verdict::kInvalid:
        throw CLI::RuntimeError(kExitCheckInvalid);
    }
  });
}

}  // namespace sdcodes
