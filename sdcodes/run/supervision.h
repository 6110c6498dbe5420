// The child processes of `sdcodes run`, the locks of the intervals and the
// signals that stop a run.
//
// Each interval is a child process (the console program, or the MPI program
// under mpirun or the user's launcher) started from an argument vector,
// never through a shell.  It ends with sdcodes run, even when that is
// killed (PR_SET_PDEATHSIG).  SIGINT, SIGTERM or SIGHUP (a Slurm time
// limit, scancel, Ctrl-C) stop the run in order: the running child is sent
// SIGTERM (a launcher passes it on to its ranks) and the caller ends with
// 128 + the signal.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sdcodes {

void CatchStopSignals();
// The signal that asked the run to stop, or 0.
int StopSignal();

// Runs argv with standard input /dev/null and its standard output and
// error into log, calling watch about once a second while it runs.  The
// exit status, or 128 + the signal that ended it; -1 when no process could
// be started.
int RunChild(const std::vector<std::string>& argv, const std::string& log,
             const std::function<void()>& watch);

// The lock of one interval (flock on work/I.lock), released when the
// object goes.  Another process running the interval (the same array task
// submitted twice) is waited for.
class IntervalLock {
 public:
  explicit IntervalLock(const std::string& path);  // ends the call on failure
  ~IntervalLock();
  IntervalLock(const IntervalLock&) = delete;
  IntervalLock& operator=(const IntervalLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace sdcodes
