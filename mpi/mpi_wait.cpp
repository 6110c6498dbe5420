#include "mpi/mpi_wait.h"

#include "mpi/mpi_process.h"
#include "run/progress.h"

namespace sdcodes {

void Pause(long& pause) {
  timespec t{0, pause};
  nanosleep(&t, nullptr);
  if (pause < kLongestPauseNs) pause *= 2;
}

// Returns once a message from source with tag is waiting; status describes it.
void WaitForMessage(int source, int tag, MPI_Status& status) {
  long pause = kFirstPauseNs;
  for (;;) {
    int waiting = 0;
    MPI_Iprobe(source, tag, MPI_COMM_WORLD, &waiting, &status);
    if (waiting) return;
    ProgressTick();  // the master's progress line while it waits
    Pause(pause);
  }
}

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}


void WaitAtBarrier() {
  MPI_Request request;
  MPI_Ibarrier(MPI_COMM_WORLD, &request);
  long pause = kFirstPauseNs;
  for (;;) {
    int done = 0;
    MPI_Test(&request, &done, MPI_STATUS_IGNORE);
    if (done) return;
    Pause(pause);
  }
}

}  // namespace sdcodes
