#include "sdcodes/run/supervision.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "run/exit_status.h"
#include "sdcodes/programs.h"
#include "sdcodes/run/run_failure.h"

namespace sdcodes {

namespace {

volatile std::sig_atomic_t g_signal = 0;
volatile pid_t g_child = 0;

extern "C" void OnStopSignal(int signal_number) {
  g_signal = signal_number;
  const pid_t child = g_child;
  if (child > 0) kill(child, SIGTERM);
}

// The wait for a child looks at it after 1 ms, then less and less often up
// to this: a short interval is not held up, a long one costs nothing.
constexpr long kFirstPauseNs = 1000000;
constexpr long kLongestPauseNs = 100000000;
constexpr double kWatchSeconds = 1.0;

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

[[noreturn]] void StartChild(const std::vector<std::string>& argv, const std::string& log,
                             pid_t parent) {
  // SIGTERM when sdcodes run dies: a launcher (mpirun, srun) passes it on.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(kExitSignalBase + SIGTERM);
  ExecWithLog(argv, log, kExitOutputCreate, "sdcodes run: cannot start ");
}

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

int StopSignal() { return g_signal; }

int RunChild(const std::vector<std::string>& argv, const std::string& log,
             const std::function<void()>& watch) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) StartChild(argv, log, parent);
  g_child = pid;
  if (g_signal != 0) kill(pid, SIGTERM);  // a signal came before the child was known
  int status = 0;
  long pause = kFirstPauseNs;
  double last_watch = Now();
  for (;;) {
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) break;
    timespec t{0, pause};
    nanosleep(&t, nullptr);
    if (pause < kLongestPauseNs) pause *= 2;
    if (Now() - last_watch >= kWatchSeconds) {
      last_watch = Now();
      if (watch) watch();
    }
  }
  g_child = 0;
  if (watch) watch();  // what it wrote last
  return WIFEXITED(status) ? WEXITSTATUS(status) : kExitSignalBase + WTERMSIG(status);
}

IntervalLock::IntervalLock(const std::string& path) {
  // Close-on-exec: the lock belongs to this process only, so it ends with
  // it; a child that outlived a killed sdcodes run for a moment must not
  // keep the interval locked.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) FailRun(kExitOutputCreate, "cannot create " + path + ": " + std::strerror(errno));
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd_);
      FailRun(kExitOutputCreate, "cannot lock " + path + ": " + std::strerror(errno));
    }
  }
}

IntervalLock::~IntervalLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace sdcodes
