// The master/worker protocol of the MPI programs.
//
// The master reads the input file and hands every matrix of the interval to
// whichever worker asks next (tag 2 request, tag 3 matrix), in file order.
// Once the file is exhausted, a worker that asks for more is not stopped at
// once: the master asks a busy worker to give away part of the search tree
// it is walking (tags 12 and 13) and sends that part to the waiting worker
// (tag 11).  The busy worker gives the upper half of the candidates it has
// not started at the shallowest level that has any, so the parts handed out
// are as large as possible and the tail of a run, where one worker would
// otherwise be left with a big code, shrinks to about the subtree of one
// candidate deep in the tree.  When no worker is busy any more, every worker
// gets the stop message (tag 5).  After the reduction of the counts the
// master collects, worker by worker in increasing rank, the five mass sums
// as digit strings (send signal tag 3, sums tags 6..10).
//
// Waiting.  A blocking MPI receive in Open MPI polls the transport in a tight
// loop, so a master blocked in it for a request would take a whole core from
// the worker that shares it.  Both sides therefore wait for their next
// message by probing and sleeping, with a pause that grows from 10 us to
// 0.5 ms; the barriers are non-blocking ones waited for the same way.  The
// messages themselves are unchanged.
#include <mpi.h>

#include <cinttypes>
#include <ctime>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "large/large.h"
#include "mpi/mpi_process.h"
#include "mpi/run_control.h"
#include "run/exit_status.h"
#include "run/input_file.h"
#include "run/input_open.h"
#include "run/interrupt.h"
#include "run/output_files.h"
#include "run/progress.h"
#include "search/process.h"
#include "state/config.h"

