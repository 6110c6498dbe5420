// sdcodes run: the command line.  The run itself is in sdcodes/run/: the
// plan (plan.*), the folders of the intervals (interval_files.*), the child
// processes, locks and signals (supervision.*), one interval
// (run_interval.*), the merge and its verdict (merge.*, merge_record.*) and
// the order of a call (run_classification.*).
//
//   sdcodes run --distance 4|6 --input FILE [--target K] [--interval-size S]
//               [--mpi N | --launcher 'CMD ...'] [--interval I] [--jobs J]
//               [--min-distance D] [--compress] [--memory SIZE] [--tmpdir DIR]
//               [--plan-only] RUNDIR
//
// RUNDIR holds
//   plan            distance, target, interval size, records, intervals and
//                   the size and hash of the input; a later call with other
//                   parameters or another input is refused
//   input           the input file as planned (every interval reads this copy)
//   work/I.PID/     interval I while process PID runs it (removed by a rerun)
//   work/I.lock     held (flock) by the process running interval I
//   intervals/I/    interval I once complete
//   M.txt, S.txt, Mas.txt   the merged list of every interval (as sdcodes
//                   merge writes it), once all are complete
//   merged          the record of that merge: a later call that finds it
//                   current ends at once
#include <memory>

#include "run/exit_status.h"
#include "sdcodes/commands.h"
#include "sdcodes/list_files.h"
#include "sdcodes/run/run_classification.h"
#include "sdcodes/run/run_failure.h"
#include "sdcodes/run/run_options.h"

namespace sdcodes {

void AddRunCommand(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand(
      "run", "run a whole classification interval by interval; a rerun with the same RUNDIR "
             "resumes, skipping the intervals that are complete");
  run->add_option("--distance", options->distance, "4 or 6: which programs run the intervals")
      ->required()
      ->check(CLI::IsMember({4, 6}));
  run->add_option("--input", options->input, "input matrix file")
      ->required()
      ->type_name("FILE");
  run->add_option("--target", options->target,
                  "dimension of the constructed codes (distance 6; default 21)")
      ->type_name("K");
  run->add_option("--interval-size", options->interval_size,
                  "matrices per interval (default 1000)")
      ->type_name("S");
  CLI::Option* mpi = run->add_option("--mpi", options->mpi_ranks,
                                     "run each interval with mpirun -np N and the MPI program")
                         ->type_name("N")
                         ->check(CLI::Range(2, 1 << 20));
  CLI::Option* launcher =
      run->add_option("--launcher", options->launcher,
                      "run each interval with the MPI program under this command, split into "
                      "words (no shell), e.g. 'srun --mpi=pmix'")
          ->type_name("CMD");
  mpi->excludes(launcher);
  run->add_option("--interval", options->only_interval,
                  "run interval I only (one task of a job array); the list is merged when "
                  "this was the last interval missing")
      ->type_name("I")
      ->check(CLI::PositiveNumber);
  run->add_option("-j,--jobs", options->jobs,
                  "threads of the final check and merge (default: the CPUs this process may use)")
      ->type_name("J")
      ->check(CLI::PositiveNumber);
  run->add_option("--min-distance", options->min_distance,
                  "only the codes of minimum distance >= D (distance 6; part of the plan): "
                  "D = 4 is judged by N>=4(n), from D = 6 on the verdict is 'filtered'")
      ->type_name("D");
  run->add_flag("--compress", options->compress,
                "the intervals and the merged list write their M and S files zstd-compressed "
                "(M.txt.zst, S.txt.zst; the text inside is unchanged)");
  AddMemoryOptions(run, options->merge_scan);
  run->add_flag("--plan-only", options->plan_only,
                "write or check the plan, print the number of intervals and stop");
  run->add_option("RUNDIR", options->rundir, "folder of the run (created when missing)")
      ->required();
  run->callback([options] {
    int status = kExitSuccess;
    try {
      status = RunClassification(*options);
    } catch (const RunStopped& stopped) {
      status = stopped.status;
    }
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
  });
}

}  // namespace sdcodes
