// Output files of a run (M, S, R, Mas, "rr.2") and the end-of-run report.
#pragma once

#include "state/generator_state.h"

// Console programs: creates the files of interval s.interval_number in the
// working directory.  MPI programs: prefix = directory text, rank >= 0, the
// names "cpu<r>_i<i>...".  Returns false after a clear message on standard
// output when a file cannot be created.
bool OpenRunFiles(GeneratorState& s, const char* prefix, int rank);

// The distance-4 console program's trace line " %d RRRreadmat \n  " in the
// M file (every record, before it is read).
void WriteTraceLine(GeneratorState& s);

// One output code: M record (when print_matrices) and S record.  Reads
// s.current_matrix (1-based rows 1..k, columns 1..n), weight_counts,
// code_number and aut_order.
void WriteCodeRecord(GeneratorState& s);

// End-of-run report of the console programs: standard output, Mas and R
// files, end marks, closes every file.
void WriteRunReport(GeneratorState& s);

// End-of-run report of the MPI programs (every process).  total_inequivalent
// is the master's reduced total (used on rank 0) .
void WriteRunReportMpi(GeneratorState& s, int rank, std::uint64_t total_inequivalent);
