// The MPI master's decisions replayed without MPI: which worker gets which
// code or part, whom it asks for a split, when it stops handing out and
// when the run is done.  A simulated cluster answers the policy's actions
// the way the shell and the workers would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "mpi/master_policy.h"
#include "mpi/message_codec.h"

using namespace sdcodes;

namespace {

constexpr int kEntries = 4;  // a matrix of 4 integers is enough to follow it

// The matrix the simulated input holds for a record: its number, so every
// part can be traced back to its code.
std::vector<std::int32_t> MatrixOf(std::int64_t record) {
  return std::vector<std::int32_t>(kEntries, static_cast<std::int32_t>(record));
}

std::vector<std::int32_t> PartAnswer(int first, int last) {
  SearchPiece piece{0, first, last, {}};
  std::vector<std::int32_t> ints(kPieceInts);
  PieceToInts(piece, ints.data());
  return ints;
}

std::vector<std::int32_t> Refusal() {
  std::vector<std::int32_t> ints(kPieceInts, 0);
  ints[0] = -1;
  return ints;
}

// The master's side of a run: an input of `records` codes, the policy, and
// what it did, in order.
struct Master {
  Master(int workers, int records) : policy(workers + 1, kEntries), records(records) {}

  // Carries out actions until the policy waits for a message or is done;
  // a code is "read" from the input unless the run stops (as the shell's
  // reading does).
  MasterActionKind Drive() {
    for (;;) {
      const MasterAction a = policy.Next(stopping, now);
      actions.push_back(a);
      if (a.kind == MasterActionKind::kSendCode) {
        if (!stopping && next <= records) {
          policy.CodeSent(a.worker, next, MatrixOf(next).data(), now);
          ++next;
        } else {
          actions.back().kind = MasterActionKind::kWait;  // nothing was sent
          policy.NoMoreCodes();
        }
        continue;
      }
      if (a.kind == MasterActionKind::kSendPart) {
        EXPECT_EQ(std::vector<std::int32_t>(a.part->matrix, a.part->matrix + kEntries),
                  MatrixOf(a.part->record))
            << "a part travels with the matrix of its own code";
      }
      if (a.kind == MasterActionKind::kWait || a.kind == MasterActionKind::kFinish) return a.kind;
    }
  }

  std::vector<MasterAction> Of(MasterActionKind kind) const {
    std::vector<MasterAction> found;
    for (const MasterAction& a : actions) {
      if (a.kind == kind) found.push_back(a);
    }
    return found;
  }

