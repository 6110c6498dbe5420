#include "mpi/run_control.h"

#include <csignal>
#include <cstdio>

#include "mpi/counts.h"
#include "run/exit_status.h"
#include "run/interrupt.h"
#include "run/progress.h"
#include "run/summary.h"

namespace sdcodes {

namespace {

// Master: the record each worker is working on (0: none), by rank.
constexpr int kMaxRanks = 4096;
std::int64_t g_assigned[kMaxRanks];
bool g_worker_stopped = false;

// Worker: stopping, and whether its last matrix was left unfinished.
bool g_dropped_last = false;

// Keeps the smallest record seen, with 0 meaning none yet: 12, 9 and 15 in turn leave 9.
void NoteUnfinished(std::int64_t record) {
  RunTally& t = CurrentTally();
  if (record > 0 && (t.first_unfinished == 0 || record < t.first_unfinished)) {
    t.first_unfinished = record;
  }
}

// Another worker still works on a part of record.
bool StillAssigned(std::int64_t record) {
  for (const std::int64_t a : g_assigned) {
    if (a == record) return true;
  }
  return false;
}

}  // namespace

void BeginMpiRun(GeneratorState& s, const MpiProcess& p) {
  for (std::int64_t& a : g_assigned) a = 0;
  g_worker_stopped = false;
  g_dropped_last = false;
  BeginRun(s, p.rank == 0 ? p.input_path : "", p.rank == 0);
  if (p.rank == 0) SetProgressLog(s.run.log_file);
}

void MasterNoteRequest(int source, int value) {
  if (source <= 0 || source >= kMaxRanks) return;
  const WorkerRequest r = DecodeRequest(value);
  std::int64_t& assigned = g_assigned[source];
  if (assigned != 0) {
    const std::int64_t record = assigned;
    // Cleared before the scan below, which would otherwise find this worker's own entry and never
    // count the record as done.
    assigned = 0;
    if (r.dropped_last) {
      NoteUnfinished(record);
    } else if (!StillAssigned(record)) {
      CurrentTally().done += 1;  // the last of its parts
    }
  }
  if (r.stopping) g_worker_stopped = true;
  ProgressTick();
}

void MasterNotePartHandedOut(std::int64_t record, int worker) {
  if (worker > 0 && worker < kMaxRanks) g_assigned[worker] = record;
}

void MasterNotePartDropped(std::int64_t record) { NoteUnfinished(record); }

void MasterNoteHandedOut(const GeneratorState& s, int worker) {
  CurrentTally().handed_out += 1;
  if (worker > 0 && worker < kMaxRanks) g_assigned[worker] = s.run.matrix_number;
  ProgressTick();
}

bool MasterStops(const GeneratorState& s) {
  if (!StopRequested() && !g_worker_stopped) return false;
  // The record about to be read and everything after it in the interval are
  // not handed out.
  const RunTally& t = CurrentTally();
  // With the interval 101 to 200, matrix_number 0 gives 1, raised to 101; matrix_number 200 gives
  // 201, past the end, so nothing is noted.
  std::int64_t next = s.run.matrix_number + 1;
  if (next < t.interval_first) next = t.interval_first;
  if (next <= t.interval_last) NoteUnfinished(next);
  return true;
}

int WorkerRequestValue(const MpiProcess& p) {
  return EncodeRequest(p.rank, WorkerRequest{StopRequested(), g_dropped_last});
}

bool WorkerTakesMatrix() {
  if (!StopRequested()) return true;
  // The master may already have booked this matrix to the worker, so the skip must travel in the
  // next request or the record could count as finished.
  g_dropped_last = true;
  return false;
}

void WorkerBeginCode(GeneratorState& s) {
  g_dropped_last = false;
  BeginInputCode(s);
}

void WorkerEndCode(GeneratorState& s) {
  if (!EndInputCode(s)) g_dropped_last = true;
}

int FinishMpiRun(GeneratorState& s, const MpiProcess& p) {
  EndRun(s);
  // The fourth count: processes whose files could not be written completely.
  const std::uint64_t local[4] = {s.run.inequivalent_codes, s.run.generated_codes,
                                  s.run.canonical_forms, s.run.run_files.write_failed ? 1u : 0u};
  std::uint64_t total[4] = {0, 0, 0, 0};
  ReduceCounts(local, total, 4);
  RunTally& t = CurrentTally();
  int signal = t.stop_signal;
  if (p.rank == 0) {
    t.codes_found = total[0];
    t.extensions = total[1];
    t.canonical_forms = total[2];
    if (total[3] > 0 && !s.run.run_files.write_failed) {
      // A worker's file: the summary cannot name it, the worker's log does.
      s.run.run_files.write_failed = true;
      s.run.run_files.failed_file = -1;
    }
    WriteRunSummary(stdout, s, t);
    char path[kMaxPath + 1];
    if (ComposePath(path, p.directory, "cpu0_my_console.txt")) {
      if (std::FILE* log = std::fopen(path, "a")) {
        WriteRunSummary(log, s, t);
        std::fclose(log);
      }
    }
    if (signal == 0 && g_worker_stopped) signal = SIGTERM;
    if (s.run.run_files.write_failed) return kExitOutputWrite;
  }
  return signal != 0 ? InterruptExitStatus(signal) : 0;
}

}  // namespace sdcodes
