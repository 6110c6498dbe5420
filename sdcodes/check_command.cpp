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
    int jobs = 0;
    bool quiet = false;
    int min_distance = 0;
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
      "(exit status 0, 20 or 21).");
  sub->add_option("FILE", options->files, "M files of one length")->required();
  sub->add_option("-j,--jobs", options->jobs, "threads (default: all cores)")
      ->check(CLI::NonNegativeNumber);
  sub->add_flag("-q,--quiet", options->quiet, "no progress line on standard error");
  sub->add_option("--min-distance", options->min_distance,
                  "the list claims every code of minimum distance >= D (a run with "
                  "--min-distance D): a code below D is invalid, and the mass is compared with "
                  "N(n) for D = 2, N>=4(n) for D = 4; for D >= 6 no formula counts these codes "
                  "and a valid list ends with 'verdict: filtered' (exit status 0)")
      ->option_text("D")
      ->check(CLI::Range(2, kMaxLength));
  sub->callback([options]() {
    CodeList list;
    const int status = ReadListFiles(options->files, "check", list);
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
    const bool progress = !options->quiet && list.records.size() >= 20000;
    const CheckSummary summary =
        CheckList(list, options->jobs, progress, stdout, options->min_distance);
    std::fflush(stdout);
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