namespace sdcodes {

namespace {

constexpr long kFirstPauseNs = 10000;
constexpr long kLongestPauseNs = 500000;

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

void FlushLog(GeneratorState& s) {
  if (s.run.log_file != nullptr) std::fflush(s.run.log_file);
}

// Matrix messages: the entries of rows 0..k-1, columns 0..n-1, row by row;
// a part message has the kPieceInts of the part after them.
std::int32_t g_block[kMaxMessageEntries + kPieceInts];

void PieceToInts(const SearchPiece& piece, std::int32_t* out) {
  out[0] = piece.fixed;
  out[1] = piece.first;
  out[2] = piece.last;
  for (int j = 0; j < kRows; ++j) out[3 + j] = piece.path[j];
}

SearchPiece PieceFromInts(const std::int32_t* in) {
  SearchPiece piece{in[0], in[1], in[2], {}};
  for (int j = 0; j < kRows; ++j) piece.path[j] = in[3 + j];
  return piece;
}

// A part as it travels: at most 21 levels below the input code, a range of
// candidate indices of a candidate list.
bool ValidPiece(const SearchPiece& piece) {
  if (piece.fixed < 0 || piece.fixed >= kRows - 2) return false;
  if (piece.first < 1 || piece.last < piece.first) return false;
  for (int j = 0; j < piece.fixed; ++j) {
    if (piece.path[j] < 1) return false;
  }
  return true;
}

// ---- Master ----------------------------------------------------------------

// What the master knows of one worker.
struct WorkerSlot {
  bool busy = false;     // its work was sent and it has not asked again
  bool asked = false;    // a split request to it is not answered yet
  double started = 0;    // when its current work was sent
  double refused = -1;   // when it last had nothing to give (-1: not since then)
  std::int64_t record = 0;  // matrix_number of the code it works on
  std::int32_t matrix[kMaxMessageEntries] = {};
};

// A part given away by a busy worker, not yet sent on.
struct Part {
  std::int64_t record;
  std::int32_t matrix[kMaxMessageEntries];
  std::int32_t piece[kPieceInts];
};

// A worker that had nothing to give is asked again after this long: it may
// have gone deeper into its tree, where new candidate lists open.
constexpr double kRetrySeconds = 0.02;

// Reads up to the next usable record of the interval into current_matrix;
// false at the end of the file or when the run stops.  Records of another
// dimension, or refused for any other reason, are never sent: every matrix
// message has exactly k x n entries of a self-dual code in the form [I | B].
// The ones up to the first usable record were reported by the start-up
// check.
bool NextIntervalRecord(GeneratorState& s, RecordScan& scan, const MpiProcess& p) {
  RecordStatus status;
  while (NextRecord(scan, s.run.current_matrix, status)) {
    if (MasterStops(s)) return false;  // a signal, or a worker that stopped
    s.run.matrix_number = scan.records;
    if (scan.records > p.first_usable_record) ReportRecord(s, scan, status);
    if (!RecordUsable(status)) continue;
    if (InInterval(s.run.matrix_number, s.run.interval_size, s.run.interval_number)) return true;
  }
  return false;
}

void SendRecord(GeneratorState& s, const MpiProcess& p, int worker, WorkerSlot& slot) {
  for (int i = 0; i < p.k; ++i) {
    std::memcpy(&slot.matrix[i * p.n], s.run.current_matrix.entries[i],
                sizeof(std::int32_t) * static_cast<std::size_t>(p.n));
  }
  slot.record = s.run.matrix_number;
  MPI_Send(slot.matrix, p.k * p.n, MPI_INT, worker, kTagMatrix, MPI_COMM_WORLD);
  MasterNoteHandedOut(s, worker);
  Log(s, "\n Rank:%d -> sent arr:%" PRId64 " to worker:%d \n", p.rank, s.run.matrix_number,
      worker);
}

void SendPart(GeneratorState& s, const MpiProcess& p, int worker, WorkerSlot& slot,
              const Part& part) {
  const int entries = p.k * p.n;
  std::memcpy(slot.matrix, part.matrix, sizeof(std::int32_t) * static_cast<std::size_t>(entries));
  slot.record = part.record;
  std::memcpy(g_block, part.matrix, sizeof(std::int32_t) * static_cast<std::size_t>(entries));
  std::memcpy(g_block + entries, part.piece, sizeof part.piece);
  MPI_Send(g_block, entries + kPieceInts, MPI_INT, worker, kTagPiece, MPI_COMM_WORLD);
  MasterNotePartHandedOut(part.record, worker);
  Log(s, "\n Rank:%d -> sent a part of arr:%" PRId64 " (level %d, candidates %d..%d) to worker:%d \n",
      p.rank, part.record, part.piece[0] + 1, part.piece[1], part.piece[2], worker);
}

// The busy worker that has worked longest on its current work and may have
// something to give; 0 when there is none.
int ChooseVictim(const std::vector<WorkerSlot>& slots, double now) {
  int victim = 0;
  for (int w = 1; w < static_cast<int>(slots.size()); ++w) {
    const WorkerSlot& slot = slots[w];
    if (!slot.busy || slot.asked) continue;
    if (slot.refused >= 0 && now - slot.refused < kRetrySeconds) continue;
    if (victim == 0 || slot.started < slots[victim].started) victim = w;
  }
  return victim;
}

}  // namespace

void ServeMatrices(GeneratorState& s, MpiProcess& p) {
  const int entries = p.k * p.n;
  std::FILE* in = nullptr;
  int error = 0;
  const InputOpen opened = OpenInputFile(p.input_path, in, error);
  if (opened != InputOpen::kOpened) {
    char why[kMaxPath + 100];
    DescribeInputOpen(opened, error, p.input_path, why, sizeof why);
    Say("Process0: THE INPUT FILE %s WHEN IT IS OPENED AGAIN; NO MATRIX IS SENT\n", why);
    Log(s, "\nProcess0: THE INPUT FILE %s WHEN IT IS OPENED AGAIN; NO MATRIX IS SENT\n",
        why);
    p.cause = kExitInputUnreadable;
    in = nullptr;
  }
  RecordScan scan{};
  if (in != nullptr) scan = StartScan(in, kProgramRecordRules, p.k);
  std::vector<std::int64_t> split_records;  // codes whose trees were split
  std::vector<WorkerSlot> slots(static_cast<std::size_t>(p.size));
  std::deque<int> waiting;  // workers whose request is not answered, in order
  std::deque<Part> parts;
  long pause = kFirstPauseNs;
  for (;;) {
    // Work for the waiting workers: parts given away first, then the file.
    while (!waiting.empty()) {
      const int worker = waiting.front();
      WorkerSlot& slot = slots[worker];
      if (MasterStops(s)) {
        // A signal, or a worker that stopped: nothing more is handed out,
        // and the parts given away are not finished.
        for (const Part& part : parts) MasterNotePartDropped(part.record);
        parts.clear();
      }
      if (!parts.empty()) {
        SendPart(s, p, worker, slot, parts.front());
        parts.pop_front();
      } else if (in != nullptr && NextIntervalRecord(s, scan, p)) {
        Log(s, " %" PRId64 " RRRreadmat \n  ", s.run.matrix_number);
        SendRecord(s, p, worker, slot);
      } else {
        if (in != nullptr) {
          s.run.run_files.records_refused = scan.refused;
          s.run.run_files.records_converted = scan.converted;
          ReportScanSummary(s, scan);
          std::fclose(in);
        }
        in = nullptr;
        break;
      }
      waiting.pop_front();
      slot.busy = true;
      slot.started = Seconds(CLOCK_MONOTONIC);
      slot.refused = -1;
      FlushLog(s);
    }

    // Nothing left to hand out: as many split requests as waiting workers
    // (none once the run stops).
    if (in == nullptr && parts.empty()) {
      int asked = 0;
      for (const WorkerSlot& slot : slots) asked += slot.asked ? 1 : 0;
      // Every worker waits and no answer is outstanding: the run is done.
      if (static_cast<int>(waiting.size()) == p.size - 1 && asked == 0) break;
      const double now = Seconds(CLOCK_MONOTONIC);
      while (!MasterStops(s) && asked < static_cast<int>(waiting.size())) {
        const int victim = ChooseVictim(slots, now);
        if (victim == 0) break;
        int one = 1;
        MPI_Send(&one, 1, MPI_INT, victim, kTagSplitRequest, MPI_COMM_WORLD);
        slots[victim].asked = true;
        ++asked;
      }
    }

    // The next message: a request or the answer to a split request.
    MPI_Status status;
    int arrived = 0;
    MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status);
    if (!arrived) {
      ProgressTick();
      Pause(pause);
      continue;
    }
    pause = kFirstPauseNs;
    const int worker = status.MPI_SOURCE;
    WorkerSlot& slot = slots[worker];
    if (status.MPI_TAG == kTagRequest) {
      int value = 0;
      MPI_Recv(&value, 1, MPI_INT, worker, kTagRequest, MPI_COMM_WORLD, &status);
      MasterNoteRequest(worker, value);
      slot.busy = false;
      waiting.push_back(worker);
    } else if (status.MPI_TAG == kTagSplitAnswer) {
      std::int32_t answer[kPieceInts];
      MPI_Recv(answer, kPieceInts, MPI_INT, worker, kTagSplitAnswer, MPI_COMM_WORLD, &status);
      slot.asked = false;
      if (answer[0] >= 0) {
        Part& part = parts.emplace_back();
        part.record = slot.record;
        std::memcpy(part.matrix, slot.matrix,
                    sizeof(std::int32_t) * static_cast<std::size_t>(entries));
        std::memcpy(part.piece, answer, sizeof answer);
        if (std::find(split_records.begin(), split_records.end(), slot.record) ==
            split_records.end()) {
          split_records.push_back(slot.record);
        }
      } else {
        slot.refused = Seconds(CLOCK_MONOTONIC);
      }
    } else {
      // No other message is sent to the master in this phase; take it off
      // the queue so that it cannot block the loop.
      int bytes = 0;
      MPI_Get_count(&status, MPI_BYTE, &bytes);
      std::vector<char> sink(static_cast<std::size_t>(bytes > 0 ? bytes : 1));
      MPI_Recv(sink.data(), bytes, MPI_BYTE, worker, status.MPI_TAG, MPI_COMM_WORLD, &status);
    }
  }