  MasterPolicy policy;
  std::int64_t records;
  std::int64_t next = 1;
  bool stopping = false;
  double now = 0;
  std::vector<MasterAction> actions;
};

// Every worker gets exactly one stop message, after any word to drop parts.
void ExpectOneStopEach(const Master& m, int workers) {
  const std::vector<MasterAction> final = m.policy.FinalActions(m.stopping);
  std::multiset<int> stopped;
  bool stop_seen = false;
  for (const MasterAction& a : final) {
    if (a.kind == MasterActionKind::kStop) {
      stopped.insert(a.worker);
      stop_seen = true;
    }
    if (a.kind == MasterActionKind::kDropParts) {
      EXPECT_FALSE(stop_seen);
    }
  }
  std::multiset<int> all;
  for (int w = 1; w <= workers; ++w) all.insert(w);
  EXPECT_EQ(stopped, all);
}

TEST(MasterPolicy, CodesGoInFileOrderToWhoeverAsksAndEveryWorkerStopsOnce) {
  Master m(3, 5);
  for (const int w : {2, 1, 3}) m.policy.Request(w);
  EXPECT_EQ(m.Drive(), MasterActionKind::kWait);
  EXPECT_EQ(m.policy.RecordOf(2), 1);
  EXPECT_EQ(m.policy.RecordOf(1), 2);
  EXPECT_EQ(m.policy.RecordOf(3), 3);
  for (const int w : {3, 1, 2}) {
    m.policy.Request(w);
    m.Drive();
  }
  EXPECT_EQ(m.policy.RecordOf(3), 4);
  EXPECT_EQ(m.policy.RecordOf(1), 5);
  EXPECT_FALSE(m.policy.Busy(2));
  EXPECT_EQ(m.Of(MasterActionKind::kSendCode).size(), 5u);
  // One worker waits: one split request, to a busy worker.
  ASSERT_EQ(m.Of(MasterActionKind::kAskSplit).size(), 1u);
  EXPECT_NE(m.Of(MasterActionKind::kAskSplit)[0].worker, 2);
  // Nothing is split while codes remain: the first split request comes
  // after the fifth code.
  const auto first_ask = std::find_if(m.actions.begin(), m.actions.end(), [](const MasterAction& a) {
    return a.kind == MasterActionKind::kAskSplit;
  });
  EXPECT_EQ(std::count_if(m.actions.begin(), first_ask,
                          [](const MasterAction& a) { return a.kind == MasterActionKind::kSendCode; }),
            5);
  // The busy ones give nothing; once all wait the run is done.
  for (const MasterAction& a : m.Of(MasterActionKind::kAskSplit)) {
    m.policy.SplitAnswer(a.worker, Refusal().data(), m.now);
  }
  for (int w = 1; w <= 3; ++w) {
    if (m.policy.Busy(w)) m.policy.Request(w);
  }
  m.now += 1;
  EXPECT_EQ(m.Drive(), MasterActionKind::kFinish);
  ExpectOneStopEach(m, 3);
}

TEST(MasterPolicy, APartGoesToTheWaitingWorkerAndARefusalIsNotAskedAgainAtOnce) {
  Master m(3, 2);
  m.policy.Request(1);
  m.Drive();  // code 1 to worker 1 at time 0
  m.now = 1;
  m.policy.Request(2);
  m.Drive();  // code 2 to worker 2 at time 1
  m.now = 2;
  m.policy.Request(3);
  m.Drive();
  // The input is exhausted: the worker that started earliest is asked.
  std::vector<MasterAction> asks = m.Of(MasterActionKind::kAskSplit);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].worker, 1);
  // It has nothing to give: the other busy worker is asked instead, and
  // worker 1 not again before the retry time.
  m.policy.SplitAnswer(1, Refusal().data(), m.now);
  m.Drive();
  asks = m.Of(MasterActionKind::kAskSplit);
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(asks[1].worker, 2);
  m.policy.SplitAnswer(2, Refusal().data(), m.now);
  m.now += kRetrySeconds / 2;
  m.Drive();
  EXPECT_EQ(m.Of(MasterActionKind::kAskSplit).size(), 2u);
  m.now += kRetrySeconds;
  m.Drive();
  asks = m.Of(MasterActionKind::kAskSplit);
  ASSERT_EQ(asks.size(), 3u);
  EXPECT_EQ(asks[2].worker, 1);
  // Now it gives candidates 5..8: they go to worker 3 with code 1's matrix.
  m.policy.SplitAnswer(1, PartAnswer(5, 8).data(), m.now);
  m.Drive();
  const std::vector<MasterAction> parts = m.Of(MasterActionKind::kSendPart);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].worker, 3);
  EXPECT_EQ(parts[0].record, 1);
  EXPECT_EQ(m.policy.RecordOf(3), 1);
  EXPECT_EQ(m.policy.SplitRecords(), std::vector<std::int64_t>{1});
  for (const int w : {1, 2, 3}) m.policy.Request(w);
  m.now += 1;
  EXPECT_EQ(m.Drive(), MasterActionKind::kFinish);
  ExpectOneStopEach(m, 3);
}

// A signal while parts wait to be sent, or a worker that stopped (its
// request says so, and the shell then reports the run stopping): nothing
// more goes out, the parts are dropped, nobody is asked for a split, and
// the workers are told to drop the output of split codes before they stop.
TEST(MasterPolicy, AStopInTheMiddleHandsOutNothingMore) {
  for (const bool from_a_worker : {false, true}) {
    SCOPED_TRACE(from_a_worker ? "a worker stopped" : "a signal");
    Master m(3, 3);
    for (const int w : {1, 2, 3}) m.policy.Request(w);
    m.Drive();
    m.now = 1;
    m.policy.Request(3);  // the input is exhausted now
    m.Drive();
    const std::vector<MasterAction> asks = m.Of(MasterActionKind::kAskSplit);
    ASSERT_EQ(asks.size(), 1u);
    m.policy.SplitAnswer(asks[0].worker, PartAnswer(2, 3).data(), m.now);
    m.stopping = true;
    if (from_a_worker) {
      const WorkerRequest r = DecodeRequest(EncodeRequest(2, WorkerRequest{true, true}));
      EXPECT_TRUE(r.stopping && r.dropped_last);
      m.policy.Request(2);
    }
    const std::size_t before = m.actions.size();
    m.Drive();
    m.policy.Request(1);
    if (!from_a_worker) m.policy.Request(2);
    m.now += 1;
    EXPECT_EQ(m.Drive(), MasterActionKind::kFinish);
    const std::vector<MasterAction> after(m.actions.begin() + static_cast<long>(before),
                                          m.actions.end());
    for (const MasterAction& a : after) {
      EXPECT_NE(a.kind, MasterActionKind::kSendPart);
      EXPECT_NE(a.kind, MasterActionKind::kSendCode);
      EXPECT_NE(a.kind, MasterActionKind::kAskSplit);
    }
    EXPECT_EQ(m.Of(MasterActionKind::kDropPart).size(), 1u);
    const std::vector<MasterAction> final = m.policy.FinalActions(true);
    EXPECT_EQ(std::count_if(final.begin(), final.end(),
                            [](const MasterAction& a) { return a.kind == MasterActionKind::kDropParts; }),
              3);
    ExpectOneStopEach(m, 3);
  }
}

