// Mass formula of binary self-dual codes of length n.
//
// The number of distinct self-dual codes of length n is
//   N(n) = prod_{i=1}^{n/2-1} (2^i + 1),
// and every vector of even weight w (other than 0 and the all-one vector)
// lies in prod_{i=1}^{n/2-2} (2^i + 1) of them, so summing A_w(C) over all
// distinct codes gives M(n, w) = C(n, w) prod_{i=1}^{n/2-2} (2^i + 1).
// Grouping the distinct codes into equivalence classes, each class of C
// holds n!/|Aut C| codes; a complete classification therefore satisfies
//   sum_C n!/|Aut C| = N(n)   and   sum_C A_w(C) n!/|Aut C| = M(n, w).
#include "large/mass.h"

#include "large/large.h"

namespace {

// result = prod_{i=1}^{rounds} (2^i + 1); the empty product is 1.
void ProductOfPowersPlusOne(Large& result, int rounds) {
  FreeLarge(result);
  StrToNum(result, "1");
  Large power{};
  StrToNum(power, "2");
  Large factor{};
  for (int i = 1; i <= rounds; ++i) {
    SetLarge(factor, power);  // 2^i
    IncrementLarge(factor);   // 2^i + 1
    MultiplyLarge(result, factor);
    DoubleLarge(power);
  }
  FreeLarge(factor);
  FreeLarge(power);
}

}  // namespace

void FactorialLarge(GeneratorState& s, std::uint32_t n) {
  FreeLarge(s.n_factorial);
  s.n_factorial.initialized = 1;
  s.n_factorial.negative = 0;
  StrToNum(s.n_factorial, "1");
  if (n == 0) return;
  Large factor{};
  for (std::uint32_t i = 1; i <= n; ++i) {
    Convert_Int32_To_Large(i, factor);
    MultiplyLarge(s.n_factorial, factor);
  }
  FreeLarge(factor);
}

void MassProductRight(Large& result, std::uint32_t n, std::uint32_t w) {
  ProductOfPowersPlusOne(result, static_cast<int>(n / 2) - 2);
  // Binomial coefficient C(n, w) in 32-bit arithmetic: after step j,
  // b = C(n - w + j, j), so every division is exact; for n <= 42 and w <= 8
  // the largest intermediate x * b is 944241480.
  std::uint32_t b = 1;
  if (w != 0 && n - w + 1 <= n) {
    std::uint32_t x = n - w + 1;
    for (std::uint32_t j = 1; j <= w && x <= n; ++j, ++x) b = (x * b) / j;
  }
  Large binomial{};
  Convert_Int32_To_Large(b, binomial);
  MultiplyLarge(result, binomial);
  FreeLarge(binomial);
}

void MassWithoutBinomial(std::uint32_t n, Large& result) {
  ProductOfPowersPlusOne(result, static_cast<int>(n / 2) - 1);
}

void AccumulateMass(GeneratorState& s, const Large& n_factorial,
                    const Large& group_order, const std::int32_t* counts) {
  if (group_order.digits != nullptr && group_order.length == 1 &&
      group_order.digits[0] == 0) {
    return;
  }
  Large codes_in_class{};  // n!/|Aut C|, the size of the equivalence class
  Large remainder{};
  LargeDivide(n_factorial, group_order, codes_in_class, remainder);
  AddLarge(s.lnumall, codes_in_class);
  Large* const sums[4] = {&s.lnum2, &s.lnum4, &s.lnum6, &s.lnum8};
  Large count{};
  Large term{};
  for (int i = 0; i < 4; ++i) {
    const std::int32_t a_w = counts[2 * (i + 1)];
    if (a_w == 0) continue;
    Convert_Int32_To_Large(a_w, count);
    SetLarge(term, codes_in_class);
    MultiplyLarge(term, count);
    AddLarge(*sums[i], term);
  }
  FreeLarge(term);
  FreeLarge(count);
  FreeLarge(remainder);
  FreeLarge(codes_in_class);
}
