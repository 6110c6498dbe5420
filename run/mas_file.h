// The Mas file of a run: the five mass sums the run accumulated, then the
// right-hand sides M(n, w) and N(n) they are compared with.
//
//   (blank lines)
//   lnum2 / lnum4 / lnum6 / lnum8 (or "NONE " at length 8) / lnumall
//   mass product right 2 = M(n, 2) ... mass product right 8 = M(n, 8)
//   mass without binomial: N(n)     (the MPI programs: "mass without binom: ")
//
// The writers (run/output_files.cpp, and the tool's merged list) use the
// labels below; ReadMasText is the one reader, for whoever adds the sums of
// several runs (sdcodes run).
#pragma once

#include <string>

namespace sdcodes {

// "\n mass product right W = " before each right-hand side, w = 2, 4, 6, 8.
inline constexpr const char* kMasRightLabels[4] = {
    "\n mass product right 2 = ", "\n mass product right 4 = ",
    "\n mass product right 6 = ", "\n mass product right 8 = "};
// Before N(n): the console programs and the merged list, and the MPI programs.
inline constexpr const char* kMasMassLabelConsole = "\n mass without binomial: ";
inline constexpr const char* kMasMassLabelMpi = "\n mass without binom: ";
// The weight-8 entries at length 8, where weight-8 words are not counted.
inline constexpr const char* kMasNone = "NONE";

// A Mas file as decimal texts: sums[0..3] the weighted sums for w = 2, 4,
// 6, 8 (sums[3] may be kMasNone), sums[4] the sum of n!/|Aut|; right[0..3]
// M(n, w) (right[3] may be kMasNone), right[4] N(n).
struct MasText {
  std::string sums[5];
  std::string right[5];
};

// False when the text is not a whole Mas file: fewer than five sums, a sum
// that is not decimal, or a right-hand side missing (a report cut off).
bool ReadMasText(const std::string& text, MasText& out);

}  // namespace sdcodes
