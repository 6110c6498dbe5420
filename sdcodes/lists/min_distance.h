// A list that claims to hold every code of minimum distance >= D of its
// length (the output of a run with --min-distance D): which codes break the
// claim, and which mass formula, if any, proves the list complete.
#pragma once

#include <cstddef>
#include <cstdio>

#include "sdcodes/lists/list_check.h"

namespace sdcodes {

// The codes of minimum distance >= D are all codes for D <= 2 (N(n)) and
// those without words of weight 2 for D = 4 (N>=4(n)); from D = 6 on no
// mass formula counts them alone.
bool MinDistanceHasFormula(int min_distance);
MassTarget MinDistanceMassTarget(int min_distance);

// Whether a code of minimum distance d breaks the claim d >= D (0: no claim).
bool BelowMinDistance(int min_distance, int d);

// The line that says what the claim gave: the codes below D, or the formula
// that decides (or that none does).
void WriteMinDistanceFindings(std::FILE* out, int min_distance, std::size_t below, int length);

}  // namespace sdcodes
