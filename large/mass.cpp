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

#include <initializer_list>

#include "large/large.h"

namespace sdcodes {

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
}

}  // namespace

void PrepareMass(MassState& mass, std::uint32_t length) {
  // At the first run of a program every number is still empty; a later run
  // in the same process (the tests) releases what the previous run left.
  ReleaseMass(mass);
  for (Large* sum : {&mass.lnum2, &mass.lnum4, &mass.lnum6, &mass.lnum8, &mass.lnumall})
    StrToNum(*sum, "0");
  FactorialLarge(mass, length);
}

void ReleaseMass(MassState& mass) {
  for (Large* a : {&mass.lnum2, &mass.lnum4, &mass.lnum6, &mass.lnum8, &mass.lnumall,
                   &mass.n_factorial})
    *a = Large{};
}

void FactorialLarge(MassState& mass, std::uint32_t n) {
  FreeLarge(mass.n_factorial);
  mass.n_factorial.initialized = 1;
  mass.n_factorial.negative = 0;
  StrToNum(mass.n_factorial, "1");
  if (n == 0) return;
  Large factor{};
  for (std::uint32_t i = 1; i <= n; ++i) {
    Convert_Int32_To_Large(i, factor);
    MultiplyLarge(mass.n_factorial, factor);
  }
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
}

void MassWithoutBinomial(std::uint32_t n, Large& result) {
  ProductOfPowersPlusOne(result, static_cast<int>(n / 2) - 1);
}

void AccumulateMass(MassState& mass, const Large& n_factorial,
                    const Large& group_order, const std::int32_t* counts) {
  if (group_order.digits != nullptr && group_order.length == 1 &&
      group_order.digits[0] == 0) {
    return;
  }
  Large& codes_in_class = mass.class_size;  // the size of the equivalence class
  // LargeDivide leaves its results alone when it refuses an operand (one
  // without value); the working numbers must then be empty, as fresh ones
  // would be, or the class size of an earlier code would be added again.
  auto has_value = [](const Large& a) {
    return a.initialized != 0 && a.digits != nullptr && a.length > 0;
  };
  if (!has_value(n_factorial) || !has_value(group_order)) {
    FreeLarge(codes_in_class);
    FreeLarge(mass.term);
  }
  LargeDivide(n_factorial, group_order, codes_in_class, mass.remainder);
  AddLarge(mass.lnumall, codes_in_class);
  Large* const sums[4] = {&mass.lnum2, &mass.lnum4, &mass.lnum6, &mass.lnum8};
  for (int i = 0; i < 4; ++i) {
    const std::int32_t a_w = counts[2 * (i + 1)];
    if (a_w == 0) continue;
    Convert_Int32_To_Large(a_w, mass.weight_count);
    SetLarge(mass.term, codes_in_class);
    MultiplyLarge(mass.term, mass.weight_count);
    AddLarge(*sums[i], mass.term);
  }
}

// Codes without words of weight 2.
//
// Two distinct words of weight 2 of a self-dual code are disjoint (words
// sharing one coordinate are not orthogonal), so the weight-2 words of a
// code form a set of disjoint coordinate pairs.  A self-dual code of length
// n that contains j given disjoint pairs is the direct sum of those pairs'
// repetition codes and a self-dual code on the other n - 2j coordinates, so
// there are N(n - 2j) of them.  Inclusion-exclusion over the sets of pairs
// forced into the code counts the codes that contain none:
//   N>=4(n) = sum_{j=0}^{n/2} (-1)^j m(n, j) N(n - 2j),   N(0) = 1.
//
// Pairs (C, v) with v of weight 4 in C and no weight-2 word in C: choose the
// support of v (C(n, 4) ways; the symmetric group makes every choice
// alike), then exclude by inclusion-exclusion the pairs that C could hold.
// A pair meeting supp v in one coordinate is not orthogonal to v.  The j
// chosen pairs outside supp v and v span an even self-orthogonal subspace of
// dimension s = j + 1.  A pair p inside supp v brings its complement v + p
// along and raises the dimension to s = j + 2; the 6 single pairs (sign -1)
// and the 3 splittings of supp v into two pairs (sign +1) all force such a
// subspace, 3 different ones, net sign -1 each.  (Intersecting pairs are
// never in one code.)  The number of self-dual codes of length n containing an
// even self-orthogonal subspace of dimension s is
//   N(n - 2s)      = prod_{i=1}^{n/2-s-1} (2^i + 1)   in general, and
//   N(n - 2s + 2)  = prod_{i=1}^{n/2-s}   (2^i + 1)   when the subspace holds
// the all-one word, which happens exactly when v and the j pairs cover all
// coordinates, 2j + 4 = n.  With X_j and Y_j these counts for s = j + 1 and
// s = j + 2:
//   M4(n) = C(n, 4) sum_{j=0}^{(n-4)/2} (-1)^j m(n - 4, j) (X_j - 3 Y_j).
// (X_j >= 3 Y_j for every j, so every term has the sign (-1)^j.)

