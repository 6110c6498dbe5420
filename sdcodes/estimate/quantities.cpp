/*
 * Sorts a target code into the tally's counts and masses, and sizes its records in bytes.
 * AddTargetCode drives the classification: the weight counts give the minimum distance, which
 * picks the slots to raise, and n!/|Aut C| is the mass added beside the counts. The byte sizes are
 * computed from a CodeRecord apart from it, so a caller has to add them to the tally itself.
 */
#include "sdcodes/estimate/quantities.h"

#include <bit>
#include <string>

namespace sdcodes::estimate {

int DistanceClass(int min_distance) {
  if (min_distance <= 2) return 0;
  if (min_distance >= 10) return kDistanceClasses - 1;
  // Distances 4, 6 and 8 give classes 1, 2 and 3.
  return min_distance / 2 - 1;
}

const char* DistanceClassName(int distance_class) {
  static const char* const kNames[kDistanceClasses] = {"2", "4", "6", "8", ">= 10"};
  return kNames[distance_class];
}

int MinimumDistance(const std::array<long long, 4>& weights) {
  for (int w = 0; w < 4; ++w) {
    // Index 0 counts words of weight 2, so weights {0, 0, 3, 1} give distance 6.
    if (weights[w] > 0) return 2 * (w + 1);
  }
  return 10;
}

int CodeType(const CodeRecord& record) {
  for (int r = 0; r < record.k; ++r) {
    if (std::popcount(record.rows[r]) % 4 != 0) return 1;
  }
  return 2;
}

double FactorialAsDouble(int n) {
  long double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return static_cast<double>(f);
}

void AddTargetCode(Tally& tally, const TargetCode& code) {
  const int d = MinimumDistance(code.weights);
  const double mass = FactorialAsDouble(code.n) / code.aut_order;
  tally[kCodes] += 1;
  // Distance 4 and type 2 land on kCodesByClass + 3. The type must be 1 or 2, or the index falls
  // on a neighbouring slot.
  tally[kCodesByClass + 2 * DistanceClass(d) + (code.type - 1)] += 1;
  tally[kMass] += mass;
  if (d == 2) {
    tally[kCodesD2] += 1;
    tally[kMassD2] += mass;
    // Leaving here keeps distance 2 out of the "4 or more" sums below.
    return;
  }
  tally[kCodesD4Plus] += 1;
  tally[kMassD4Plus] += mass;
  if (d == 4) {
    tally[kCodesD4] += 1;
    tally[kMassD4] += mass;
    tally[kWeight4SumD4] += mass * static_cast<double>(code.weights[1]);
  } else {
    tally[kCodesD6Plus] += 1;
    tally[kMassD6Plus] += mass;
  }
}

std::uint64_t MRecordBytes(const CodeRecord& record) {
  // "? k n 2 serial aut\n", k rows of n characters and a line feed, and the
  // weight line ("%d " four times, then a line feed).
  std::uint64_t bytes = std::string("? " + std::to_string(record.k) + " " +
                                    std::to_string(record.n) + " 2 " + record.serial + " " +
                                    record.aut_order + "\n")
                            .size();
  bytes += static_cast<std::uint64_t>(record.k) * static_cast<std::uint64_t>(record.n + 1);
  for (long long w : record.weights) bytes += std::to_string(w).size() + 1;
  return bytes + 1;
}

std::uint64_t SRecordBytes(const CodeRecord& record) {
  // "? " and the four weight counts with "%d ", |Aut| and a line feed.
  std::uint64_t bytes = 2;
  for (long long w : record.weights) bytes += std::to_string(w).size() + 1;
  return bytes + record.aut_order.size() + 1;
}

long long KnownCodeCount(int n) {
  // Lengths 2, 4, 6, 8, ...: 1, 1, 1, 2, 2, 3, ... (the list starts at 2).
  static const long long kAll[] = {1, 1, 1, 2, 2, 3, 4, 7, 9, 16, 25, 55, 103,
                                   261, 731, 3295, 24147, 519492, 38682183};
  // The table has 19 entries, so n = 38 reads the last one and n = 40 gives 0.
  if (n < 2 || n % 2 != 0 || n / 2 > static_cast<int>(sizeof kAll / sizeof kAll[0])) return 0;
  return kAll[n / 2 - 1];
}

}  // namespace sdcodes::estimate
