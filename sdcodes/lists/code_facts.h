// What a list record is, found from its rows alone: whether the rows span a
// self-dual code, its weight counts, minimum distance and type, and through
// the nauty library its exact automorphism group order and a canonical form
// (two codes are equivalent exactly when their canonical forms are equal).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "sdcodes/lists/code_list.h"
#include "sdcodes/lists/exact_int.h"

namespace sdcodes {

struct CodeFacts {
  // Empty when the rows generate a self-dual [n, n/2] code and nauty's
  // results passed their own checks; otherwise why not.
  std::string failure;
  std::array<long long, 4> weights{};  // A2, A4, A6, A8
  int min_distance = 0;
  int type = 0;             // 2: every weight divisible by 4 (doubly even); 1 otherwise
  int spanning_weight = 0;  // the words of weight <= this span the code ...
  int spanning_words = 0;   // ... and there are this many of them
  ExactInt aut_order;
  ExactInt class_size;  // n!/|Aut C|: the number of codes equivalent to C
  // The code under nauty's canonical labelling of its coordinates, in reduced
  // row echelon form (pivots from column 0 on): equal for equivalent codes.
  std::array<Word, kMaxDimension> certificate{};
  std::uint64_t hash = 0;  // of the certificate
};

// Per-thread working storage (nauty's graphs and the word buffers), reused
// from code to code so the analysis allocates nothing once warmed up.
struct AnalysisScratch;
struct ScratchDeleter {
  void operator()(AnalysisScratch* s) const;
};
std::unique_ptr<AnalysisScratch, ScratchDeleter> NewAnalysisScratch();

// Fills facts for one record.  Thread-safe for distinct scratch objects
// (Debian's nauty library keeps its working storage thread-local).
void AnalyseCode(const CodeRecord& record, AnalysisScratch& scratch, CodeFacts& facts);

// Row reduction over GF(2): rows[0..rank-1] become the reduced row echelon
// form of the span (pivot of row i in a more significant bit than that of
// row i+1; every pivot column is zero in the other rows).  Returns the rank.
int ReduceRows(Word* rows, int count, int n);

// Releases nauty's thread-local working storage of the calling thread.
void ReleaseNautyThreadStorage();

}  // namespace sdcodes
