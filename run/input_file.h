// The input matrix file: records start at every '?'.
#pragma once

#include <cstdio>

#include "state/generator_state.h"

// Result of reading one record into current_matrix.
enum class RecordStatus {
  kComplete,    // header and all k rows read
  kTruncated,   // end of file inside the record: nothing of it may be used
  kOutOfRange,  // k or n do not fit the 23 x 43 working record (not stored)
};

// Reads the record that follows a '?' (the stream stands just after it) into
// s.current_matrix.  Entry characters '1'/'0' store 1/0, any other character
// takes its column position and keeps the old entry.  Never writes outside
// the working record.
RecordStatus ReadMatrixRecord(GeneratorState& s, std::FILE* in);

// Counting pass of the console programs over an open file.  Returns false
// (after printing the format message) when the first record's dimension
// cannot be read or lies outside [min_k, max_k].
bool CountMatrices(std::FILE* in, int min_k, int max_k, int& count,
                   int& first_dimension);

// s*(i-1) < m <= s*i
bool InInterval(long long m, long long size, long long number);
// c / s rounded up.
int IntervalCount(int count, int size);

// The console run loop: reads every record of the file, hands each complete
// record of interval s.interval_number to ProcessInputCode.  Records whose
// dimension or length differ from the first record's are refused with a
// message.  Returns false (after a message) when the file cannot be opened.
bool RunInputLoop(GeneratorState& s, const char* file_name);
