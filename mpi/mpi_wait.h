// Waiting for messages and barriers asleep.  A blocking MPI receive in Open
// MPI polls the transport in a tight loop, so a master blocked in it for a
// request would take a whole core from the worker that shares it.  Both
// sides therefore wait for their next message by probing and sleeping, with
// a pause that grows from 10 us to 0.5 ms; the barriers are non-blocking
// ones waited for the same way.  The messages themselves are unchanged.
#pragma once

#include <mpi.h>

#include <ctime>

namespace sdcodes {

inline constexpr long kFirstPauseNs = 10000;
inline constexpr long kLongestPauseNs = 500000;

// Sleeps for pause and lets it grow.
void Pause(long& pause);

// Returns once a message from source with tag is waiting; status describes
// it.  The master's progress line is kept up while it waits.
void WaitForMessage(int source, int tag, MPI_Status& status);

// Seconds on the given clock.
double Seconds(clockid_t clock);

}  // namespace sdcodes
