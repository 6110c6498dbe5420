// Mass-formula sums and closed-form right-hand sides.
//
// For self-dual codes of length n the sum of n!/|Aut C| over a complete list
// of inequivalent codes is N(n) = prod_{i=1}^{n/2-1} (2^i + 1), and weighted
// by the number A_w(C) of words of weight w it is
// M(n, w) = C(n, w) prod_{i=1}^{n/2-2} (2^i + 1).
//
// Two more right-hand sides judge lists that leave out the codes with words
// of weight 2 (see mass.cpp for the inclusion-exclusion behind them):
// N>=4(n), the number of distinct self-dual codes of length n without words
// of weight 2, and M4(n), the number of pairs (C, v) of such a code and a
// word v of weight 4 of it.  Over a complete list of the codes of minimum
// distance 4, sum_C A_4(C) n!/|Aut C| = M4(n) (codes of minimum distance 6
// or more have no words of weight 4 and add nothing).
#pragma once

#include <cstdint>

#include "large/mass_state.h"
#include "state/types.h"

namespace sdcodes {

// Start of a run that writes codes of the given length: the sums 0 (their
// digits of an earlier run released), n_factorial = length!.
void PrepareMass(MassState& mass, std::uint32_t length);
// Releases the digits of every number of mass.
void ReleaseMass(MassState& mass);

void FactorialLarge(MassState& mass, std::uint32_t n);  // mass.n_factorial = n!
void MassProductRight(Large& result, std::uint32_t n, std::uint32_t w);
void MassWithoutBinomial(std::uint32_t n, Large& result);
// result = N>=4(n) = sum_j (-1)^j m(n, j) N(n - 2j), N(0) = 1.
void MassNoWeight2(std::uint32_t n, Large& result);
// result = M4(n); 0 below length 8.
void MassWeight4Pairs(std::uint32_t n, Large& result);
// result = m(count, j) = count! / (j! 2^j (count - 2j)!), the number of ways
// to choose j disjoint pairs among count coordinates (0 when 2j > count).
void DisjointPairChoices(std::uint32_t count, std::uint32_t j, Large& result);
// Adds n!/|Aut| to lnumall and A_w n!/|Aut| to lnum2/4/6/8.
void AccumulateMass(MassState& mass, const Large& n_factorial,
                    const Large& group_order, const std::int32_t* counts);

}  // namespace sdcodes
