// The tally of a run and its progress line.
#include "run/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "large/large.h"
#include "run/input_file.h"

namespace sdcodes {

// Keeps the run's one progress record and turns it into a line on standard error and, when one is
// set, in a log. BeginRun counts the input records, places the interval and starts the clock;
// BeginInputCode and EndInputCode then bracket an input code, and EndRun takes the line down and
// copies the final counters. In between, ProgressTick goes through WriteLine, which checks what is
// due, to ComposeLine and FitProgressLine, which build and cut the text.
RunProgress g_run_progress;

namespace {

// Calls of PollRun between two looks at the clock: a candidate costs
// microseconds at least, so the clock is read well within the period.
constexpr int kPollsPerClockRead = 64;
constexpr double kTerminalPeriod = 0.5;
constexpr double kLinePeriod = 30.0;

// The width of the terminal of standard error; 0 when it is not known.
int TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

// The write function of the guarded standard output: the progress line
// goes first, then the bytes go on to the program's own stream.
ssize_t GuardedWrite(void* cookie, const char* data, std::size_t size) {
  EndProgressLine();
  std::FILE* out = static_cast<std::FILE*>(cookie);
  const std::size_t written = std::fwrite(data, 1, size, out);
  // Flushing here puts the bytes on the terminal before WriteLine can draw the next line through
  // stderr.
  std::fflush(out);
  return written == 0 && size > 0 ? -1 : static_cast<ssize_t>(written);
}

void GuardStandardOutput(ProgressLine& p) {
  std::fflush(stdout);
  // The close function stays null, so closing the guarded stream later leaves the program's own
  // stdout open.
  cookie_io_functions_t functions{};
  functions.write = GuardedWrite;
  std::FILE* guarded = fopencookie(stdout, "w", functions);
  if (guarded == nullptr) return;  // then output may follow the line; harmless
  // Line buffering passes a finished line to GuardedWrite at once instead of holding it until the
  // buffer fills.
  setvbuf(guarded, nullptr, _IOLBF, BUFSIZ);
  p.program_stdout = stdout;
  p.guarded_stdout = guarded;
  stdout = guarded;
}

void ReleaseStandardOutput(ProgressLine& p) {
  if (p.guarded_stdout == nullptr) return;
  // Pending text goes out through the guard before stdout is switched back; the null pointer set
  // at the end makes a second call do nothing.
  std::fflush(p.guarded_stdout);
  stdout = p.program_stdout;
  std::fclose(p.guarded_stdout);
  p.guarded_stdout = nullptr;
}

bool ProgressWanted() {
  const char* v = std::getenv("SDCODES_PROGRESS");
  return v == nullptr || std::strcmp(v, "0") != 0;
}

// h:mm:ss
void FormatDuration(double seconds, char* out, std::size_t size) {
  if (seconds < 0) seconds = 0;
  // Adding 0.5 rounds to the nearest second: 3661.6 becomes 3662, printed as 1:01:02.
  const long total = static_cast<long>(seconds + 0.5);
  std::snprintf(out, size, "%ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
}

// The line as its parts (see FitProgressLine) with the order in which
// they are left out on a narrow terminal: the rate first, the time left
// last.
void ComposeLine(char* line, std::size_t size, double now, int columns) {
  const RunTally& t = g_run_progress.tally;
  const double elapsed = now - t.start_seconds;
  const std::int64_t total = IntervalRecords(t);
  char spent[32];
  FormatDuration(elapsed, spent, sizeof spent);
  char left[48];
  // The estimate assumes the remaining codes take as long on average as the finished ones: 30 of
  // 120 done after 60 s gives 60 * 90 / 30 = 180 s, shown as 0:03:00. With done at 0 it would
  // divide by zero.
  if (t.done > 0 && total >= t.done) {
    char d[32];
    FormatDuration(elapsed * static_cast<double>(total - t.done) / static_cast<double>(t.done),
                   d, sizeof d);
    std::snprintf(left, sizeof left, "about %s left", d);
  } else {
    std::snprintf(left, sizeof left, "time left not known yet");
  }
  char part[6][96];
  if (g_run_progress.line.state == nullptr) {
    // The MPI master: what it handed out and what came back.
    std::snprintf(part[0], sizeof part[0], "progress: %" PRId64 " input codes handed out",
                  t.handed_out);
    std::snprintf(part[1], sizeof part[1], "%" PRId64 " of %" PRId64 " finished", t.done, total);
    std::snprintf(part[2], sizeof part[2], "%s elapsed", spent);
    std::snprintf(part[3], sizeof part[3], "%s", left);
    const char* const parts[] = {part[0], part[1], part[2], part[3]};
    // Indices into parts: elapsed time goes first, then the time left, then the finished count.
    // Index 0 is not listed because FitProgressLine keeps it.
    const int drop[] = {2, 3, 1};
    FitProgressLine(parts, 4, drop, columns, line, size);
    return;
  }
  const GeneratorState& s = *g_run_progress.line.state;
  const double rate = elapsed > 0 ? static_cast<double>(s.run.generated_codes) / elapsed : 0.0;
  std::snprintf(part[0], sizeof part[0], "progress: input codes %" PRId64 " of %" PRId64 " done",
                t.done, total);
  std::snprintf(part[1], sizeof part[1], "%" PRIu64 " codes found", s.run.inequivalent_codes);
  std::snprintf(part[2], sizeof part[2], "%" PRIu64 " extensions tested",
                s.run.generated_codes);
  std::snprintf(part[3], sizeof part[3], "%s elapsed", spent);
  std::snprintf(part[4], sizeof part[4], "%.0f extensions/s", rate);
  std::snprintf(part[5], sizeof part[5], "%s", left);
  const char* const parts[] = {part[0], part[1], part[2], part[3], part[4], part[5]};
  const int drop[] = {4, 3, 2, 1, 5};
  FitProgressLine(parts, 6, drop, columns, line, size);
}

void WriteLine(double now, bool force) {
  ProgressLine& p = g_run_progress.line;
  const bool screen_due = p.enabled && (force || now - p.last_line >= p.period);
  const bool log_due = p.log != nullptr && (force || now - p.last_log >= kLinePeriod);
  if (!screen_due && !log_due) return;
  char line[320];
  if (screen_due) {
    // Standard output first, so that none of it can follow the line.
    std::fflush(stdout);
    if (p.terminal) {
      ComposeLine(line, sizeof line, now, TerminalColumns());
      // The erase after the text removes what a longer previous line left behind.
      std::fprintf(stderr, "\r%s\033[K", line);
      p.line_shown = true;
    } else {
      ComposeLine(line, sizeof line, now, 0);
      std::fprintf(stderr, "%s\n", line);
    }
    std::fflush(stderr);
    p.last_line = now;
  }
  if (log_due) {
    ComposeLine(line, sizeof line, now, 0);
    std::fprintf(p.log, "\n%s\n", line);
    std::fflush(p.log);
    p.last_log = now;
  }
}

}  // namespace

RunTally& CurrentTally() { return g_run_progress.tally; }

void FitProgressLine(const char* const* parts, int part_count, const int* drop_order,
                     int columns, char* out, std::size_t size) {
  constexpr int kMaxParts = 8;
  bool kept[kMaxParts];
  for (int i = 0; i < kMaxParts; ++i) kept[i] = i < part_count;
  // A line of exactly the terminal's width leaves the cursor in the last
  // column, where some terminals wrap: one column stays free.
  const std::size_t room = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
  // Each pass rebuilds the line from the kept parts, then drops one more. Parts of 10, 8 and 6
  // characters join to 28; at 25 columns room is 24, so if drop_order starts with the 6-character
  // part, the remaining 20 fit.
  for (int dropped = 0;; ++dropped) {
    std::size_t length = 0;
    out[0] = '\0';
    for (int i = 0; i < part_count && i < kMaxParts; ++i) {
      if (!kept[i]) continue;
      const int wrote = std::snprintf(out + length, size - length, "%s%s",
                                      length > 0 ? ", " : "", parts[i]);
      if (wrote < 0) break;
      // snprintf returns the length it wanted, which may exceed the buffer; the clamp keeps out +
      // length inside it and size - length at least 1. size itself must not be 0.
      length = std::min(size - 1, length + static_cast<std::size_t>(wrote));
    }
    if (columns <= 0 || length <= room) return;
    // After part_count - 1 drops drop_order is used up and the first part stands alone, to be cut
    // below.
    if (dropped == part_count - 1) break;
    kept[drop_order[dropped]] = false;
  }
  if (room < size) out[room] = '\0';
}

void EndProgressLine() {
  ProgressLine& p = g_run_progress.line;
  if (!p.line_shown) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  p.line_shown = false;
}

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
    for (std::size_t i = 0; i < got; ++i) count += buffer[i] == '?';
  }
  std::fclose(in);
  return count;
}

