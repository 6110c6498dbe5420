// Waiting for messages and barriers asleep.  A blocking MPI receive in Open
// MPI polls the transport in a tight loop, so a master blocked in it for a
// request would take a whole core from the worker that shares it.  Both
// sides therefore wait for their next message by probing and sleeping, with
// a pause that grows from 10 us to 50 us; the barriers are non-blocking
// ones waited for the same way.  The messages themselves are unchanged.
//
// The longest pause sets how long a request waits: a worker of the last
// step of [40,20,8] asks for a code every 5 ms or so, and with 14 of them
// the master sees a request every 0.4 ms.  With pauses of up to 0.5 ms a
// request waited about 0.3 ms on average, 7 % of the workers' time; at
// 50 us (the kernel adds its own 50 us of timer slack to each sleep) a
// waiting rank wakes some 10,000 times a second and uses about 1 % of a core.
#pragma once

#include <mpi.h>

#include <ctime>

namespace sdcodes {

inline constexpr long kFirstPauseNs = 10000;
inline constexpr long kLongestPauseNs = 50000;

// Sleeps for pause and lets it grow.
void Pause(long& pause);

// Returns once a message from source with tag is waiting; status describes
// it.  The master's progress line is kept up while it waits.
void WaitForMessage(int source, int tag, MPI_Status& status);

// Seconds on the given clock.
double Seconds(clockid_t clock);

}  // namespace sdcodes
