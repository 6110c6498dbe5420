// Progress, interruption and the summary of the MPI programs.
//
// The master keeps the tally of the input codes: every matrix it sends is
// handed out, and it is finished when its worker asks for work again.  A
// worker stopped by a signal drops the output of the code it was
// processing, as the console programs do, and says so in its next request:
// the request carries the worker's rank, negated when the worker is
// stopping, and offset by kDroppedOffset when the last matrix it was sent
// was not finished.  The master then stops handing out codes (as it does on
// its own signal), answers every request with the stop message, and its
// sums and summary cover exactly what the workers wrote.  The request
// value is encoded in mpi/message_codec.h.
#pragma once

#include <cstdint>

#include "mpi/message_codec.h"
#include "mpi/mpi_process.h"
#include "run/generator_state.h"

namespace sdcodes {

// Every process, after the files are open: the tally, the signal handlers,
// and on the master the progress line (standard error and its log).
void BeginMpiRun(GeneratorState& s, const MpiProcess& p);

// Master: a request of worker `source` with payload `value` arrived.
void MasterNoteRequest(int source, int value);
// Master: record matrix_number was sent to worker.
void MasterNoteHandedOut(const GeneratorState& s, int worker);
// Master: a part of the search tree of `record` was sent to worker.  The
// code is finished when the last worker on one of its parts asks again.
void MasterNotePartHandedOut(std::int64_t record, int worker);
// Master: a part of `record` given away was not sent (the run stops).
void MasterNotePartDropped(std::int64_t record);
// Master: true when no more codes are to be handed out (a signal, or a
// worker that stopped); records the next record of the interval as not
// finished.
bool MasterStops(const GeneratorState& s);

// Worker: the payload of its next request.
int WorkerRequestValue(const MpiProcess& p);
// Worker: false when the matrix just received must not be processed (the
// worker is stopping).
bool WorkerTakesMatrix();
// Worker, around ProcessInputCode: drops the output of a code cut off.
void WorkerBeginCode(GeneratorState& s);
void WorkerEndCode(GeneratorState& s);

// Every process after the gathering of the sums: reduces the counters for
// the summary; the master writes the summary on standard output and at the
// end of its log.  Returns the exit status of the process: 0, or 128 + the
// signal when the run was stopped (the master uses SIGTERM for a stop that
// came from a worker).
int FinishMpiRun(GeneratorState& s, const MpiProcess& p);

}  // namespace sdcodes
