/*
 * Keeps the master's picture of the run in per-worker slots, a queue of waiting workers and a
 * queue of parts given away, and derives one action at a time from it. The event methods update
 * that picture, and Next reads it and records what it hands out. The caller repeats Next until it
 * gets kWait or kFinish, and must answer a kSendCode with CodeSent or NoMoreCodes first. Times
 * come in as arguments, so no clock is read here.
 */
#include "mpi/master_policy.h"

#include <algorithm>
#include <cstring>

namespace sdcodes {

MasterPolicy::MasterPolicy(int size, int entries)
    : size_(size), entries_(entries), slots_(static_cast<std::size_t>(size > 0 ? size : 1)) {}

// Leaves asked set: a split answer may still be outstanding, and Next does not finish before it is
// in.
void MasterPolicy::Request(int worker) {
  if (worker <= 0 || worker >= size_) return;
  slots_[static_cast<std::size_t>(worker)].busy = false;
  waiting_.push_back(worker);
}

void MasterPolicy::SplitAnswer(int worker, const std::int32_t* answer, double now) {
  if (worker <= 0 || worker >= size_) return;
  Slot& slot = slots_[static_cast<std::size_t>(worker)];
  slot.asked = false;
  if (!AnswerGivesPart(answer)) {
    slot.refused = now;
    return;
  }
  // The answer carries only the piece, so record and matrix come from the slot, which must still
  // describe the code that was split.
  MasterPart& part = parts_.emplace_back();
  part.record = slot.record;
  std::memcpy(part.matrix, slot.matrix, sizeof(std::int32_t) * static_cast<std::size_t>(entries_));
  std::memcpy(part.piece, answer, sizeof part.piece);
  // A code split several times is listed once, so FinalActions drops it once.
  if (std::find(split_records_.begin(), split_records_.end(), slot.record) ==
      split_records_.end()) {
    split_records_.push_back(slot.record);
  }
}

void MasterPolicy::CodeSent(int worker, std::int64_t record, const std::int32_t* matrix,
                            double now) {
  code_pending_ = false;
  Slot& slot = slots_[static_cast<std::size_t>(worker)];
  slot.record = record;
  std::memcpy(slot.matrix, matrix, sizeof(std::int32_t) * static_cast<std::size_t>(entries_));
  Handed(worker, now);
}

// The worker meant to get the code stays at the front of waiting_ and can still receive a part.
void MasterPolicy::NoMoreCodes() {
  code_pending_ = false;
  codes_left_ = false;
}

void MasterPolicy::Handed(int worker, double now) {
  if (!waiting_.empty() && waiting_.front() == worker) waiting_.pop_front();
  Slot& slot = slots_[static_cast<std::size_t>(worker)];
  slot.busy = true;
  slot.started = now;
  slot.refused = -1;
}

int MasterPolicy::OutstandingAsks() const {
  int asked = 0;
  for (const Slot& slot : slots_) asked += slot.asked ? 1 : 0;
  return asked;
}

// Returns 0 for nobody, as rank 0 is the master. A worker that refused at 4.99 is passed over at
// 5.00 and eligible again at 5.02; on equal start times the lower rank wins.
int MasterPolicy::ChooseVictim(double now) const {
  int victim = 0;
  for (int w = 1; w < size_; ++w) {
    const Slot& slot = slots_[static_cast<std::size_t>(w)];
    if (!slot.busy || slot.asked) continue;
    if (slot.refused >= 0 && now - slot.refused < kRetrySeconds) continue;
    if (victim == 0 || slot.started < slots_[static_cast<std::size_t>(victim)].started) victim = w;
  }
  return victim;
}

MasterAction MasterPolicy::Next(bool stopping, double now) {
  MasterAction action;
  if (code_pending_) return action;  // the shell owes CodeSent or NoMoreCodes
  if (!waiting_.empty()) {
    const int worker = waiting_.front();
    if (stopping && !parts_.empty()) {
      // Nothing more is handed out, and the parts given away are not
      // finished.
      action.kind = MasterActionKind::kDropPart;
      action.record = parts_.front().record;
      parts_.pop_front();
      return action;
    }
    if (!parts_.empty()) {
      // Copied before the pop destroys the element, because action.part points to this member
      // after the return.
      sending_ = parts_.front();
      parts_.pop_front();
      Slot& slot = slots_[static_cast<std::size_t>(worker)];
      slot.record = sending_.record;
      std::memcpy(slot.matrix, sending_.matrix,
                  sizeof(std::int32_t) * static_cast<std::size_t>(entries_));
      Handed(worker, now);
      action.kind = MasterActionKind::kSendPart;
      action.worker = worker;
      action.record = sending_.record;
      action.part = &sending_;
      return action;
    }
    if (codes_left_) {
      code_pending_ = true;
      action.kind = MasterActionKind::kSendCode;
      action.worker = worker;
      return action;
    }
  }
  if (codes_left_ || !parts_.empty()) return action;
  const int asked = OutstandingAsks();
  // Every worker waits and no answer is outstanding: the run is done.
  if (static_cast<int>(waiting_.size()) == size_ - 1 && asked == 0) {
    action.kind = MasterActionKind::kFinish;
    return action;
  }
  // One request per call: with 3 waiting and 1 asked, two further calls can ask two more workers.
  if (!stopping && asked < static_cast<int>(waiting_.size())) {
    const int victim = ChooseVictim(now);
    if (victim != 0) {
      slots_[static_cast<std::size_t>(victim)].asked = true;
      action.kind = MasterActionKind::kAskSplit;
      action.worker = victim;
    }
  }
  return action;
}

// Meant for after kFinish, when waiting_ holds every worker; the drop actions come before the
// stops.
std::vector<MasterAction> MasterPolicy::FinalActions(bool stopping) const {
  std::vector<MasterAction> actions;
  if (stopping && !split_records_.empty()) {
    for (const std::int64_t record : split_records_) {
      actions.push_back({MasterActionKind::kDropPart, 0, record, nullptr});
    }
    for (const int worker : waiting_) {
      actions.push_back({MasterActionKind::kDropParts, worker, 0, nullptr});
    }
  }
  for (const int worker : waiting_) actions.push_back({MasterActionKind::kStop, worker, 0, nullptr});
  return actions;
}

}  // namespace sdcodes
