// The gathering of the mass sums after the reduction of the counts: the
// master collects, worker by worker in increasing rank, the five sums as
// digit strings (send signal tag 3, sums tags 6..10) and adds them to its
// own.
#include <mpi.h>

#include <cstdlib>

#include "large/large.h"
#include "mpi/mpi_process.h"
#include "mpi/mpi_wait.h"
#include "state/config.h"

namespace sdcodes {

namespace {

void FlushLog(GeneratorState& s) {
  if (s.run.log_file != nullptr) std::fflush(s.run.log_file);
}

}  // namespace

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
