/*
 * Parses the decimal sums of each Mas file into exact integers and adds them to one running total,
 * stopping at the first file that fails.
 */
#include "sdcodes/run/interval_sums.h"

#include <cstdio>
#include <cstring>

#include "sdcodes/run/interval_files.h"

namespace sdcodes {

namespace {

bool AddText(ExactInt& sum, const std::string& text) {
  ExactInt value;
  return ParseExact(text, value) && AddExact(sum, value);
}

}  // namespace

bool AddIntervalSums(const std::vector<std::string>& mas_files, IntervalSums& sums,
                     std::string& bad) {
  for (const std::string& file : mas_files) {
    MasText part;
    bool ok = ReadMasText(ReadWholeFile(file), part);
    for (int w = 0; ok && w < 4; ++w) {
      // Only the weight-8 place may hold the mark for no sum; one such file sets the flag for the
      // whole total.
      if (w == 3 && part.sums[w] == kMasNone) {
        sums.weight8_none = true;
      } else {
        ok = AddText(sums.total.weighted[static_cast<std::size_t>(w)], part.sums[w]);
      }
    }
    ok = ok && AddText(sums.total.all, part.sums[4]);
    if (!ok) {
      // By now sums may hold earlier files and part of this one, so after false it must not be
      // used.
      bad = file;
      return false;
    }
    sums.last = part;
  }
  return true;
}

}  // namespace sdcodes
