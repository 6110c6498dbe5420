// What an estimate adds up.  Every code of the target has exactly one
// canonical parent in the input list, so each quantity below is a sum over
// the input codes of what each one yields; a sample of input codes, each
// extended completely, estimates all of them at once.  A Tally holds the
// quantities of one input code (or of one sampled intermediate code).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sdcodes/lists/code_list.h"

namespace sdcodes::estimate {

// Minimum distance classes 2, 4, 6, 8 and 10 or more.
constexpr int kDistanceClasses = 5;
int DistanceClass(int min_distance);          // 0 .. 4
const char* DistanceClassName(int distance_class);  // "2", ..., ">= 10"

enum Quantity : int {
  // Codes at the target, all, by minimum distance and by (distance, type).
  kCodes,
  kCodesD2,
  kCodesD4,
  kCodesD6Plus,
  kCodesD4Plus,
  kCodesByClass,  // + 2 * distance class + (type - 1), type 1 or 2
  kMass = kCodesByClass + 2 * kDistanceClasses,  // sum n!/|Aut C|
  kMassD2,
  kMassD4,
  kMassD6Plus,
  kMassD4Plus,
  kWeight4SumD4,  // sum A4 n!/|Aut C| over the codes with d = 4
  kCpuD4,         // CPU seconds of the distance-4 program
  kCpuD6,         // CPU seconds of the distance-6 program (every step)
  kCpu,
  kBytesWithMatrices,     // M and S records of the codes at the target
  kBytesWithoutMatrices,  // S records only
  // A linear combination of the others, for the variance of a ratio
  // estimate (survey.h), filled in afterwards.
  kLinear,
  kQuantityCount
};

using Tally = std::array<double, kQuantityCount>;

// One code at the target: its length, |Aut C| (as a double; n!/|Aut C| is
// needed to about 1e-15 only), its weight counts A2..A8 and its type.
struct TargetCode {
  int n = 0;
  double aut_order = 1;
  std::array<long long, 4> weights{};
  int type = 1;
};

int MinimumDistance(const std::array<long long, 4>& weights);  // 10: none below 10
// 2 when every row has weight divisible by 4 (the code is doubly even:
// in a self-orthogonal code the weights of sums stay divisible by 4), else 1.
int CodeType(const CodeRecord& record);
double FactorialAsDouble(int n);

// Adds one code to the tally (counts, masses, weight-4 sum).
void AddTargetCode(Tally& tally, const TargetCode& code);

// Bytes of a record as the programs write it in the M file and the S file.
std::uint64_t MRecordBytes(const CodeRecord& record);
std::uint64_t SRecordBytes(const CodeRecord& record);

// The number of self-dual codes of length n (even n, 2 .. 38), from the
// complete classifications; 0 when not known.
long long KnownCodeCount(int n);

}  // namespace sdcodes::estimate