void BeginRun(GeneratorState& s, const char* input_path, bool show_progress) {
  RunTally& t = g_run_progress.tally;
  t = RunTally{};
  t.file_records = CountRecords(input_path);
  const std::int64_t size = s.run.interval_size;
  // Record numbers start at 1: interval 3 of size 1000 is 2001 to 3000. A file of 2500 records
  // clips the end to 2500; one of 1500 leaves the end below the start, which IntervalRecords
  // counts as 0.
  t.interval_first = size * (s.run.interval_number - 1) + 1;
  t.interval_last = size * s.run.interval_number;
  if (t.interval_last > t.file_records) t.interval_last = t.file_records;
  t.start_seconds = MonotonicSeconds();

  ProgressLine& p = g_run_progress.line;
  // Must come before the reset below, which would lose the guarded stream of an earlier run while
  // stdout still pointed to it.
  ReleaseStandardOutput(p);
  p = ProgressLine{};
  p.enabled = show_progress && ProgressWanted();
  p.terminal = isatty(STDERR_FILENO) != 0;
  p.period = p.terminal ? kTerminalPeriod : kLinePeriod;
  p.last_line = t.start_seconds;
  p.last_log = t.start_seconds;
  // ComposeLine takes a null state as the sign of the MPI master. Otherwise s is read at each
  // update, so it must live as long as the line.
  p.state = s.run.mpi_program ? nullptr : &s;
  if (p.enabled && p.terminal) GuardStandardOutput(p);
  g_run_progress.countdown = kPollsPerClockRead;
  InstallInterruptHandlers();
}

