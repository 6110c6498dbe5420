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

namespace {

// A list is of one length: files of different lengths are refused before
// anything is analysed, naming each file with its length (the first
// record's), instead of a count of "codes of length" the first file has.
void RefuseMixedLengths(const CodeList& list) {
  std::vector<int> length(list.files.size(), 0);
  for (const CodeRecord& r : list.records) {
    int& n = length[static_cast<std::size_t>(r.file)];
    if (n == 0) n = r.n;
  }
  std::string lengths;
  bool mixed = false;
  int first = 0;
  for (std::size_t f = 0; f < list.files.size(); ++f) {
    if (length[f] == 0) continue;
    if (first == 0) first = length[f];
    mixed = mixed || length[f] != first;
    lengths += (lengths.empty() ? "" : ", ") + list.files[f] + " length " +
               std::to_string(length[f]);
  }
  if (!mixed) return;
  std::fprintf(stderr, "sdcodes check: the files hold codes of different lengths (%s); a list "
                       "is checked one length at a time\n",
               lengths.c_str());
  throw CLI::RuntimeError(kExitCheckInvalid);
}

}  // namespace

void AddCheckCommand(CLI::App& app) {
  struct Options {
    std::vector<std::string> files;
    int jobs = 0;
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
      "(exit status 0, 20 or 21).");
  sub->add_option("FILE", options->files, "M files of one length")->required();
  sub->add_option("-j,--jobs", options->jobs, "threads (default: all cores)")
      ->check(CLI::NonNegativeNumber);
  sub->add_flag("-q,--quiet", options->quiet, "no progress line on standard error");
  sub->callback([options]() {
    CodeList list;
    const int status = ReadListFiles(options->files, "check", list);
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
    RefuseMixedLengths(list);
    const bool progress = !options->quiet && list.records.size() >= 20000;
    const CheckSummary summary = CheckList(list, options->jobs, progress, stdout);
    std::fflush(stdout);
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
