// sdcodes merge FILE... -o OUT: one list in the programs' M, S and Mas
// formats, in an order that depends on the classes only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "sdcodes/commands.h"
#include "sdcodes/list_files.h"

namespace sdcodes {

// Only registers the subcommand; files are read and written when CLI11 runs the callback during
// parsing. The callback reports failure by throwing CLI::RuntimeError, whose code main returns as
// the exit status.
void AddMergeCommand(CLI::App& app) {
  struct Options {
    std::vector<std::string> files;
    std::string out;
    int jobs = 0;
    ListFilter filter;
  };
  // CLI11 fills these fields after this function has returned, so they live on the heap, and the
  // pointer copied into the callback keeps them alive.
  auto options = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "merge",
      "Merge M files (per-rank MPI files, intervals, runs) into one list: OUTM.txt, OUTS.txt and "
      "OUTMas.txt in the programs' formats (OUTM.txt is a valid input file of a next run).  The "
      "codes are checked as by 'check'; a record that fails stops the merge (exit status 21, "
      "nothing written).  Equivalent duplicates are reported and left out.  Order: decreasing "
      "|Aut C|, then the weight counts, then the canonical form; serial numbers 1..N; each code "
      "is written as its canonical standard form [I | A], so runs that found the same classes "
      "give byte-identical files.");
  sub->add_option("FILE", options->files, "M files of one length")->required();
  // The prefix is used as typed, with no separator added: run1 gives run1M.txt, and lists/ gives
  // lists/M.txt.
  sub->add_option("-o,--output", options->out,
                  "prefix of the output files: OUTM.txt, OUTS.txt, OUTMas.txt")
      ->option_text("OUT")
      ->required();
  sub->add_option("-j,--jobs", options->jobs, "threads (default: all cores)")
      ->check(CLI::NonNegativeNumber);
  AddFilterOptions(sub, options->filter);
  sub->callback([options]() {
    PreparedList prepared;
    const int status =
        PrepareList(options->files, options->jobs, options->filter, "merge", prepared);
    // Leaves before WriteMergedFiles is reached, so a failed preparation touches no output file.
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
    std::string error;
    const WriteResult written = WriteMergedFiles(prepared.codes, prepared.length, options->out, error);
    if (written != WriteResult::kWritten) {
      std::fprintf(stderr, "sdcodes merge: %s\n", error.c_str());
      // A failed rename also arrives as kCannotCreate and so ends with kExitOutputCreate; an
      // incomplete write or a mass overflow ends with kExitOutputWrite.
      throw CLI::RuntimeError(written == WriteResult::kCannotCreate ? kExitOutputCreate
                                                                    : kExitOutputWrite);
    }
    std::printf("sdcodes merge: %zu codes of length %d written to %sM.txt, %sS.txt, %sMas.txt "
                "(%zu equivalent duplicates and %zu filtered codes left out)\n",
                prepared.codes.size(), prepared.length, options->out.c_str(),
                options->out.c_str(), options->out.c_str(), prepared.duplicates,
                prepared.filtered);
  });
}

}  // namespace sdcodes
