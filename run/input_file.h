// The input matrix file: records start at every '?'.
#pragma once

#include <cstdio>

#include "state/generator_state.h"

// Result of reading one record into current_matrix.
enum class RecordStatus {
  kComplete,    // header and all k rows read; current_matrix holds the record
  kTruncated,   // end of file inside the record: nothing of it is used
  kOutOfRange,  // k or n do not fit the working record (k 1..21, n 1..42)
  kBadHeader,   // the dimension or the length is not a number
  kMismatch,    // k or n differ from the expected (first record's) values
};

// Reads the record that follows a '?' (the stream stands just after it) into
// s.current_matrix.  Entry characters '1'/'0' store 1/0, any other character
// takes its column position and keeps the old entry.  current_matrix is
// changed only for a complete record; a refused record is still consumed
// line by line as a complete one would be, so that the reader stays in step.
// expected_k / expected_n > 0 refuse a record of another dimension / length
// (kMismatch).  Never writes outside the working record.  A record that is
// not used is reported (ReportRecordProblem) before the call returns.
RecordStatus ReadMatrixRecord(GeneratorState& s, std::FILE* in,
                              int expected_k = 0, int expected_n = 0);

// Message for a record that was not used (status != kComplete), naming
// s.matrix_number; on standard output, or in the log of an MPI process.
void ReportRecordProblem(GeneratorState& s, RecordStatus status, int k, int n,
                         int expected_k, int expected_n);

// Counting pass of the console programs over an open file.  Returns false
// (after printing the format message) when the first record's dimension
// cannot be read or lies outside [min_k, max_k]; count is then 0.  A file
// without records is accepted with count 0 and first_dimension 0.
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
