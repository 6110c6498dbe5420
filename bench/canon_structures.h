// The incidence structures on which the canonical form is timed, shared by
// the engine's benchmark (canon_bench) and nauty's (nauty_modes_bench): the
// weight-4 words of sums of extended Hamming codes (large groups), the
// low-weight words of random self-dual codes of lengths 24 to 40 (small
// groups) and of nearly decomposable ones (large groups).  Fixed seeds: the
// same structures in every run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/codes.h"

namespace sdcodes::benchsupport {

struct BenchStructure {
  std::string name;
  int n;
  std::vector<std::uint64_t> words;
};

inline std::vector<BenchStructure> Structures() {
  using namespace testsupport;
  std::vector<BenchStructure> out;
  const Code e8 = ExtendedHamming8();
  for (int copies = 1; copies <= 5; ++copies) {
    const Code c = Power(e8, copies);
    out.push_back({"e8^" + std::to_string(copies) + "_w4", c.n, WordsUpTo(c, 4)});
  }
  std::mt19937_64 rng(424242);
  for (int k : {12, 16, 18, 20}) {
    const Code c = RandomSelfDual(k, rng);
    out.push_back({"random_n" + std::to_string(2 * k) + "_w8", c.n, WordsUpTo(c, 8)});
  }
  for (int k : {12, 16, 18, 20}) {
    const Code c = RandomSelfDual(k, rng, 3);
    out.push_back({"mixed3_n" + std::to_string(2 * k) + "_w" + std::to_string(SpanningWeight(c)),
                   c.n, WordsUpTo(c, SpanningWeight(c))});
  }
  for (int k : {16, 18}) {
    const Code c = RandomSelfDual(k, rng, 1);
    out.push_back({"mixed1_n" + std::to_string(2 * k) + "_w" + std::to_string(SpanningWeight(c)),
                   c.n, WordsUpTo(c, SpanningWeight(c))});
  }
  return out;
}

}  // namespace sdcodes::benchsupport
