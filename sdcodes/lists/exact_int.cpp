/*
 * Does arithmetic on 256-bit unsigned integers held as eight 32-bit limbs, doing each step in 64
 * bits and passing the upper half on as carry. Operations that can fail build their result in a
 * local and write it out only on success, or compare first, so a caller's value survives a
 * refusal. Division works bit by bit through the private helpers, while decimal text is read and
 * written by repeated multiplication or division by 10.
 */
#include "sdcodes/lists/exact_int.h"

#include <algorithm>

namespace sdcodes {

ExactInt ExactFromSmall(std::uint64_t value) {
  ExactInt a;
  a.limbs[0] = static_cast<std::uint32_t>(value);
  a.limbs[1] = static_cast<std::uint32_t>(value >> 32);
  return a;
}

bool IsZero(const ExactInt& a) {
  for (std::uint32_t limb : a.limbs)
    if (limb != 0) return false;
  return true;
}

bool MultiplySmall(ExactInt& a, std::uint32_t factor) {
  ExactInt product;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    // Cannot overflow: (2^32-1)^2 + (2^32-1) = 2^64 - 2^32, so the carry also stays below 2^32.
    const std::uint64_t t = std::uint64_t{a.limbs[i]} * factor + carry;
    product.limbs[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  if (carry != 0) return false;
  a = product;
  return true;
}

bool AddExact(ExactInt& a, const ExactInt& b) {
  ExactInt sum;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    const std::uint64_t t = std::uint64_t{a.limbs[i]} + b.limbs[i] + carry;
    sum.limbs[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  if (carry != 0) return false;
  a = sum;
  return true;
}

namespace {

constexpr int kBits = 256;

// Bit i counts from the least significant end: i = 40 is bit 8 of limbs[1].
bool Bit(const ExactInt& a, int i) { return a.limbs[static_cast<std::size_t>(i / 32)] >> (i % 32) & 1; }

void SetBit(ExactInt& a, int i) { a.limbs[static_cast<std::size_t>(i / 32)] |= std::uint32_t{1} << (i % 32); }

// a = 2a + bit; the top bit of a must be 0.
void ShiftInBit(ExactInt& a, bool bit) {
  // Runs from the top limb down, because each limb needs the old top bit of the one below it.
  for (int i = static_cast<int>(a.limbs.size()) - 1; i > 0; --i)
    a.limbs[static_cast<std::size_t>(i)] =
        (a.limbs[static_cast<std::size_t>(i)] << 1) | (a.limbs[static_cast<std::size_t>(i - 1)] >> 31);
  a.limbs[0] = (a.limbs[0] << 1) | static_cast<std::uint32_t>(bit);
}

// a -= b, a >= b.
void Subtract(ExactInt& a, const ExactInt& b) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    std::int64_t t = std::int64_t{a.limbs[i]} - b.limbs[i] - borrow;
    borrow = t < 0;
    // With limbs 0 - 1, t = -1 becomes 2^32 - 1 and the next limb pays the borrow of 1.
    if (t < 0) t += std::int64_t{1} << 32;
    a.limbs[i] = static_cast<std::uint32_t>(t);
  }
}

}  // namespace

bool SubtractExact(ExactInt& a, const ExactInt& b) {
  if (CompareExact(a, b) < 0) return false;
  Subtract(a, b);
  return true;
}

bool DivideExact(const ExactInt& a, const ExactInt& b, ExactInt& quotient) {
  if (IsZero(b)) return false;
  // Schoolbook binary long division; the remainder stays below b < 2^256
  // and is shifted only while below it, so it never overflows: b's top bit
  // is handled by comparing before the shift would lose it.
  ExactInt q, r;
  for (int i = kBits - 1; i >= 0; --i) {
    const bool top = r.limbs.back() >> 31;
    ShiftInBit(r, Bit(a, i));
    // Before the shift r <= b - 1, so afterwards it is at most 2b - 1 and one subtraction brings
    // it below b again.
    if (top || CompareExact(r, b) >= 0) {
      Subtract(r, b);  // modulo 2^256 this is right also when top was set
      SetBit(q, i);
    }
  }
  if (!IsZero(r)) return false;
  quotient = q;
  return true;
}

int CompareExact(const ExactInt& a, const ExactInt& b) {
  for (int i = static_cast<int>(a.limbs.size()) - 1; i >= 0; --i) {
    const std::size_t j = static_cast<std::size_t>(i);
    if (a.limbs[j] != b.limbs[j]) return a.limbs[j] < b.limbs[j] ? -1 : 1;
  }
  return 0;
}

std::string ExactText(const ExactInt& a) {
  ExactInt rest = a;
  std::string digits;
  for (;;) {
    std::uint64_t remainder = 0;
    bool nonzero = false;
    for (int i = static_cast<int>(rest.limbs.size()) - 1; i >= 0; --i) {
      const std::size_t j = static_cast<std::size_t>(i);
      // The remainder is at most 9, so t < 10 * 2^32 and t / 10 fits back into one limb.
      const std::uint64_t t = (remainder << 32) | rest.limbs[j];
      rest.limbs[j] = static_cast<std::uint32_t>(t / 10);
      remainder = t % 10;
      nonzero = nonzero || rest.limbs[j] != 0;
    }
    // Digits come out lowest first and are reversed at the end; zero still yields one digit
    // because the test follows the push.
    digits.push_back(static_cast<char>('0' + remainder));
    if (!nonzero) break;
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

bool ParseExact(const std::string& text, ExactInt& a) {
  if (text.empty()) return false;
  ExactInt value;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    if (!MultiplySmall(value, 10) || !AddExact(value, ExactFromSmall(static_cast<std::uint64_t>(c - '0'))))
      return false;
  }
  a = value;
  return true;
}

ExactInt ExactFactorial(int n) {
  ExactInt f = ExactFromSmall(1);
  // The result can be ignored within the stated range: 57! is below 2^256, 58! is not. For n of 0
  // or 1 the loop is skipped and f stays 1.
  for (int i = 2; i <= n; ++i) MultiplySmall(f, static_cast<std::uint32_t>(i));
  return f;
}

double ExactAsDouble(const ExactInt& a) {
  double value = 0;
  for (int i = static_cast<int>(a.limbs.size()) - 1; i >= 0; --i)
    value = value * 4294967296.0 + a.limbs[static_cast<std::size_t>(i)];
  return value;
}

}  // namespace sdcodes
