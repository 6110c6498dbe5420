// Mass-formula sums and closed-form right-hand sides.
//
// For self-dual codes of length n the sum of n!/|Aut C| over a complete list
// of inequivalent codes is N(n) = prod_{i=1}^{n/2-1} (2^i + 1), and weighted
// by the number A_w(C) of words of weight w it is
// M(n, w) = C(n, w) prod_{i=1}^{n/2-2} (2^i + 1).
#pragma once

#include <cstdint>

#include "state/generator_state.h"

void FactorialLarge(GeneratorState& s, std::uint32_t n);  // s.n_factorial = n!
void MassProductRight(Large& result, std::uint32_t n, std::uint32_t w);
void MassWithoutBinomial(std::uint32_t n, Large& result);
// Adds n!/|Aut| to lnumall and A_w n!/|Aut| to lnum2/4/6/8.
void AccumulateMass(GeneratorState& s, const Large& n_factorial,
                    const Large& group_order, const std::int32_t* counts);
