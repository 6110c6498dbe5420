// sdcodes check FILE...: verifies a list independently of the programs that
// made it and ends with "verdict: complete|partial|invalid".
#include <cstdio>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "sdcodes/commands.h"
#include "sdcodes/list_files.h"
#include "sdcodes/lists/list_check.h"

namespace sdcodes {

void AddCheckCommand(CLI::App& app) {
  struct Options {
    std::vector<std::string> files;
    ScanOptions scan;
    bool quiet = false;
  };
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
  sub->callback([options]() {
    const int status = CheckListFilesOpen(options->files, "check");
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
    ListSource source;
    source.paths = options->files;
    options->scan.progress = !options->quiet;
    std::string error;
    const CheckSummary summary = CheckSource(source, options->scan, stdout, error);
    std::fflush(stdout);
    if (summary.read_failed) {
      std::fprintf(stderr, "sdcodes check: %s\n", error.c_str());
      throw CLI::RuntimeError(summary.spill_failed ? kExitOutputWrite : kExitInputUnreadable);
    }
    switch (summary.verdict) {
      case Verdict::kComplete:
        return;
      case Verdict::kPartial:
        throw CLI::RuntimeError(kExitCheckPartial);
      case Verdict::kInvalid:
        throw CLI::RuntimeError(kExitCheckInvalid);
    }
  });
}

}  // namespace sdcodes
