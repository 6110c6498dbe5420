// Output files of a run (M, S, R, Mas, "rr.2") and the end-of-run report.
#pragma once

#include <cstddef>

#include "run/exit_status.h"
#include "run/generator_state.h"

namespace sdcodes {

// The kinds of the four run files; M and S are the ones written compressed.
inline constexpr int kRunFileM = 0;
inline constexpr int kRunFileS = 1;
inline constexpr int kRunFileR = 2;
inline constexpr int kRunFileMas = 3;

// The name of output file kind (0 M, 1 S, 2 R, 3 Mas) of interval i:
// console programs (rank < 0) "<i>M.txt" ..., MPI programs prefix "cpu<r>_i
// <i>M.txt" ... (with "_d4" before ".txt" in the distance-4 programs).
// False when it does not fit.
bool RunFileName(char* out, std::size_t size, const char* prefix, int rank,
                 int interval, int kind);

// True when both paths name the same existing file (device and inode, so
// also through a link or another spelling of the path).
bool SameFile(const char* a, const char* b);

// Console programs: creates the files of interval s.run.interval_number in the
// working directory.  MPI programs: prefix = directory text, rank >= 0, the
// names "cpu<r>_i<i>...".  No file is destroyed by a run that cannot start:
// a run whose input_path (when given) is one of its output files is
// refused, and every file is opened (created if need be) before any is
// truncated; when one cannot be, those this call created are removed again
// and the others are left as they were.  Returns kExitSuccess, or after a
// message naming the file kExitInputIsOutput or kExitOutputCreate.
ExitStatus OpenRunFiles(GeneratorState& s, const char* prefix, int rank,
                        const char* input_path = nullptr);

// True while every output file of the run could be written so far; after
// the first failure a message names the file (once) and
// s.run.run_files.write_failed is set.
bool RunFilesWritable(GeneratorState& s);

// The distance-4 console program's trace line " %d RRRreadmat \n  " in the
// M file (every record, before it is read).
void WriteTraceLine(GeneratorState& s);

// One output code: M record (when print_matrices) and S record.  Reads
// s.run.current_matrix (1-based rows 1..k, columns 1..n), weight_counts,
// code_number and aut_order.
void WriteCodeRecord(GeneratorState& s);

// End-of-run report of the console programs: standard output, Mas and R
// files, end marks, closes every file.  A file that could not be written
// completely is named after the report and leaves s.run.run_files.write_failed
// set.
void WriteRunReport(GeneratorState& s);

// End-of-run report of the MPI programs (every process).  total_inequivalent
// is the master's reduced total (used on rank 0) .
void WriteRunReportMpi(GeneratorState& s, int rank, std::uint64_t total_inequivalent);

}  // namespace sdcodes
