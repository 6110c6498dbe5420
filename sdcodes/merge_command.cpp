// sdcodes merge FILE... -o OUT: one list in the programs' M, S and Mas
// formats, in an order that depends on the classes only.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "sdcodes/commands.h"
#include "sdcodes/list_files.h"
#include "sdcodes/lists/list_check.h"
#include "sdcodes/lists/list_writers.h"

namespace sdcodes {

// Only registers the options and the callback; the merge itself runs inside app.parse. Failures
// leave the callback as CLI::RuntimeError, whose code main returns as the exit status.
void AddMergeCommand(CLI::App& app) {
  struct Options {
    std::vector<std::string> files;
    std::string out;
    ScanOptions scan;
    bool compress = false;
    bool quiet = false;
    ListFilter filter;
  };
  // The parser writes into these fields and runs the callback after this function has returned, so
  // they live on the heap and the callback holds a share of them.
  auto options = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "merge",
      "Merge M files (per-rank MPI files, intervals, runs) into one list: OUTM.txt, OUTS.txt and "
      "OUTMas.txt in the programs' formats (OUTM.txt is a valid input file of a next run).  The "
      "codes are checked as by 'check'; a record that fails stops the merge (exit status 21, "
      "nothing written).  Equivalent duplicates are reported and left out.  Order: decreasing "
      "|Aut C|, then the weight counts, then the canonical form; serial numbers 1..N; each code "
      "is written as its canonical standard form [I | A], so runs that found the same classes "
      "give byte-identical files.  The input files may be zstd-compressed (.zst); with "
      "--compress OUTM.txt and OUTS.txt are written compressed as OUTM.txt.zst and "
      "OUTS.txt.zst.  Lists of any size are merged within --memory (an external sort "
      "spilling to --tmpdir).  Ends with the verdict of the list written, as 'check' gives it.");
  sub->add_option("FILE", options->files, "M files of one length")->required();
  sub->add_option("-o,--output", options->out,
                  "prefix of the output files: OUTM.txt, OUTS.txt, OUTMas.txt")
      ->option_text("OUT")
      ->required();
  sub->add_option("-j,--jobs", options->scan.jobs, "threads (default: the usable CPUs)")
      ->check(CLI::NonNegativeNumber);
  AddMemoryOptions(sub, options->scan);
  sub->add_flag("--compress", options->compress,
                "write OUTM.txt.zst and OUTS.txt.zst (zstd) instead of OUTM.txt and OUTS.txt");
  sub->add_flag("-q,--quiet", options->quiet, "no progress line on standard error");
  AddFilterOptions(sub, options->filter);
  sub->callback([options]() {
    options->scan.progress = !options->quiet;
    // The writer opens when the first code arrives, so that a list that
    // fails its checks creates no file at all.
    MergedFilesWriter writer;
    std::string error;
    // Two flags, so that a failed Open is told apart from one not yet tried.
    bool opened = false, open_failed = false;
    bool weight2 = false, distance6 = false;
    SortedListResult result;
    // Called for each code in output order. It reads result.length through the reference, so the
    // length has to be set before the first code is emitted.
    const CodeEmitter emit = [&](const CodeFacts& facts) {
      if (!opened && !open_failed) {
        opened = writer.Open(options->out, result.length, options->compress, error);
        open_failed = !opened;
      }
      // After a failed Open the remaining codes are dropped without a new attempt, and the error
      // is reported once the stream has ended.
      if (!opened) return;
      writer.Add(facts);
      // These record which distances occur, for the verdict below. A list of codes of distance 4
      // alone leaves both false.
      weight2 = weight2 || facts.min_distance == 2;
      distance6 = distance6 || facts.min_distance >= 6;
    };
    const int status =
        StreamSortedList(options->files, options->scan, options->filter, "merge", emit, result);
    // A failed scan outranks a failed Open. The throw destroys the writer, which abandons any
    // temporary files it has begun.
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
    // Commit writes the end lines through streams that are null until Open, so an empty list must
    // be opened here too.
    if (!opened && !open_failed) {  // every code filtered out: empty files
      opened = writer.Open(options->out, result.length, options->compress, error);
      open_failed = !opened;
    }
    if (open_failed) {
      std::fprintf(stderr, "sdcodes merge: %s\n", error.c_str());
      throw CLI::RuntimeError(kExitOutputCreate);
    }
    // Creating and writing have separate exit statuses, so a script can tell a bad output prefix
    // from a write that broke off.
    const WriteResult written = writer.Commit(error);
    if (written != WriteResult::kWritten) {
      std::fprintf(stderr, "sdcodes merge: %s\n", error.c_str());
      throw CLI::RuntimeError(kExitOutputWrite);
    }
    const char* const suffix = options->compress ? ".txt.zst" : ".txt";
    // Printed only after Commit has succeeded, so the names shown are those of finished files.
    std::printf("sdcodes merge: %zu codes of length %d written to %sM%s, %sS%s, %sMas.txt "
                "(%zu equivalent duplicates and %zu filtered codes left out)\n",
                result.kept, result.length, options->out.c_str(), suffix, options->out.c_str(),
                suffix, options->out.c_str(), result.duplicates, result.filtered);
    // The verdict of the list written, as check would give it.
    const Verdict verdict = MassVerdict(writer.sums(), result.kept, weight2, distance6,
                                        result.length, false, nullptr, nullptr, nullptr);
    // The verdict is information only: once the files are written, the exit status is success
    // whatever it says.
    std::printf("verdict: %s\n", VerdictText(verdict));
  });
}

}  // namespace sdcodes