  // Every worker waits for an answer now: the stop message, after the word
  // to drop the parts of split codes when the run was stopped.
  if (MasterStops(s) && !split_records.empty()) {
    for (const std::int64_t record : split_records) MasterNotePartDropped(record);
    for (const int worker : waiting) {
      int one = 1;
      MPI_Send(&one, 1, MPI_INT, worker, kTagDropParts, MPI_COMM_WORLD);
    }
    Log(s, "\nProcess0: the run stopped; the output of the %d codes whose search trees "
           "were split is dropped\n",
        static_cast<int>(split_records.size()));
  }
  std::memset(g_block, 0, sizeof g_block);
  for (const int worker : waiting) {
    MPI_Send(g_block, entries, MPI_INT, worker, kTagStop, MPI_COMM_WORLD);
  }
  FlushLog(s);
}

// ---- Worker ----------------------------------------------------------------

namespace {

// The tail of a run, where codes are split: a split code is finished only
// when all its parts are, on whatever workers, and if the run is stopped
// none of its output may stay.  So from the moment a worker first takes part
// in a split (giving a part away, or receiving one) it keeps the state of
// its files, counters and sums from before the code or part it was then at,
// and goes back to it when the master says so (tag 14).
InputCheckpoint g_tail_checkpoint;
bool g_in_tail = false;

struct SplitPoll {
  int rank = 0;
  double period = 0.001;  // seconds between two looks for a split request
  double last = 0;
};
SplitPoll g_poll;

void AnswerSplitRequest(GeneratorState& s, bool working, int a) {
  int one = 0;
  MPI_Status status;
  MPI_Recv(&one, 1, MPI_INT, 0, kTagSplitRequest, MPI_COMM_WORLD, &status);
  SearchPiece part{-1, 0, 0, {}};
  const bool given = working && SplitOffPart(s.search.walk, a, part);
  if (!given) part.fixed = -1;
  std::int32_t answer[kPieceInts];
  PieceToInts(part, answer);
  MPI_Send(answer, kPieceInts, MPI_INT, 0, kTagSplitAnswer, MPI_COMM_WORLD);
  if (given) {
    g_in_tail = true;
    Log(s, "\n Rank %d: gave away candidates %d..%d of level %d \n", g_poll.rank,
        part.first, part.last, part.fixed + 1);
  }
}

// Called by the search before every candidate.
void PollForSplitRequest(GeneratorState& s, int a) {
  if (g_poll.period > 0) {
    const double now = Seconds(CLOCK_MONOTONIC_COARSE);
    if (now - g_poll.last < g_poll.period) return;
    g_poll.last = now;
  }
  int waiting = 0;
  MPI_Status status;
  MPI_Iprobe(0, kTagSplitRequest, MPI_COMM_WORLD, &waiting, &status);
  if (waiting) AnswerSplitRequest(s, true, a);
}

}  // namespace

