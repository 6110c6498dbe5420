/*
 * Turns worker requests and search pieces into plain integers and back; the paired functions must
 * change together, since sign, offset and slot order are the whole format.
 */
#include "mpi/message_codec.h"

#include <cstring>

namespace sdcodes {

int EncodeRequest(int rank, const WorkerRequest& r) {
  if (!r.stopping) return rank;
  // Rank 3 gives -3, or -1048579 with dropped_last; ranks from 1 to 1048575 keep the two ranges
  // apart for DecodeRequest.
  return -(rank + (r.dropped_last ? kDroppedOffset : 0));
}

WorkerRequest DecodeRequest(int value) {
  WorkerRequest r{};
  r.stopping = value < 0;
  r.dropped_last = value <= -kDroppedOffset;
  return r;
}

void PieceToInts(const SearchPiece& piece, std::int32_t* out) {
  out[0] = piece.fixed;
  out[1] = piece.first;
  out[2] = piece.last;
  for (int j = 0; j < kRows; ++j) out[3 + j] = piece.path[j];
}

SearchPiece PieceFromInts(const std::int32_t* in) {
  SearchPiece piece{in[0], in[1], in[2], {}};
  for (int j = 0; j < kRows; ++j) piece.path[j] = in[3 + j];
  return piece;
}

bool ValidPiece(const SearchPiece& piece) {
  if (piece.fixed < 0 || piece.fixed >= kRows - 2) return false;
  if (piece.first < 1 || piece.last < piece.first) return false;
  // Path slots from fixed onward are not checked and may hold anything.
  for (int j = 0; j < piece.fixed; ++j) {
    if (piece.path[j] < 1) return false;
  }
  return true;
}

int PackPartMessage(const std::int32_t* matrix, int entries, const std::int32_t* piece,
                    std::int32_t* out) {
  std::memcpy(out, matrix, sizeof(std::int32_t) * static_cast<std::size_t>(entries));
  // out needs room for entries + kPieceInts integers.
  std::memcpy(out + entries, piece, sizeof(std::int32_t) * kPieceInts);
  return entries + kPieceInts;
}

}  // namespace sdcodes
