// The MPI programs: one single-threaded process per rank of MPI_COMM_WORLD.
//
// Rank 0 (the master) reads the configuration file, checks the input file,
// broadcasts the run parameters, hands the matrices of the interval to the
// workers on demand, stops them and collects their counts and sums.  Every
// other rank is a worker that processes the matrices it is given.  Each
// process writes only its own files: its log and its M, S, R and Mas files.
#pragma once

#include <cstdint>
#include <cstdio>

#include "run/generator_state.h"

namespace sdcodes {

// Sizes of the texts of the configuration file and of the paths built from
// them.  The directory text travels to the workers as one 160-byte block.
inline constexpr int kDirectoryBlock = 160;
inline constexpr int kMaxDirectoryText = 159;
inline constexpr int kMaxFileName = 19;
inline constexpr int kMaxPath = 199;

// The largest matrix message: k <= 20 rows of n = 2k <= 40 entries.
inline constexpr int kMaxMessageRows = 20;
inline constexpr int kMaxMessageEntries = kMaxMessageRows * 2 * kMaxMessageRows;

// Message tags.
inline constexpr int kTagRequest = 2;
inline constexpr int kTagMatrix = 3;  // also the send signal of the gathering
inline constexpr int kTagStop = 5;
inline constexpr int kTagSumFirst = 6;  // lnum2, lnum4, lnum6, lnum8, lnumall
// Parts of the search tree of one code (see SearchPiece).  When the file is
// exhausted and a worker waits for work, the master asks a busy worker to
// give away part of what it still has to do (tag 12, 1 MPI_INT: 1); the
// worker answers with the part it gave away (tag 13, kPieceInts MPI_INT:
// fixed, first, last, path; fixed = -1: nothing to give), and the master
// sends that part with the busy worker's matrix to the waiting one (tag 11:
// k x n MPI_INT of the matrix followed by the kPieceInts of the part).
// When a run stops (a signal, or a worker that stopped) after codes were
// split, the master sends every worker tag 14 (1 MPI_INT: 1) before its
// stop message: no output of a split code may stay, since some of its
// parts are not finished.
inline constexpr int kTagPiece = 11;
inline constexpr int kTagSplitRequest = 12;
inline constexpr int kTagSplitAnswer = 13;
inline constexpr int kTagDropParts = 14;
inline constexpr int kPieceInts = 3 + kRows;

// Everything a worker learns from the master besides the directory text.
// All five zero: the run is abandoned.
struct RunParameters {
  std::int32_t dimension;         // k of the input records
  std::int32_t length;            // n of the input records
  std::int32_t target_dimension;
  std::int32_t print_matrices;    // 1 or 0
  std::int32_t interval_number;
};
static_assert(sizeof(RunParameters) == 5 * sizeof(std::int32_t));

// Process-local state of the start-up and of the protocol.
struct MpiProcess {
  int rank;
  int size;
  char directory[kDirectoryBlock];    // line 1 of the configuration file
  char file_name[kMaxFileName + 1];   // line 2
  char input_path[kMaxPath + 1];      // directory text + file name
  bool ok;
  bool dimension_accepted;
  int k;
  int n;
  // False when this process has no working storage or no output files: it
  // still takes part in every message of the run (the others would wait for
  // it otherwise) but processes nothing and writes no report.
  bool storage_ok;
  bool files_ok;
  // The exit status of this process (run/exit_status.h): the master's cause
  // of an abandoned run is broadcast, so every rank ends with it.
  int cause;
  // Number of the record the master's check found first usable; the records
  // up to it were reported by the check already.
  int first_usable_record;
};

// ---- Start-up (mpi/startup_mpi.cpp) --------------------------------------

// Master, steps up to the input check.  Returns true when the run goes on;
// false means abandon (the messages are written, p.cause holds the exit
// status; the log, if it was opened, is closed again).  Fills p.k, p.n and
// the settings of s.  flag_items: the run's settings from the command line
// (mpi/flags.cpp), the integer items as configuration text, with p.directory
// and p.input_path set; null: the configuration file.
bool MasterStartUp(GeneratorState& s, MpiProcess& p, std::FILE* flag_items = nullptr);

// Every rank: two barriers and the two broadcasts, in the fixed order, then
// the broadcast of the master's p.cause.
void BroadcastParameters(MpiProcess& p, RunParameters& parameters);

// Opens the process log (directory text "cpu" rank "_my_console.txt") into
// s.run.log_file.  False after a message on standard output.
bool OpenProcessLog(GeneratorState& s, const MpiProcess& p);

// Writes text to the log of the process (when it is open).
void Log(GeneratorState& s, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Prints on standard output and flushes (mpirun forwards it line by line).
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Joins parts into out (kMaxPath + 1 bytes).  False, leaving out empty, when
// the result would be longer than kMaxPath characters.
bool ComposePath(char* out, const char* a, const char* b, const char* c = "",
                 const char* d = "");

// ---- Protocol (master_shell.cpp, protocol.cpp, gather_sums.cpp, mpi_wait.cpp)

void ServeMatrices(GeneratorState& s, MpiProcess& p);
void WorkLoop(GeneratorState& s, MpiProcess& p);
void GatherSumsMaster(GeneratorState& s, MpiProcess& p);
void GatherSumsWorker(GeneratorState& s, MpiProcess& p);

// MPI_Barrier that waits asleep: a blocking barrier polls the transport in
// a tight loop and would take a whole core from a worker still at work.
void WaitAtBarrier();

}  // namespace sdcodes
