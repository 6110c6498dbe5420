// Malformed and hostile input files, each with what every program must make
// of it, for the table-driven tests of the console programs
// (tests/foundation/bad_input_test.cpp) and of an MPI program
// (tests/mpi/bad_input_mpi_test.cpp).  Every file is small: the codes it
// holds have dimension at most 4, and the runs extend them by two.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "tests/support/codes.h"

namespace sdcodes::testsupport {

struct BadInputCase {
  const char* name;
  std::string file;       // the input file
  int dimension;          // k of the records the run uses (0: none usable)
  std::string note;       // a piece of the message on standard error ("" none)
  int codes_d6 = -1;      // codes the distance-6 run to k + 2 writes (-1 unchecked)
  int codes_d4 = -1;      // codes the distance-4 run writes (-1 unchecked)
  int mpi_dimension = -1; // the MPI master's first usable record differs (-1 same)
};

// Every output record is a generator matrix of a self-dual code: n = 2k,
// self-orthogonal rows of full rank (the distance-4 programs write the rows
// of [I | B] from the last to the first, so the form is checked after row
// reduction).
inline bool AllSelfDual(const std::vector<Code>& codes) {
  for (const Code& c : codes) {
    if (!IsSelfDualStandardForm(StandardForm(c))) return false;
  }
  return true;
}

inline std::vector<BadInputCase> BadInputCases() {
  const std::string i2_2 = "? 2 4\n1010\n0101\n";
  const Code e8 = ExtendedHamming8();
  const Code i2_4 = Power(RepetitionI2(), 4);
  // A '1' put in front of the second row of i2^4.
  const std::string i2_4_record = MatrixRecord(i2_4);
  const std::size_t row2 = i2_4_record.find('\n', i2_4_record.find('\n') + 1) + 1;
  const std::string list8_bad_row = i2_4_record.substr(0, row2) + std::string(1, '1') +
                                    i2_4_record.substr(row2) + MatrixRecord(e8);

  std::mt19937_64 rng(1012);
  std::string not_orthogonal;
  for (int i = 0; i < 3; ++i) {
    Code c = RandomSelfDual(4, rng);
    c.rows[static_cast<std::size_t>(i)][5] ^= 1;  // an entry of B: a row of odd weight
    not_orthogonal += MatrixRecord(c);
  }
  std::string questions(5000, '?');

  return {
      {"a valid file", i2_2, 2, "", 2, 1},
      {"dependent rows", "? 2 4\n1010\n1010\n", 0, "rows are linearly dependent"},
      {"one extra character in one row of the list of length 8", list8_bad_row, 4,
       "Record 1 is refused"},
      {"[I | B] that is not self-orthogonal", not_orthogonal, 0,
       "do not generate a self-dual code"},
      {"a letter among the entries", "? 2 4\n1a10\n0101\n", 0, "holds 'a'"},
      {"rows that are not orthogonal", "? 2 4\n1011\n0101\n", 0,
       "do not generate a self-dual code"},
      {"the [4,2] code in another basis", "? 2 4\n1111\n0101\n", 2,
       "Record 1 is not in the form [I | B]", 2, 1},
      {"a length that is not a number before a valid record",
       "? 2 x\n" + MatrixRecord(i2_4), 0, "its header does not give", -1, -1, 4},
      {"header numbers beyond 32 bits", "? 4294967298 4294967300\n1010\n0101\n", 0,
       "[4294967300, 4294967298] is not a self-dual code"},
      {"a short row before a valid record", "? 2 4\n101\n" + i2_2, 2,
       "Record 1 is refused: row 1 ends after 3 of its 4 entries", 2, 1},
      {"a '?' in the rest of a header", "? 2 4 ?\n1010\n0101\n", 2, "", 2, 1},
      {"a record of another dimension", i2_2 + MatrixRecord(e8), 2,
       "Record 2 is refused: its parameters [8, 4] differ", 2, 1},
      {"a file of '?' characters", questions, 0, "(only the first messages are shown)"},
  };
}

}  // namespace sdcodes::testsupport
