// Entry point of sdcodes-mpi-d4 / sdcodes-mpi-d6: one process per rank.
//
// Rank 0 reads the configuration and checks the input file; all ranks meet
// in the broadcast of the run parameters (five zeros abandon the run), then
// every process prepares its working storage, opens its files and takes part
// in the distribution of the matrices, the reduction of the counts and the
// gathering of the sums.  Every process ends with exit status 0.
#include <mpi.h>

#include "mpi/mpi_process.h"
#include "run/output_files.h"
#include "run/startup.h"
#include "state/config.h"
#include "state/generator_state.h"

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
         r.target_dimension <= kMaxDimension &&
         r.interval_number >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  MpiProcess& p = g_process;
  MPI_Comm_size(MPI_COMM_WORLD, &p.size);
  MPI_Comm_rank(MPI_COMM_WORLD, &p.rank);
  Say("Hello from processor %d of %d\n", p.rank, p.size);

  GeneratorState& s = GlobalState();
  s.mpi_program = true;
  InitSettings(s);
  p.ok = true;
  p.dimension_accepted = false;
  p.k = 0;
  p.n = 0;

  // The master does no processing itself: alone it would wait for the
  // request of a worker that does not exist.
  if (p.size < 2) {
    Say("Proces%d: %s needs at least two processes, a master and one or more "
        "workers; start it with mpirun -np 2 (or more).\n",
        p.rank, kDistance6 ? "sdcodes-mpi-d6" : "sdcodes-mpi-d4");
    MPI_Finalize();
    return 0;
  }

  RunParameters parameters{0, 0, 0, 0, 0};
  bool usable = true;  // this process can process matrices and write its files
  if (p.rank == 0) {
    const bool go_on = MasterStartUp(s, p);
    if (go_on) {
      parameters = RunParameters{p.k, p.n, s.target_dimension,
                                 s.print_matrices ? 1 : 0, s.interval_number};
    }
    BroadcastParameters(p, parameters);
    if (!go_on) {
      MPI_Finalize();
      return 0;
    }
  } else {
    BroadcastParameters(p, parameters);
    if (AllZero(parameters)) {
      MPI_Finalize();
      return 0;
    }
    usable = OpenProcessLog(s, p);
    Log(s, "Hello from process %d:\n", p.rank);
    p.k = parameters.dimension;
    p.n = parameters.length;
    s.current_matrix.k = p.k;
    s.current_matrix.n = p.n;
    SetTargetDimension(s, parameters.target_dimension);
    s.print_matrices = parameters.print_matrices == 1;
    s.interval_number = parameters.interval_number;
    if (!Plausible(parameters)) {
      Say("Proces%d: the run parameters k=%d, n=%d, target dimension %d are not "
          "valid; no matrix is processed here\n",
          p.rank, p.k, p.n, parameters.target_dimension);
      usable = false;
      // Nothing is processed here: every matrix message is then refused by
      // its size and only the stop message counts.
      p.k = 0;
      p.n = 0;
      s.target_dimension = 21;
    }
  }

  // The storage and the files.  A process without them still takes part in
  // every message of the run, since the others wait for it.
  p.storage_ok = PrepareRun(s);
  p.files_ok = usable && OpenRunFiles(s, p.directory, p.rank);

  MPI_Barrier(MPI_COMM_WORLD);
  if (p.rank == 0) {
    ServeMatrices(s, p);
  } else {
    WorkLoop(s, p);
  }

  MPI_Barrier(MPI_COMM_WORLD);
  int total = 0;
  MPI_Reduce(&s.inequivalent_codes, &total, 1, MPI_INT, MPI_SUM, 0, MPI_COMM_WORLD);
  if (p.rank == 0) {
    Log(s, "\n Number of generated codes from workers =%d \n\n", total);
  } else {
    Log(s, kDistance6 ? "\n Local generated codes==%d \n\n"
                      : "\n Local generated codes=%d \n\n",
        s.inequivalent_codes);
  }

  MPI_Barrier(MPI_COMM_WORLD);
  if (p.rank == 0) {
    GatherSumsMaster(s, p);
  } else {
    GatherSumsWorker(s, p);
  }

  if (p.files_ok) {
    WriteRunReportMpi(s, p.rank, total);
  } else if (s.log_file != nullptr) {
    std::fclose(s.log_file);
  }
  s.log_file = nullptr;
  MPI_Finalize();
  return 0;
}
