// The interrupt handler on its own, in a child process: the first signal is
// only recorded, the second ends the process at once with 128 + signal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "run/interrupt.h"

using namespace sdcodes;

namespace {

int ChildStatus(void (*body)()) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(InterruptHandler, FirstSignalIsRecordedSecondEndsAtOnce) {
  for (int sig : {SIGINT, SIGTERM}) {
    static int s_sig;
    s_sig = sig;
    // One signal: recorded, the process goes on (and ends with 0 here).
    EXPECT_EQ(ChildStatus([] {
                InstallInterruptHandlers();
                raise(s_sig);
                if (!StopRequested() || g_stop_signal != s_sig) _exit(1);
              }),
              0);
  }
  // A second Ctrl-C, or a SIGINT after a SIGTERM, ends the process at once
  // with 128 + its number.
  EXPECT_EQ(ChildStatus([] {
              InstallInterruptHandlers();
              raise(SIGINT);
              raise(SIGINT);
              _exit(1);
            }),
            128 + SIGINT);
  EXPECT_EQ(ChildStatus([] {
              InstallInterruptHandlers();
              raise(SIGTERM);
              raise(SIGINT);
              _exit(1);
            }),
            128 + SIGINT);
  // The same SIGTERM arriving twice at once (from the batch system and from
  // mpirun) is one request: the run still stops cleanly.
  EXPECT_EQ(ChildStatus([] {
              InstallInterruptHandlers();
              raise(SIGTERM);
              raise(SIGTERM);
              if (g_stop_signal != SIGTERM) _exit(1);
            }),
            0);
  // A SIGTERM that comes later is a second request.
  EXPECT_EQ(ChildStatus([] {
              InstallInterruptHandlers();
              raise(SIGTERM);
              sleep(2);
              raise(SIGTERM);
              _exit(1);
            }),
            128 + SIGTERM);
  // After the run the previous handlers are back: the default ends the
  // process by the signal itself.
  const pid_t pid = fork();
  if (pid == 0) {
    InstallInterruptHandlers();
    RestoreInterruptHandlers();
    raise(SIGTERM);
    _exit(0);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM);
}

}  // namespace
