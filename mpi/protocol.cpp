// The master/worker protocol of the MPI programs.
//
// The master reads the input file and hands every matrix of the interval to
// whichever worker asks next (tag 2 request, tag 3 matrix), then answers one
// more request of every worker with the stop message (tag 5).  After the
// reduction of the counts it collects, worker by worker in increasing rank,
// the five mass sums as digit strings (send signal tag 3, sums tags 6..10).
//
// Waiting.  A blocking MPI receive in Open MPI polls the transport in a tight
// loop, so a master blocked in it for a request would take a whole core from
// the worker that shares it.  Both sides therefore wait for their next
// message by probing and sleeping, with a pause that grows from 10 us to
// 0.5 ms; the messages themselves are unchanged.
#include <mpi.h>

#include <cinttypes>
#include <ctime>
#include <cstdlib>
#include <cstring>

#include "large/large.h"
#include "mpi/mpi_process.h"
#include "mpi/run_control.h"
#include "run/exit_status.h"
#include "run/input_file.h"
#include "run/input_open.h"
#include "run/output_files.h"
#include "run/progress.h"
#include "search/process.h"
#include "state/config.h"

namespace {

constexpr long kFirstPauseNs = 10000;
constexpr long kLongestPauseNs = 500000;

// Returns once a message from source with tag is waiting; status describes it.
void WaitForMessage(int source, int tag, MPI_Status& status) {
  long pause = kFirstPauseNs;
  for (;;) {
    int waiting = 0;
    MPI_Iprobe(source, tag, MPI_COMM_WORLD, &waiting, &status);
    if (waiting) return;
    ProgressTick();  // the master's progress line while it waits
    timespec t{0, pause};
    nanosleep(&t, nullptr);
    if (pause < kLongestPauseNs) pause *= 2;
  }
}

// Receives the next request of any worker; returns its rank.
int ReceiveRequest() {
  MPI_Status status;
  WaitForMessage(MPI_ANY_SOURCE, kTagRequest, status);
  int value = 0;
  MPI_Recv(&value, 1, MPI_INT, status.MPI_SOURCE, kTagRequest, MPI_COMM_WORLD,
           &status);
  MasterNoteRequest(status.MPI_SOURCE, value);
  return status.MPI_SOURCE;
}

void FlushLog(GeneratorState& s) {
  if (s.run.log_file != nullptr) std::fflush(s.run.log_file);
}

// Matrix messages: the entries of rows 0..k-1, columns 0..n-1, row by row.
std::int32_t g_block[kMaxMessageEntries];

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
  } else {
    // Records of another dimension, or refused for any other reason, are
    // never sent: every matrix message has exactly k x n entries of a
    // self-dual code in the form [I | B].  The ones up to the first usable
    // record were reported by the start-up check.
    RecordScan scan = StartScan(in, kProgramRecordRules, p.k);
    RecordStatus status;
    while (NextRecord(scan, s.run.current_matrix, status)) {
      if (MasterStops(s)) break;  // a signal, or a worker that stopped
      s.run.matrix_number = scan.records;
      if (scan.records > p.first_usable_record) ReportRecord(s, scan, status);
      if (!RecordUsable(status)) continue;
      if (!InInterval(s.run.matrix_number, s.run.interval_size, s.run.interval_number)) continue;
      for (int i = 0; i < p.k; ++i) {
        std::memcpy(&g_block[i * p.n], s.run.current_matrix.entries[i],
                    sizeof(std::int32_t) * static_cast<std::size_t>(p.n));
      }
      Log(s, " %" PRId64 " RRRreadmat \n  ", s.run.matrix_number);
      const int worker = ReceiveRequest();
      MPI_Send(g_block, entries, MPI_INT, worker, kTagMatrix, MPI_COMM_WORLD);
      MasterNoteHandedOut(s, worker);
      Log(s, "\n Rank:%d -> sent arr:%" PRId64 " to worker:%d \n", p.rank, s.run.matrix_number,
          worker);
      FlushLog(s);
    }
    s.run.run_files.records_refused = scan.refused;
    s.run.run_files.records_converted = scan.converted;
    ReportScanSummary(s, scan);
    std::fclose(in);
  }

  // One stop message per worker, each in answer to its next request.
  std::memset(g_block, 0, sizeof g_block);
  for (int i = 1; i < p.size; ++i) {
    const int worker = ReceiveRequest();
    MPI_Send(g_block, entries, MPI_INT, worker, kTagStop, MPI_COMM_WORLD);
  }
  FlushLog(s);
}

void WorkLoop(GeneratorState& s, MpiProcess& p) {
  const int entries = p.k * p.n;
  int not_processed = 0;
  for (;;) {
    s.run.current_matrix.k = p.k;
    s.run.current_matrix.n = p.n;
    int me = WorkerRequestValue(p);  // the rank; negated once stopping
    MPI_Send(&me, 1, MPI_INT, 0, kTagRequest, MPI_COMM_WORLD);

    // The answer is received into the fixed block only when it fits; a
    // message of any other size is taken off the queue and not used.
    MPI_Status status;
    WaitForMessage(0, MPI_ANY_TAG, status);
    const int tag = status.MPI_TAG;
    int count = 0;
    MPI_Get_count(&status, MPI_INT, &count);
    const bool fits = count != MPI_UNDEFINED && count >= 0 && count <= kMaxMessageEntries;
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
    if (tag != kTagMatrix) continue;
    if (!fits || count != entries) {
      Log(s, "\n Rank %d: a matrix message of %d integers is not used (a %d x %d "
             "matrix has %d) \n",
          p.rank, fits ? count : -1, p.k, p.n, entries);
      continue;
    }

    Log(s, "\n Rank %d: I received matrix with ", p.rank);
    Log(s, kDistance6 ? "k=%d, n=%d \n" : " k=%d, n=%d \n", s.run.current_matrix.k,
        s.run.current_matrix.n);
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
    WorkerBeginCode(s);
    ProcessInputCode(s);
    WorkerEndCode(s);  // a code cut off by a signal leaves no output
    Log(s, "\nEnd ext_mat\n");
    FlushLog(s);
    // After a write error the files cannot hold further results: the
    // matrices still handed to this worker are counted as not processed.
    RunFilesWritable(s);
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
          const Large received{digits, count, 0, 1, count};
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
