// Exact decimal integers for the mass formula (n!, group orders, the sums).
// Every operation changes its first argument in place; see large.cpp for the
// exact digit-level algorithms and their diagnostics.
#pragma once

#include <cstdint>
#include <cstdio>

#include "state/types.h"

namespace sdcodes {

void StrToNum(Large& a, const char* text);
void Convert_Int32_To_Large(std::uint32_t value, Large& a);
void Convert_Int32_To_Large(std::int32_t value, Large& a);
// Returns a to the empty state, its digits released (a number without
// digits, such as a converted 0, is left as it is).  The destructor releases
// the digits at the end of a number's life; this is for emptying one on
// purpose.
void FreeLarge(Large& a);
void SetLarge(Large& a, const Large& b);
// a = the digit run d[0 .. count-1] (most significant first, no leading
// zero, count >= 1), not negative.  Reuses a's digit array when it has room,
// so a number set again and again (the group order of every code) stops
// allocating once it has held its longest value.
void SetLargeDigits(Large& a, const std::uint8_t* d, std::int32_t count);
void PrintLarge(const Large& a);
void PrintFileLarge(const Large& a, std::FILE* stream);
void AddLarge(Large& a, const Large& b);
void IncrementLarge(Large& a);
void DoubleLarge(Large& a);
void MultiplyLarge(Large& a, const Large& b);
void MultiplyLargeDigits(Large& a, const Large& b);
void LargeDivide(const Large& dividend, const Large& divisor, Large& quotient,
                 Large& remainder);

// Convenience for the rest of the system (not a Large operation proper):
// true when both hold the same digits (lengths and every digit agree).
bool LargeEqual(const Large& a, const Large& b);

// Magnitude comparison: -1, 0 or 1 as |a| < |b|, |a| = |b|, |a| > |b|.
// Both must hold digits.
int CompareLarge(const Large& a, const Large& b);
// a = |a| - |b| when |a| >= |b| (true); otherwise a is left unchanged and
// the answer is false.  The mass formulas with alternating signs sum their
// positive and negative terms apart and subtract once.
bool SubtractLarge(Large& a, const Large& b);

}  // namespace sdcodes