// A worker that dies with a code (killed, its node lost) never asks again:
// the run is not done while it holds the code, however long the others
// wait, so its output is never silently missing from a "finished" run; the
// launcher ends the job instead.
TEST(MasterPolicy, AWorkerThatDiesWithACodeKeepsTheRunOpen) {
  Master m(3, 4);
  for (const int w : {1, 2, 3}) m.policy.Request(w);
  m.Drive();
  ASSERT_EQ(m.policy.RecordOf(2), 2);
  for (int round = 0; round < 50; ++round) {
    for (const int w : {1, 3}) {
      if (m.policy.Busy(w)) m.policy.Request(w);
    }
    m.now += kRetrySeconds;
    EXPECT_NE(m.Drive(), MasterActionKind::kFinish) << "round " << round;
    for (const MasterAction& a : m.Of(MasterActionKind::kAskSplit)) {
      EXPECT_EQ(a.worker, 2) << "only the dead worker is busy";
    }
  }
  EXPECT_EQ(m.Of(MasterActionKind::kSendCode).size(), 4u);
  EXPECT_TRUE(m.policy.Busy(2));
}

// 1,000 workers on 3,000 codes, finishing in a scrambled order, giving
// parts when asked while their tree has more than one candidate left: every
// code goes out once, no worker is sent work while it is busy, no idle
// worker is asked for a split, and every worker is stopped once.
TEST(MasterPolicy, AThousandWorkers) {
  constexpr int kWorkers = 1000;
  constexpr int kRecords = 3000;
  Master m(kWorkers, kRecords);
  std::vector<int> budget(kWorkers + 1, 0);  // candidates left in a worker's work
  std::vector<bool> busy(kWorkers + 1, false);
  std::set<int> asked;
  std::map<std::int64_t, int> codes_sent;
  std::uint64_t seed = 12345;
  const auto random = [&seed](std::uint64_t below) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % below;
  };
  for (int w = 1; w <= kWorkers; ++w) m.policy.Request(w);
  std::size_t seen = 0;
  for (int step = 0; step < 100000; ++step) {
    const MasterActionKind end = m.Drive();
    for (; seen < m.actions.size(); ++seen) {
      const MasterAction& a = m.actions[seen];
      if (a.kind == MasterActionKind::kSendCode || a.kind == MasterActionKind::kSendPart) {
        ASSERT_FALSE(busy[a.worker]) << "work sent to a busy worker";
        busy[a.worker] = true;
        // A part carries the candidates its giver gave away.
        budget[a.worker] = a.kind == MasterActionKind::kSendPart ? a.part->piece[2]
                                                                 : 1 + static_cast<int>(random(8));
        if (a.kind == MasterActionKind::kSendCode) ++codes_sent[m.policy.RecordOf(a.worker)];
      }
      if (a.kind == MasterActionKind::kAskSplit) {
        ASSERT_TRUE(busy[a.worker]) << "an idle worker was asked for a split";
        ASSERT_TRUE(asked.insert(a.worker).second) << "asked twice before answering";
      }
    }
    if (end == MasterActionKind::kFinish) break;
    m.now += 0.001;
    // The asked workers answer; then one busy worker finishes its work.
    for (const int w : asked) {
      if (busy[w] && budget[w] > 1) {
        const int half = budget[w] / 2;
        budget[w] -= half;
        m.policy.SplitAnswer(w, PartAnswer(1, half).data(), m.now);
      } else {
        m.policy.SplitAnswer(w, Refusal().data(), m.now);
      }
    }
    asked.clear();
    std::vector<int> working;
    for (int w = 1; w <= kWorkers; ++w) {
      if (busy[w]) working.push_back(w);
    }
    if (working.empty()) continue;
    const int w = working[random(working.size())];
    busy[w] = false;
    m.policy.Request(w);
  }
  ASSERT_EQ(m.actions.back().kind, MasterActionKind::kFinish);
  EXPECT_EQ(codes_sent.size(), static_cast<std::size_t>(kRecords));
  for (const auto& [record, times] : codes_sent) EXPECT_EQ(times, 1) << record;
  EXPECT_FALSE(m.Of(MasterActionKind::kSendPart).empty());
  ExpectOneStopEach(m, kWorkers);
}

}  // namespace
