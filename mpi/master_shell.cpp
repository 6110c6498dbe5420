// The MPI shell of the master: it carries out what the policy
// (mpi/master_policy.h) decides and tells it what arrived.  The messages are
// those of the protocol (mpi/protocol.cpp): a request (tag 2) is answered
// with a matrix of the interval (tag 3, in file order), with a part of a
// split code (tag 11) or, at the end, with the stop message (tag 5); split
// requests and their answers are tags 12 and 13, the word to drop the parts
// of split codes tag 14.
#include <mpi.h>

#include <cinttypes>
#include <cstring>
#include <vector>

#include "mpi/master_policy.h"
#include "mpi/message_codec.h"
#include "mpi/mpi_process.h"
#include "mpi/mpi_wait.h"
#include "mpi/run_control.h"
#include "run/exit_status.h"
#include "run/input_file.h"
#include "run/input_open.h"
#include "run/progress.h"

namespace sdcodes {

namespace {

// The matrix or part message being sent.
std::int32_t g_block[kMaxMessageEntries + kPieceInts];

void FlushLog(GeneratorState& s) {
  if (s.run.log_file != nullptr) std::fflush(s.run.log_file);
}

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

// The input of the interval, read record by record as the workers ask.
struct MasterInput {
  std::FILE* in = nullptr;
  RecordScan scan{};
};

void OpenMasterInput(GeneratorState& s, MpiProcess& p, MasterInput& input) {
  int error = 0;
  const InputOpen opened = OpenInputFile(p.input_path, input.in, error);
  if (opened != InputOpen::kOpened) {
    char why[kMaxPath + 100];
    DescribeInputOpen(opened, error, p.input_path, why, sizeof why);
    Say("Process0: THE INPUT FILE %s WHEN IT IS OPENED AGAIN; NO MATRIX IS SENT\n", why);
    Log(s, "\nProcess0: THE INPUT FILE %s WHEN IT IS OPENED AGAIN; NO MATRIX IS SENT\n",
        why);
    p.cause = kExitInputUnreadable;
    input.in = nullptr;
    return;
  }
  input.scan = StartScan(input.in, kProgramRecordRules, p.k);
}

void CloseMasterInput(GeneratorState& s, MasterInput& input) {
  if (input.in == nullptr) return;
  s.run.run_files.records_refused = input.scan.refused;
  s.run.run_files.records_converted = input.scan.converted;
  ReportScanSummary(s, input.scan);
  std::fclose(input.in);
  input.in = nullptr;
}

// The next code of the interval to worker; false when there is none.
bool SendNextCode(GeneratorState& s, const MpiProcess& p, MasterInput& input, int worker) {
  if (input.in == nullptr || !NextIntervalRecord(s, input.scan, p)) return false;
  Log(s, " %" PRId64 " RRRreadmat \n  ", s.run.matrix_number);
  for (int i = 0; i < p.k; ++i) {
    std::memcpy(&g_block[i * p.n], s.run.current_matrix.entries[i],
                sizeof(std::int32_t) * static_cast<std::size_t>(p.n));
  }
  MPI_Send(g_block, p.k * p.n, MPI_INT, worker, kTagMatrix, MPI_COMM_WORLD);
  MasterNoteHandedOut(s, worker);
  Log(s, "\n Rank:%d -> sent arr:%" PRId64 " to worker:%d \n", p.rank, s.run.matrix_number,
      worker);
  return true;
}

void SendPart(GeneratorState& s, const MpiProcess& p, int worker, const MasterPart& part) {
  const int count = PackPartMessage(part.matrix, p.k * p.n, part.piece, g_block);
  MPI_Send(g_block, count, MPI_INT, worker, kTagPiece, MPI_COMM_WORLD);
  MasterNotePartHandedOut(part.record, worker);
  Log(s, "\n Rank:%d -> sent a part of arr:%" PRId64 " (level %d, candidates %d..%d) to worker:%d \n",
      p.rank, part.record, part.piece[0] + 1, part.piece[1], part.piece[2], worker);
}

// One waiting message into the policy: a request or a split answer; any
// other message is taken off the queue so that it cannot block the loop.
void ReceiveOne(MasterPolicy& policy, const MPI_Status& probed) {
  const int worker = probed.MPI_SOURCE;
  MPI_Status status;
  if (probed.MPI_TAG == kTagRequest) {
    int value = 0;
    MPI_Recv(&value, 1, MPI_INT, worker, kTagRequest, MPI_COMM_WORLD, &status);
    MasterNoteRequest(worker, value);
    policy.Request(worker);
  } else if (probed.MPI_TAG == kTagSplitAnswer) {
    std::int32_t answer[kPieceInts];
    MPI_Recv(answer, kPieceInts, MPI_INT, worker, kTagSplitAnswer, MPI_COMM_WORLD, &status);
    policy.SplitAnswer(worker, answer, Seconds(CLOCK_MONOTONIC));
  } else {
    int bytes = 0;
    MPI_Get_count(&probed, MPI_BYTE, &bytes);
    std::vector<char> sink(static_cast<std::size_t>(bytes > 0 ? bytes : 1));
    MPI_Recv(sink.data(), bytes, MPI_BYTE, worker, probed.MPI_TAG, MPI_COMM_WORLD, &status);
  }
}

// Every worker waits for an answer now: the stop message, after the word to
// drop the parts of split codes when the run was stopped.
void Finish(GeneratorState& s, const MpiProcess& p, const MasterPolicy& policy) {
  const bool stopping = MasterStops(s);
  const std::vector<MasterAction> actions = policy.FinalActions(stopping);
  int one = 1;
  for (const MasterAction& a : actions) {
    if (a.kind == MasterActionKind::kDropPart) MasterNotePartDropped(a.record);
    if (a.kind == MasterActionKind::kDropParts) {
      MPI_Send(&one, 1, MPI_INT, a.worker, kTagDropParts, MPI_COMM_WORLD);
    }
  }
  if (stopping && !policy.SplitRecords().empty()) {
    Log(s, "\nProcess0: the run stopped; the output of the %d codes whose search trees "
           "were split is dropped\n",
        static_cast<int>(policy.SplitRecords().size()));
  }
  std::memset(g_block, 0, sizeof g_block);
  for (const MasterAction& a : actions) {
    if (a.kind == MasterActionKind::kStop) {
      MPI_Send(g_block, p.k * p.n, MPI_INT, a.worker, kTagStop, MPI_COMM_WORLD);
    }
  }
  FlushLog(s);
}

}  // namespace

void ServeMatrices(GeneratorState& s, MpiProcess& p) {
  MasterInput input;
  OpenMasterInput(s, p, input);
  MasterPolicy policy(p.size, p.k * p.n);
  if (input.in == nullptr) policy.NoMoreCodes();
  long pause = kFirstPauseNs;
  for (;;) {
    const double now = Seconds(CLOCK_MONOTONIC);
    const MasterAction a = policy.Next(MasterStops(s), now);
    if (a.kind == MasterActionKind::kFinish) break;
    switch (a.kind) {
      case MasterActionKind::kDropPart:
        MasterNotePartDropped(a.record);
        continue;
      case MasterActionKind::kSendPart:
        SendPart(s, p, a.worker, *a.part);
        FlushLog(s);
        continue;
      case MasterActionKind::kSendCode:
        if (SendNextCode(s, p, input, a.worker)) {
          policy.CodeSent(a.worker, s.run.matrix_number, g_block, now);
          FlushLog(s);
        } else {
          CloseMasterInput(s, input);
          policy.NoMoreCodes();
        }
        continue;
      case MasterActionKind::kAskSplit: {
        int one = 1;
        MPI_Send(&one, 1, MPI_INT, a.worker, kTagSplitRequest, MPI_COMM_WORLD);
        continue;
      }
      default:
        break;
    }
    // Nothing to do until the next message: a request or a split answer.
    MPI_Status status;
    int arrived = 0;
    MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &status);
    if (!arrived) {
      ProgressTick();
      Pause(pause);
      continue;
    }
    pause = kFirstPauseNs;
    ReceiveOne(policy, status);
  }
  CloseMasterInput(s, input);
  Finish(s, p, policy);
}

}  // namespace sdcodes
