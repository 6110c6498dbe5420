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
// This file is the worker's side.  The master's decisions are a policy of
// their own (mpi/master_policy.*) carried out by its MPI shell
// (mpi/master_shell.cpp); the payloads are encoded in mpi/message_codec.*,
// the gathering of the sums is mpi/gather_sums.cpp and the waiting asleep
// mpi/mpi_wait.*.
#include <mpi.h>

#include <cstdlib>
#include <cstring>

#include "mpi/message_codec.h"
#include "mpi/mpi_process.h"
#include "mpi/mpi_wait.h"
#include "mpi/run_control.h"
#include "run/input_file.h"
#include "run/interrupt.h"
#include "run/output_files.h"
#include "search/process.h"
#include "state/config.h"

namespace sdcodes {

namespace {

void FlushLog(GeneratorState& s) {
  if (s.run.log_file != nullptr) std::fflush(s.run.log_file);
}

// The matrix or part message received (it fits kMaxMessageEntries plus a
// part).
std::int32_t g_block[kMaxMessageEntries + kPieceInts];

}  // namespace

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

}  // namespace sdcodes