void WorkLoop(GeneratorState& s, MpiProcess& p) {
  const int entries = p.k * p.n;
  int not_processed = 0;
  g_poll.rank = p.rank;
  // SDCODES_SPLIT_POLL_US: microseconds between two looks for a split
  // request (0: before every candidate, which the tests use to make small
  // runs split).
  if (const char* us = std::getenv("SDCODES_SPLIT_POLL_US"); us != nullptr && *us) {
    g_poll.period = 1e-6 * std::atof(us);
  }
  s.search.walk.poll = PollForSplitRequest;
  for (;;) {
    s.run.current_matrix.k = p.k;
    s.run.current_matrix.n = p.n;
    int me = WorkerRequestValue(p);  // the rank; negated once stopping
    MPI_Send(&me, 1, MPI_INT, 0, kTagRequest, MPI_COMM_WORLD);

    // Until the answer comes, a split request (sent before the master saw
    // this request) is answered with nothing to give.
    MPI_Status status;
    for (;;) {
      WaitForMessage(0, MPI_ANY_TAG, status);
      if (status.MPI_TAG == kTagSplitRequest) {
        AnswerSplitRequest(s, false, 0);
      } else if (status.MPI_TAG == kTagDropParts) {
        int one = 0;
        MPI_Recv(&one, 1, MPI_INT, 0, kTagDropParts, MPI_COMM_WORLD, &status);
        if (g_in_tail) {
          RollBack(s, g_tail_checkpoint);
          Log(s, "\n Rank %d: the run stopped; the output of split codes is dropped \n",
              p.rank);
        }
      } else {
        break;
      }
    }
    // The answer is received into the fixed block only when it fits; a
    // message of any other size is taken off the queue and not used.
    const int tag = status.MPI_TAG;
    int count = 0;
    MPI_Get_count(&status, MPI_INT, &count);
    const bool fits = count != MPI_UNDEFINED && count >= 0 &&
                      count <= kMaxMessageEntries + kPieceInts;
    if (fits) {
      MPI_Recv(g_block, count, MPI_INT, 0, tag, MPI_COMM_WORLD, &status);
    } else {
      int bytes = 0;
      MPI_Get_count(&status, MPI_CHAR, &bytes);
      char* sink = static_cast<char*>(std::malloc(bytes > 0 ? static_cast<std::size_t>(bytes) : 1));
      if (sink == nullptr) {
        Say("Proces%d: no memory to take a message of %d bytes off the queue\n",
            p.rank, bytes);
        Log(s, "\nProces%d: no memory to take a message of %d bytes off the queue\n",
            p.rank, bytes);
        break;  // the master would wait for this worker's stop request
      }
      MPI_Recv(sink, bytes, MPI_CHAR, 0, tag, MPI_COMM_WORLD, &status);
      std::free(sink);
    }

    if (tag == kTagStop) {
      Log(s, "\n !! Quit work from: %d \n", p.rank);
      FlushLog(s);
      if (not_processed > 0) {
        Say("Proces%d: %d matrices were not processed; the results of this run are "
            "incomplete\n",
            p.rank, not_processed);
      }
      break;
    }
    if (tag != kTagMatrix && tag != kTagPiece) continue;
    const bool is_part = tag == kTagPiece;
    const int expected = is_part ? entries + kPieceInts : entries;
    if (!fits || count != expected) {
      Log(s, "\n Rank %d: a matrix message of %d integers is not used (a %d x %d "
             "matrix has %d) \n",
          p.rank, fits ? count : -1, p.k, p.n, entries);
      if (is_part) ++not_processed;  // the master does not send it again
      continue;
    }
    const SearchPiece piece = is_part ? PieceFromInts(g_block + entries) : kWholeTree;
    if (is_part && !ValidPiece(piece)) {
      ++not_processed;
      Log(s, "\n Rank %d: a part message names no valid part of a search tree \n", p.rank);
      continue;
    }

    if (is_part) {
      Log(s, "\n Rank %d: I received a part of a matrix with k=%d, n=%d (level %d, "
             "candidates %d..%d) \n",
          p.rank, s.run.current_matrix.k, s.run.current_matrix.n, piece.fixed + 1, piece.first,
          piece.last);
    } else {
      Log(s, "\n Rank %d: I received matrix with ", p.rank);
      Log(s, kDistance6 ? "k=%d, n=%d \n" : " k=%d, n=%d \n", s.run.current_matrix.k,
          s.run.current_matrix.n);
    }
    for (int i = 0; i < p.k; ++i) {
      std::memcpy(s.run.current_matrix.entries[i], &g_block[i * p.n],
                  sizeof(std::int32_t) * static_cast<std::size_t>(p.n));
    }
    if (!p.storage_ok || !p.files_ok || s.run.run_files.write_failed) {
      // Named for the first few; the count at the stop message says the rest.
      if (++not_processed <= kListedRecords) {
        Say("Proces%d: a matrix was received but not processed: this process has "
            "no working storage or no writable output files\n",
            p.rank);
      }
      Log(s, "\nProces%d: this matrix is not processed: no working storage or no writable "
             "output files\n",
          p.rank);
      continue;
    }
    if (!WorkerTakesMatrix()) continue;  // stopping: the master is told
    Log(s, "\nStart ext_mat\n");
    FlushLog(s);
    if (!g_in_tail) SaveCheckpoint(s, g_tail_checkpoint);
    if (is_part) g_in_tail = true;
    WorkerBeginCode(s);
    ProcessInputCodePiece(s, piece);
    WorkerEndCode(s);  // a code cut off by a signal leaves no output
    Log(s, "\nEnd ext_mat\n");
    FlushLog(s);
    // After a write error the files cannot hold further results: the
    // matrices still handed to this worker are counted as not processed.
    RunFilesWritable(s);
  }
  s.search.walk.poll = nullptr;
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

namespace {

Large* SumOfTag(GeneratorState& s, int index) {
  Large* const sums[5] = {&s.mass.lnum2, &s.mass.lnum4, &s.mass.lnum6, &s.mass.lnum8, &s.mass.lnumall};
  return sums[index];
}

constexpr const char* kReceiveText[5] = {
    "\n I receive from process %d, the lnum2=",
    "\n I receive from process %d, the lnum4=",
    "\n I receive from process %d, the lnum6=",
    "\n I receive from process %d, the lnum8=",
    "\n I receive from process %d, the lnumall=",
};

constexpr const char* kSendText[5] = {
    "\nI send lnum2 to master \n", "\nI send lnum4 to master \n",
    "\nI send lnum6 to master \n", "\nI send lnum8 to master \n",
    "\nI send lnumall to master \n",
};

// Room for the digits of one received sum; the sums of a run have well under
// a hundred digits (42! has 52), a longer one gets its own block.
std::uint8_t g_digits[4096];

}  // namespace

void GatherSumsMaster(GeneratorState& s, MpiProcess& p) {
  // A received sum as a number of its own (a Large owns its digits, so they
  // are copied); one for all the sums, its array reused.
  Large received;
  for (int worker = 1; worker < p.size; ++worker) {
    int signal = 1;
    MPI_Send(&signal, 1, MPI_INT, worker, kTagMatrix, MPI_COMM_WORLD);
    for (int t = 0; t < 5; ++t) {
      const int tag = kTagSumFirst + t;
      MPI_Status status;
      int count = 0;
      MPI_Probe(worker, tag, MPI_COMM_WORLD, &status);
      MPI_Get_count(&status, MPI_CHAR, &count);
      if (count == MPI_UNDEFINED || count < 0) count = 0;
      std::uint8_t* digits = g_digits;
      if (count > static_cast<int>(sizeof g_digits)) {
        digits = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(count)));
        if (digits == nullptr) {
          Log(s, "\nProces%d: no memory for the sum of process %d with tag %d; it is "
                 "not added\n",
              p.rank, worker, tag);
          continue;
        }
      }
      // An empty message is taken off the queue too, and skipped.
      MPI_Recv(digits, count, MPI_CHAR, worker, tag, MPI_COMM_WORLD, &status);
      if (count != 0) {
        Log(s, kReceiveText[t], worker);
        bool valid = true;
        for (int i = 0; i < count; ++i) {
          Log(s, "%d", digits[i]);
          if (digits[i] > 9) valid = false;
        }
        if (!valid) {
          Log(s, "\nProces%d: the sum of process %d with tag %d holds a byte that is "
                 "not a digit; it is not added\n",
              p.rank, worker, tag);
        } else if (!(count == 1 && digits[0] == 0)) {
          SetLargeDigits(received, digits, count);
          AddLarge(*SumOfTag(s, t), received);
        }
      }
      if (digits != g_digits) std::free(digits);
    }
    Log(s, "\n");
  }
  Log(s, kDistance6 ? "\nIn the end mylongnum:\n" : "\nIn the end mylongnum=\n");
  for (int t = 0; t < 5; ++t) {
    if (s.run.log_file != nullptr) PrintFileLarge(*SumOfTag(s, t), s.run.log_file);
    Log(s, "\n");
  }
  FlushLog(s);
}

void GatherSumsWorker(GeneratorState& s, MpiProcess& p) {
  int signal = 0;
  MPI_Status status;
  WaitForMessage(0, kTagMatrix, status);  // asleep while the master serves lower ranks
  MPI_Recv(&signal, 1, MPI_INT, 0, kTagMatrix, MPI_COMM_WORLD, &status);
  if (signal != 1) return;
  if constexpr (kDistance6) Log(s, "\nI receive signal for sending\n");
  for (int t = 0; t < 5; ++t) {
    const Large& sum = *SumOfTag(s, t);
    const int count = sum.digits != nullptr && sum.length > 0 ? sum.length : 0;
    MPI_Send(sum.digits, count, MPI_CHAR, 0, kTagSumFirst + t, MPI_COMM_WORLD);
    Log(s, "%s", kSendText[t]);
  }
  FlushLog(s);
  (void)p;
}

}  // namespace sdcodes
