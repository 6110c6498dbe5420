// Entry point of sdcodes-mpi-d4 / sdcodes-mpi-d6: one process per rank.
//
// Rank 0 reads the configuration and checks the input file; all ranks meet
// in the broadcast of the run parameters (five zeros abandon the run), then
// every process prepares its working storage, opens its files and takes part
// in the distribution of the matrices, the reduction of the counts and the
// gathering of the sums.  The master then writes the summary of the run.  A
// run that reaches its end exits 0 on every rank; an abandoned run ends every
// rank with the master's cause, a process that could not do its part
// (storage, files, a write error) ends with its own status of
// run/exit_status.h, and a process stopped by a signal with 128 + the
// signal, so mpirun reports the failure.
#include <mpi.h>

#include <cinttypes>

#include "app/startup.h"
#include "mpi/counts.h"
#include "mpi/flags.h"
#include "mpi/mpi_process.h"
#include "mpi/run_control.h"
#include "run/exit_status.h"
#include "run/generator_state.h"
#include "run/output_files.h"
#include "state/config.h"

using namespace sdcodes;

namespace {

MpiProcess g_process;

bool AllZero(const RunParameters& r) {
  return r.dimension == 0 && r.length == 0 && r.target_dimension == 0 &&
         r.print_matrices == 0 && r.interval_number == 0;
}

// The parameters a worker received describe a run this build can do: the
// master only sends such values, this guards the fixed tables all the same.
bool Plausible(const RunParameters& r) {
  return r.dimension >= 2 && r.dimension <= kMaxInputDimension &&
         r.length == 2 * r.dimension && r.target_dimension > r.dimension &&
         r.target_dimension <= kMaxTargetDimension &&
         r.interval_number >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  MpiProcess& p = g_process;
  MPI_Comm_size(MPI_COMM_WORLD, &p.size);
  MPI_Comm_rank(MPI_COMM_WORLD, &p.rank);
  MpiFlags flags;
  const int flag_status = ParseMpiFlags(argc, argv, p.rank, flags);
  if (flag_status >= 0) {  // --help, --version or a bad flag
    MPI_Finalize();
    return flag_status;
  }
  Say("Hello from processor %d of %d\n", p.rank, p.size);

  GeneratorState& s = GlobalState();
  s.run.mpi_program = true;
  InitSettings(s);
  s.run.run_files.compress = flags.compress;
  s.search.min_distance = flags.min_distance;
  p.ok = true;
  p.dimension_accepted = false;
  p.k = 0;
  p.n = 0;
  p.cause = kExitSuccess;

  // The master does no processing itself: alone it would wait for the
  // request of a worker that does not exist.
  if (p.size < 2) {
    Say("Proces%d: %s needs at least two processes, a master and one or more "
        "workers; start it with mpirun -np 2 (or more).\n",
        p.rank, kDistance6 ? "sdcodes-mpi-d6" : "sdcodes-mpi-d4");
    MPI_Finalize();
    return kExitMpiSingleProcess;
  }

  RunParameters parameters{0, 0, 0, 0, 0};
  bool usable = true;  // this process can process matrices and write its files
  if (p.rank == 0) {
    std::FILE* flag_items = flags.given ? OpenFlagItems(flags, p) : nullptr;
    const bool go_on = (!flags.given || flag_items != nullptr) && MasterStartUp(s, p, flag_items);
    if (go_on) {
      parameters = RunParameters{p.k, p.n, s.run.target_dimension,
                                 s.run.print_matrices ? 1 : 0, s.run.interval_number};
    }
    BroadcastParameters(p, parameters);
    if (!go_on) {
      MPI_Finalize();
      return p.cause;
    }
  } else {
    BroadcastParameters(p, parameters);
    if (AllZero(parameters)) {
      MPI_Finalize();
      return p.cause != kExitSuccess ? p.cause : kExitMpiAbandoned;
    }
    usable = OpenProcessLog(s, p);
    if (!usable) p.cause = kExitMpiLogCreate;
    Log(s, "Hello from process %d:\n", p.rank);
    p.k = parameters.dimension;
    p.n = parameters.length;
    s.run.current_matrix.k = p.k;
    s.run.current_matrix.n = p.n;
    SetTargetDimension(s, parameters.target_dimension);
    s.run.print_matrices = parameters.print_matrices == 1;
    s.run.interval_number = parameters.interval_number;
    if (!Plausible(parameters)) {
      Say("Proces%d: the run parameters k=%d, n=%d, target dimension %d are not "
          "valid; no matrix is processed here\n",
          p.rank, p.k, p.n, parameters.target_dimension);
      usable = false;
      p.cause = kExitMpiAbandoned;
      // Nothing is processed here: every matrix message is then refused by
      // its size and only the stop message counts.
      p.k = 0;
      p.n = 0;
      s.run.target_dimension = 21;
    }
  }

  // The storage and the files.  A process without them still takes part in
  // every message of the run, since the others wait for it.
  p.storage_ok = PrepareRun(s);
  if (!p.storage_ok && p.cause == kExitSuccess) p.cause = kExitAllocation;
  if (usable) {
    // The master compared the input with every process's files already.
    const ExitStatus opened = OpenRunFiles(s, p.directory, p.rank);
    p.files_ok = opened == kExitSuccess;
    if (!p.files_ok && p.cause == kExitSuccess) p.cause = opened;
  } else {
    p.files_ok = false;
  }

  BeginMpiRun(s, p);
  WaitAtBarrier();
  if (p.rank == 0) {
    ServeMatrices(s, p);
  } else {
    WorkLoop(s, p);
  }

  WaitAtBarrier();
  std::uint64_t total = 0;
  ReduceCounts(&s.run.inequivalent_codes, &total, 1);
  if (p.rank == 0) {
    Log(s, "\n Number of generated codes from workers =%" PRIu64 " \n\n", total);
  } else {
    Log(s, kDistance6 ? "\n Local generated codes==%" PRIu64 " \n\n"
                      : "\n Local generated codes=%" PRIu64 " \n\n",
        s.run.inequivalent_codes);
  }

  WaitAtBarrier();
  if (p.rank == 0) {
    GatherSumsMaster(s, p);
  } else {
    GatherSumsWorker(s, p);
  }

  if (p.files_ok) {
    WriteRunReportMpi(s, p.rank, total);
    if (s.run.run_files.write_failed && p.cause == kExitSuccess) p.cause = kExitOutputWrite;
  } else if (s.run.log_file != nullptr) {
    std::fclose(s.run.log_file);
  }
  s.run.log_file = nullptr;
  const int status = FinishMpiRun(s, p);  // the master's summary; 128 + signal if stopped
  MPI_Finalize();
  return p.cause != kExitSuccess ? p.cause : status;
}
