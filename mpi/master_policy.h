// What the MPI master decides, apart from how messages travel: a plain
// state machine that the MPI shell (mpi/master_shell.cpp) feeds with what
// happened and asks what to do next, and that the tests replay without MPI.
//
// Events in: a worker's request for work, the answer to a split request (a
// part given away or nothing to give), a code sent (the shell read the next
// record of the interval), the end of the input.  Whether the run stops (a
// signal, or a worker that stopped) is given with every question.
//
// Actions out, one at a time:
//   send a part   a part given away by a busy worker goes to the first
//                 waiting worker (parts before new codes: they finish a
//                 code that is already open);
//   send a code   the first waiting worker gets the next record of the
//                 interval, in file order (the shell answers with CodeSent
//                 or NoMoreCodes);
//   ask a split   once the input is exhausted, as many busy workers as
//                 workers wait are asked to give away part of the tree they
//                 walk: the one that has worked longest on its current work
//                 first, and one that had nothing to give not again for
//                 kRetrySeconds (it may have gone deeper, where new lists
//                 open);
//   drop a part   once the run stops, a part given away is not sent: its
//                 code is not finished;
//   finish        every worker waits and no split answer is outstanding;
//                 FinalActions then gives the word to drop the parts of
//                 split codes (when the run stopped after splits) and one
//                 stop message per worker;
//   wait          for the next message.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "mpi/message_codec.h"

namespace sdcodes {

// A worker that had nothing to give is asked again after this long.
inline constexpr double kRetrySeconds = 0.02;

// A part given away by a busy worker, with the matrix of its code.
struct MasterPart {
  std::int64_t record = 0;
  std::int32_t matrix[kMaxMessageEntries] = {};
  std::int32_t piece[kPieceInts] = {};
};

enum class MasterActionKind {
  kSendPart,    // worker, part
  kSendCode,    // worker
  kAskSplit,    // worker
  kDropPart,    // record
  kDropParts,   // worker: the word to drop the output of split codes
  kStop,        // worker
  kFinish,
  kWait,
};

struct MasterAction {
  MasterActionKind kind = MasterActionKind::kWait;
  int worker = 0;
  std::int64_t record = 0;
  const MasterPart* part = nullptr;  // kSendPart: valid until the next call
};

class MasterPolicy {
 public:
  // size: the processes (rank 0, the master, and size - 1 workers);
  // entries: k x n, the integers of a matrix.
  MasterPolicy(int size, int entries);

  // ---- Events ----
  void Request(int worker);
  // answer: the kPieceInts of the worker's split answer.
  void SplitAnswer(int worker, const std::int32_t* answer, double now);
  void CodeSent(int worker, std::int64_t record, const std::int32_t* matrix, double now);
  void NoMoreCodes();

  // ---- Actions ----
  MasterAction Next(bool stopping, double now);
  std::vector<MasterAction> FinalActions(bool stopping) const;

  // ---- What it knows (for the shell's log and the tests) ----
  std::int64_t RecordOf(int worker) const { return slots_[static_cast<std::size_t>(worker)].record; }
  bool Busy(int worker) const { return slots_[static_cast<std::size_t>(worker)].busy; }
  const std::vector<std::int64_t>& SplitRecords() const { return split_records_; }
  std::size_t Waiting() const { return waiting_.size(); }

 private:
  struct Slot {
    bool busy = false;      // its work was sent and it has not asked again
    bool asked = false;     // a split request to it is not answered yet
    double started = 0;     // when its current work was sent
    double refused = -1;    // when it last had nothing to give (-1: not since)
    std::int64_t record = 0;  // the code it works on
    std::int32_t matrix[kMaxMessageEntries] = {};
  };

  void Handed(int worker, double now);
  int ChooseVictim(double now) const;
  int OutstandingAsks() const;

  int size_;
  int entries_;
  bool codes_left_ = true;
  bool code_pending_ = false;  // a kSendCode is not answered yet
  std::vector<Slot> slots_;
  std::deque<int> waiting_;  // workers whose request is not answered, in order
  std::deque<MasterPart> parts_;
  MasterPart sending_;       // the part of the last kSendPart
  std::vector<std::int64_t> split_records_;  // codes whose trees were split
};

}  // namespace sdcodes
