// The tally of a run and its progress line.
#include "run/progress.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "large/large.h"
#include "run/input_file.h"

namespace sdcodes {

// Keeps one run's tally and decides when a progress line is due, both in file-wide state, so one
// run at a time can be followed. BeginRun resets that state and must come first; BeginInputCode
// and EndInputCode then bracket each input code, the first saving a checkpoint that the second
// rolls back to after a stop. In between, PollRun counts g_progress_countdown down to
// ProgressTick, which reads the clock and lets WriteLine compare it with the last output times.
// EndRun silences the output and takes the final counters into the tally.
int g_progress_countdown = 0;

namespace {

// Calls of PollRun between two looks at the clock: a candidate costs
// microseconds at least, so the clock is read well within the period.
constexpr int kPollsPerClockRead = 64;
constexpr double kTerminalPeriod = 0.5;
// Also the spacing of lines in the log, even when standard error is a terminal.
constexpr double kLinePeriod = 30.0;

RunTally g_tally;
InputCheckpoint g_checkpoint;

struct ProgressState {
  bool enabled;       // a line goes to standard error
  bool terminal;      // standard error is a terminal: rewrite in place
  bool line_shown;    // a terminal line is on the screen
  double period;
  double last_line;
  double last_log;
  const GeneratorState* state;  // console programs: live counters
  std::FILE* log;               // MPI master: its log
};
ProgressState g_progress;

bool ProgressWanted() {
  // Only the exact text "0" turns progress off; an unset variable or one such as "00" leaves it
  // on.
  const char* v = std::getenv("SDCODES_PROGRESS");
  return v == nullptr || std::strcmp(v, "0") != 0;
}

// h:mm:ss
void FormatDuration(double seconds, char* out, std::size_t size) {
  if (seconds < 0) seconds = 0;
  // Rounds to the nearest second before splitting, so 3599.6 becomes 3600 and prints as 1:00:00.
  const long total = static_cast<long>(seconds + 0.5);
  std::snprintf(out, size, "%ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
}

void ComposeLine(char* line, std::size_t size, double now) {
  const RunTally& t = g_tally;
  const double elapsed = now - t.start_seconds;
  const std::int64_t total = IntervalRecords(t);
  char spent[32];
  FormatDuration(elapsed, spent, sizeof spent);
  char left[48];
  // Assumes the remaining codes cost the average so far: 10 of 40 done after 60 s gives 60 * 30 /
  // 10 = 180 s, "0:03:00". Requiring done > 0 also keeps the division from being by zero.
  if (t.done > 0 && total >= t.done) {
    char d[32];
    FormatDuration(elapsed * static_cast<double>(total - t.done) / static_cast<double>(t.done),
                   d, sizeof d);
    std::snprintf(left, sizeof left, "about %s left", d);
  } else {
    std::snprintf(left, sizeof left, "time left not known yet");
  }
  if (g_progress.state == nullptr) {
    // The MPI master: what it handed out and what came back.
    std::snprintf(line, size,
                  "progress: %" PRId64 " input codes handed out, %" PRId64 " of %" PRId64
                  " finished, %s elapsed, %s",
                  t.handed_out, t.done, total, spent, left);
    return;
  }
  const GeneratorState& s = *g_progress.state;
  const double rate = elapsed > 0 ? static_cast<double>(s.run.generated_codes) / elapsed : 0.0;
  std::snprintf(line, size,
                "progress: input codes %" PRId64 " of %" PRId64 " done, %" PRIu64
                " codes found, %" PRIu64 " extensions tested, %s elapsed, %.0f extensions/s, %s",
                t.done, total, s.run.inequivalent_codes, s.run.generated_codes, spent, rate, left);
}

void WriteLine(double now, bool force) {
  ProgressState& p = g_progress;
  // Screen and log keep separate times, so a terminal refreshed twice a second doesn't flood the
  // log.
  const bool screen_due = p.enabled && (force || now - p.last_line >= p.period);
  const bool log_due = p.log != nullptr && (force || now - p.last_log >= kLinePeriod);
  if (!screen_due && !log_due) return;
  char line[320];
  ComposeLine(line, sizeof line, now);
  if (screen_due) {
    if (p.terminal) {
      // The carriage return goes back to the line's start and the escape sequence erases what a
      // longer previous line would leave behind.
      std::fprintf(stderr, "\r%s\033[K", line);
      p.line_shown = true;
    } else {
      std::fprintf(stderr, "%s\n", line);
    }
    std::fflush(stderr);
    p.last_line = now;
  }
  if (log_due) {
    std::fprintf(p.log, "\n%s\n", line);
    std::fflush(p.log);
    p.last_log = now;
  }
}

}  // namespace

RunTally& CurrentTally() { return g_tally; }

double MonotonicSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::int64_t IntervalRecords(const RunTally& t) {
  return t.interval_last >= t.interval_first ? t.interval_last - t.interval_first + 1 : 0;
}

std::int64_t CountRecords(const char* path) {
  std::FILE* in = std::fopen(path, "r");
  if (in == nullptr) return 0;
  std::int64_t count = 0;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    // Each match is a single byte, so a record can't be missed or counted twice where two buffers
    // meet.
    for (std::size_t i = 0; i < got; ++i) count += buffer[i] == '?';
  }
  std::fclose(in);
  return count;
}

void BeginRun(GeneratorState& s, const char* input_path, bool show_progress) {
  RunTally& t = g_tally;
  t = RunTally{};
  t.file_records = CountRecords(input_path);
  const std::int64_t size = s.run.interval_size;
  // Size 1000 and number 3 give records 2001 to 3000; a file of 2500 records clips the end to
  // 2500, one of 1800 leaves the interval empty. The 64-bit size keeps the products from
  // overflowing 32 bits.
  t.interval_first = size * (s.run.interval_number - 1) + 1;
  t.interval_last = size * s.run.interval_number;
  if (t.interval_last > t.file_records) t.interval_last = t.file_records;
  t.start_seconds = MonotonicSeconds();

  ProgressState& p = g_progress;
  // This also drops the log, so SetProgressLog has to be called after BeginRun.
  p = ProgressState{};
  p.enabled = show_progress && ProgressWanted();
  p.terminal = isatty(STDERR_FILENO) != 0;
  p.period = p.terminal ? kTerminalPeriod : kLinePeriod;
  // Counting from the start delays the first line by a full period.
  p.last_line = t.start_seconds;
  p.last_log = t.start_seconds;
  p.state = s.run.mpi_program ? nullptr : &s;
  g_progress_countdown = kPollsPerClockRead;
  InstallInterruptHandlers();
}

void EndRun(const GeneratorState& s) {
  ProgressState& p = g_progress;
  if (p.line_shown) {
    // Clear the line: the report follows on standard output.
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    p.line_shown = false;
  }
  // With both outputs off, a later ProgressTick returns early. The log is only forgotten here, not
  // closed.
  p.enabled = false;
  p.log = nullptr;
  g_tally.stop_signal = static_cast<int>(g_stop_signal);
  RestoreInterruptHandlers();
  TallyCounters(s);
}

void SetProgressLog(std::FILE* log) { g_progress.log = log; }

void BeginInputCode(GeneratorState& s) {
  g_tally.handed_out += 1;
  SaveCheckpoint(s, g_checkpoint);
}

bool EndInputCode(GeneratorState& s) {
  // A stop seen here discards the code even if its processing had just ended, so done counts only
  // codes whose output was kept.
  if (StopRequested()) {
    RollBack(s, g_checkpoint);
    if (g_tally.first_unfinished == 0) g_tally.first_unfinished = s.run.matrix_number;
    return false;
  }
  g_tally.done += 1;
  ProgressTick();
  return true;
}

void NoteStopBefore(GeneratorState& s) {
  RunTally& t = g_tally;
  if (t.first_unfinished != 0) return;
  std::int64_t next = s.run.matrix_number + 1;
  // Records before the interval don't count as unfinished: stopping at matrix_number 0 with an
  // interval from 2001 notes 2001. After the interval's last record nothing is noted and the field
  // stays 0.
  if (next < t.interval_first) next = t.interval_first;
  if (next <= t.interval_last) t.first_unfinished = next;
}

void TallyCounters(const GeneratorState& s) {
  g_tally.codes_found = s.run.inequivalent_codes;
  g_tally.extensions = s.run.generated_codes;
  g_tally.canonical_forms = s.run.canonical_forms;
  // Must be read before ReleaseRun empties the sums.
  const Large& sum = kDistance4 ? s.mass.lnum4 : s.mass.lnumall;
  if (sum.digits != nullptr && sum.length > 0) {
    SetLarge(g_tally.decisive_sum, sum);
  } else {
    FreeLarge(g_tally.decisive_sum);
  }
}

void ProgressTick() {
  // Restarted even when progress is off; otherwise the countdown would stay at or below zero and
  // PollRun would call this for every candidate.
  g_progress_countdown = kPollsPerClockRead;
  if (!g_progress.enabled && g_progress.log == nullptr) return;
  WriteLine(MonotonicSeconds(), false);
}

}  // namespace sdcodes