namespace {

void SetSmall(Large& a, std::uint32_t value) {
  FreeLarge(a);
  if (value == 0) {
    StrToNum(a, "0");
  } else {
    Convert_Int32_To_Large(value, a);
  }
}

void MultiplySmall(Large& a, std::uint32_t factor) {
  Large f{};
  SetSmall(f, factor);
  MultiplyLarge(a, f);
}

// a = a / divisor, exact.
void DivideSmall(Large& a, std::uint32_t divisor) {
  Large d{};
  SetSmall(d, divisor);
  Large q{};
  Large r{};
  LargeDivide(a, d, q, r);
  SetLarge(a, q);
}

// Number of self-dual codes of length n containing a given even
// self-orthogonal subspace of dimension s (with or without the all-one
// word).
void CodesThroughSubspace(std::uint32_t n, std::uint32_t s, bool holds_all_one,
                          Large& result) {
  const std::uint32_t reduced = n - 2 * s + (holds_all_one ? 2 : 0);
  MassWithoutBinomial(reduced, result);
}

// Adds term to positive or negative by the sign (-1)^j.
void AddSigned(Large& positive, Large& negative, std::uint32_t j, const Large& term) {
  AddLarge(j % 2 == 0 ? positive : negative, term);
}

void Difference(Large& result, Large& positive, const Large& negative) {
  SubtractLarge(positive, negative);  // the counts are never negative
  SetLarge(result, positive);
}

}  // namespace

void DisjointPairChoices(std::uint32_t count, std::uint32_t j, Large& result) {
  if (2 * j > count) {
    SetSmall(result, 0);
    return;
  }
  // m(count, i) i = m(count, i - 1) C(count - 2i + 2, 2): choose i pairs and
  // mark one of them, or choose i - 1 pairs and then the marked one.
  SetSmall(result, 1);
  for (std::uint32_t i = 1; i <= j; ++i) {
    const std::uint32_t left = count - 2 * i + 2;
    MultiplySmall(result, left * (left - 1) / 2);
    DivideSmall(result, i);
  }
}

void MassNoWeight2(std::uint32_t n, Large& result) {
  Large positive{};
  Large negative{};
  StrToNum(positive, "0");
  StrToNum(negative, "0");
  Large term{};
  Large codes{};
  for (std::uint32_t j = 0; 2 * j <= n; ++j) {
    DisjointPairChoices(n, j, term);
    MassWithoutBinomial(n - 2 * j, codes);  // N(0) = N(2) = 1
    MultiplyLarge(term, codes);
    AddSigned(positive, negative, j, term);
  }
  Difference(result, positive, negative);
}

void MassWeight4Pairs(std::uint32_t n, Large& result) {
  if (n < 4) {
    SetSmall(result, 0);
    return;
  }
  Large positive{};
  Large negative{};
  StrToNum(positive, "0");
  StrToNum(negative, "0");
  Large term{};
  Large x{};
  Large y{};
  for (std::uint32_t j = 0; 2 * j + 4 <= n; ++j) {
    const bool covers = 2 * j + 4 == n;
    CodesThroughSubspace(n, j + 1, covers, x);
    CodesThroughSubspace(n, j + 2, covers, y);
    MultiplySmall(y, 3);
    SubtractLarge(x, y);  // X_j >= 3 Y_j
    DisjointPairChoices(n - 4, j, term);
    MultiplyLarge(term, x);
    AddSigned(positive, negative, j, term);
  }
  Difference(result, positive, negative);
  MultiplySmall(result, n * (n - 1) * (n - 2) * (n - 3) / 24);
}

}  // namespace sdcodes
