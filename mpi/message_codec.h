// The payloads of the protocol's messages as integers, apart from sending
// them: a worker's request (its rank, negated when it stops, offset when its
// last matrix was not finished), a part of a search tree (fixed level, first
// and last candidate, the path to it) and the part message (the matrix, then
// the part).  No MPI in here: the master's policy and its tests use them too.
#pragma once

#include <cstdint>

#include "mpi/mpi_process.h"
#include "search/search_state.h"

namespace sdcodes {

inline constexpr int kDroppedOffset = 1 << 20;

struct WorkerRequest {
  bool stopping;      // the worker takes no more work
  bool dropped_last;  // its last matrix was not finished
};

int EncodeRequest(int rank, const WorkerRequest& r);
WorkerRequest DecodeRequest(int value);

// The kPieceInts integers of a part: fixed, first, last, path[0..kRows-1].
void PieceToInts(const SearchPiece& piece, std::int32_t* out);
SearchPiece PieceFromInts(const std::int32_t* in);

// A part as it travels: at most 21 levels below the input code, a range of
// candidate indices of a candidate list.
bool ValidPiece(const SearchPiece& piece);

// A split answer of kPieceInts integers names a part (fixed >= 0) or says
// there was nothing to give (fixed = -1).
inline bool AnswerGivesPart(const std::int32_t* answer) { return answer[0] >= 0; }

// The part message: the entries of the matrix, then the kPieceInts of the
// part; returns the number of integers written to out.
int PackPartMessage(const std::int32_t* matrix, int entries, const std::int32_t* piece,
                    std::int32_t* out);

}  // namespace sdcodes
