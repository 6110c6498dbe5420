/*
 * Maps a claimed minimum distance to the mass formula that can prove the list complete, and words
 * the finding.
 */
#include "sdcodes/lists/min_distance.h"

namespace sdcodes {

namespace {

constexpr int kEveryCode = 2;     // every self-dual code has d >= 2
constexpr int kNoWeight2 = 4;     // N>=4(n) counts the codes without weight-2 words

}  // namespace

bool MinDistanceHasFormula(int min_distance) { return min_distance <= kNoWeight2; }

// A claim of 3 also gets kNoWeight2, because binary self-dual codes have even weights only. Above
// 4 the answer is still kNoWeight2 but proves nothing, so ask MinDistanceHasFormula first.
MassTarget MinDistanceMassTarget(int min_distance) {
  return min_distance <= kEveryCode ? MassTarget::kAll : MassTarget::kNoWeight2;
}

bool BelowMinDistance(int min_distance, int d) { return min_distance > 0 && d < min_distance; }

void WriteMinDistanceFindings(std::FILE* out, int min_distance, std::size_t below, int length) {
  std::fprintf(out, "\nminimum distance >= %d: ", min_distance);
  // Codes below the claim come first: with them in the list, completeness is not discussed.
  if (below > 0) {
    std::fprintf(out, "%zu code%s below it\n", below, below == 1 ? "" : "s");
  } else if (MinDistanceHasFormula(min_distance)) {
    std::fprintf(out, "every code; %s(%d) decides whether the list holds them all\n",
                 MassTargetName(MinDistanceMassTarget(min_distance)), length);
  } else {
    std::fprintf(out,
                 "every code; no mass formula counts these codes alone, so the list is "
                 "valid but not proved complete (verdict filtered)\n");
  }
}

}  // namespace sdcodes
