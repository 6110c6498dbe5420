#include "run/interrupt.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "large/large.h"
#include "run/exit_status.h"

namespace sdcodes {

volatile std::sig_atomic_t g_stop_signal = 0;

namespace {

struct sigaction g_previous_int;
struct sigaction g_previous_term;
bool g_installed = false;

// Whole seconds of the monotonic clock when the first signal came.
volatile std::sig_atomic_t g_first_signal_second = 0;

std::sig_atomic_t MonotonicSecond() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);  // async-signal-safe
  return static_cast<std::sig_atomic_t>(t.tv_sec & 0x3fffffff);
}

// Only async-signal-safe work here: the first signal is recorded, the second
// ends the process without running any further user code.  One request to
// stop may arrive along several paths at once: a batch system signals every
// process of a job while mpirun passes the same SIGTERM on to its ranks.  A
// SIGTERM that follows a SIGTERM within about a second is therefore the same
// request, not a second one.
void OnStopSignal(int sig) {
  const std::sig_atomic_t now = MonotonicSecond();
  if (g_stop_signal != 0) {
    if (sig == SIGTERM && g_stop_signal == SIGTERM && now - g_first_signal_second < 2) return;
    _exit(kExitSignalBase + sig);
  }
  g_first_signal_second = now;
  g_stop_signal = sig;
}

Large* SumAt(GeneratorState& s, int i) {
  Large* const sums[5] = {&s.mass.lnum2, &s.mass.lnum4, &s.mass.lnum6, &s.mass.lnum8, &s.mass.lnumall};
  return sums[i];
}

const Large& SumAt(const GeneratorState& s, int i) {
  return *SumAt(const_cast<GeneratorState&>(s), i);
}

// dst = src, or empty when src holds no value (a run that never set it).
void CopyValue(Large& dst, const Large& src) {
  if (src.digits != nullptr && src.length > 0) {
    SetLarge(dst, src);
  } else {
    FreeLarge(dst);
  }
}

// Flushes f and cuts it back to offset; the stream then writes on from there.
bool CutBack(std::FILE* f, long offset) {
  if (f == nullptr || offset < 0) return true;
  if (std::fflush(f) != 0) return false;
  // A compressed stream (no descriptor of its own) cuts itself back.
  if (fileno(f) < 0) return std::fseek(f, offset, SEEK_SET) == 0;
  if (ftruncate(fileno(f), static_cast<off_t>(offset)) != 0) return false;
  return std::fseek(f, offset, SEEK_SET) == 0;
}

}  // namespace

void InstallInterruptHandlers() {
  g_stop_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restart interrupted system calls: a write to a pipe or a key wait must
  // not fail because the user asked the run to stop.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &g_previous_int);
  sigaction(SIGTERM, &action, &g_previous_term);
  g_installed = true;
}

void RestoreInterruptHandlers() {
  if (!g_installed) return;
  sigaction(SIGINT, &g_previous_int, nullptr);
  sigaction(SIGTERM, &g_previous_term, nullptr);
  g_installed = false;
}

int InterruptExitStatus(int sig) { return kExitSignalBase + sig; }

void SaveCheckpoint(const GeneratorState& s, InputCheckpoint& c) {
  // ftell counts what is still in the stream's buffer: no flush is needed.
  c.m_offset = s.run.m_file != nullptr ? std::ftell(s.run.m_file) : -1;
  c.s_offset = s.run.s_file != nullptr ? std::ftell(s.run.s_file) : -1;
  c.generated_codes = s.run.generated_codes;
  c.canonical_forms = s.run.canonical_forms;
  c.inequivalent_codes = s.run.inequivalent_codes;
  c.distance8_levels = s.run.distance8_levels;
  for (int i = 0; i < 5; ++i) CopyValue(c.sums[i], SumAt(s, i));
  CopyValue(c.code_number, s.run.code_number);
}

bool RollBack(GeneratorState& s, const InputCheckpoint& c) {
  const bool m_ok = CutBack(s.run.m_file, c.m_offset);
  const bool s_ok = CutBack(s.run.s_file, c.s_offset);
  s.run.generated_codes = c.generated_codes;
  s.run.canonical_forms = c.canonical_forms;
  s.run.inequivalent_codes = c.inequivalent_codes;
  s.run.distance8_levels = c.distance8_levels;
  for (int i = 0; i < 5; ++i) CopyValue(*SumAt(s, i), c.sums[i]);
  CopyValue(s.run.code_number, c.code_number);
  return m_ok && s_ok;
}

}  // namespace sdcodes
