// Exact non-negative integers of fixed width: 256 bits in 8 limbs of 32
// bits, least significant first.  Wide enough for every number a list of
// codes of length at most 42 needs: n! < 2^171 (so |Aut C| and n!/|Aut C|),
// and the mass sums, bounded by M(42, 8) < 2^218.  Fixed width keeps the
// arithmetic allocation-free on the checking threads; every operation that
// could leave the range says so instead of wrapping.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sdcodes {

struct ExactInt {
  std::array<std::uint32_t, 8> limbs{};
};

ExactInt ExactFromSmall(std::uint64_t value);
bool IsZero(const ExactInt& a);
// a *= factor; false (a unchanged) when the product does not fit.
bool MultiplySmall(ExactInt& a, std::uint32_t factor);
// a += b; false (a unchanged) on overflow.
bool AddExact(ExactInt& a, const ExactInt& b);
// a -= b; false (a unchanged) when b > a.
bool SubtractExact(ExactInt& a, const ExactInt& b);
// quotient = a / b (b not zero); false when b does not divide a.
bool DivideExact(const ExactInt& a, const ExactInt& b, ExactInt& quotient);
// -1, 0, 1 as a is smaller than, equal to or greater than b.
int CompareExact(const ExactInt& a, const ExactInt& b);
// Decimal text without leading zeros ("0" for zero).
std::string ExactText(const ExactInt& a);
// Decimal digits only; false when empty, another character, or too large.
bool ParseExact(const std::string& text, ExactInt& a);
// n! (n <= 57).
ExactInt ExactFactorial(int n);
// Approximate value, for the powers-of-ten table and consistency checks.
double ExactAsDouble(const ExactInt& a);

}  // namespace sdcodes