void EndRun(const GeneratorState& s) {
  ProgressLine& p = g_run_progress.line;
  std::fflush(stdout);
  EndProgressLine();  // the report follows on standard output
  ReleaseStandardOutput(p);
  p.enabled = false;
  p.log = nullptr;
  g_run_progress.tally.stop_signal = static_cast<int>(g_stop_signal);
  RestoreInterruptHandlers();
  TallyCounters(s);
}

// BeginRun clears the log with the rest of the line, so this has to be called after it.
void SetProgressLog(std::FILE* log) { g_run_progress.line.log = log; }

void BeginInputCode(GeneratorState& s) {
  g_run_progress.tally.handed_out += 1;
  SaveCheckpoint(s, g_run_progress.checkpoint);
}

bool EndInputCode(GeneratorState& s) {
  // A stop seen here discards the code even if its processing had finished; it is not counted as
  // done, and an earlier first_unfinished is kept.
  if (StopRequested()) {
    RollBack(s, g_run_progress.checkpoint);
    if (g_run_progress.tally.first_unfinished == 0) g_run_progress.tally.first_unfinished = s.run.matrix_number;
    return false;
  }
  g_run_progress.tally.done += 1;
  ProgressTick();
  return true;
}

void NoteStopBefore(GeneratorState& s) {
  RunTally& t = g_run_progress.tally;
  if (t.first_unfinished != 0) return;
  // Before the first code matrix_number may lie below the interval, so next is raised to its first
  // record; past the last record the field stays 0.
  std::int64_t next = s.run.matrix_number + 1;
  if (next < t.interval_first) next = t.interval_first;
  if (next <= t.interval_last) t.first_unfinished = next;
}

void TallyCounters(const GeneratorState& s) {
  g_run_progress.tally.codes_found = s.run.inequivalent_codes;
  g_run_progress.tally.extensions = s.run.generated_codes;
  g_run_progress.tally.canonical_forms = s.run.canonical_forms;
  const Large& sum = kDistance4 ? s.mass.lnum4 : s.mass.lnumall;
  if (sum.digits != nullptr && sum.length > 0) {
    SetLarge(g_run_progress.tally.decisive_sum, sum);
  } else {
    FreeLarge(g_run_progress.tally.decisive_sum);
  }
}

void ProgressTick() {
  // Reset even when progress is off, otherwise the countdown would stay at or below zero and
  // PollRun would call here for every candidate.
  g_run_progress.countdown = kPollsPerClockRead;
  if (!g_run_progress.line.enabled && g_run_progress.line.log == nullptr) return;
  WriteLine(MonotonicSeconds(), false);
}

}  // namespace sdcodes
