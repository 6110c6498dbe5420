// The one rule for every number the programs read: a menu choice or value,
// the dimension and length of a record header, an item of the MPI
// configuration.
//
// A number is an optional sign followed by decimal digits, after any white
// space (line feeds included), and it ends at white space or at the end of
// the input.  Anything else ("8.5", "1a", "x") is not a number: a reader
// that took the leading digits of "8.5" would silently act on a value the
// user never wrote.  A number that does not fit the caller's range is out of
// range, however many digits it has; nothing wraps modulo 2^32.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sdcodes {

enum class NumberStatus {
  kRead,        // value holds the number, which lies in [low, high]
  kOutOfRange,  // a number, but outside [low, high] (value untouched)
  kNotANumber,  // the next text is not a number (the reader stops at it)
  kEnd,         // the input ends before any text
};

// Reads one number from in; [low, high] lies within the range of int.  The character that ends the number (or, for
// kNotANumber, the first character that cannot belong to one) stays unread,
// so a caller that then drops the rest of the line drops exactly that line.
NumberStatus ReadNumber(std::FILE* in, std::int64_t low, std::int64_t high,
                        int& value);

// The same rule without a range: value is the number as written, its
// magnitude saturated at 2^62 (kRead, kNotANumber or kEnd).  With
// line_feeds, the line feeds of the white space before the number are
// added to it (a reader that names lines keeps its count right).
NumberStatus ReadWideNumber(std::FILE* in, std::int64_t& value, int* line_feeds = nullptr);

// A whole text that is one number of int range by the same rule (a
// command-line value): nothing may follow the number, not even white space.
bool ParseWholeNumber(const std::string& text, int& value);
// The same with a range, telling a number out of [low, high] (kOutOfRange:
// "4294967304" is a number, only too large) from text that is none
// (kNotANumber); [low, high] lies within the range of int.
NumberStatus ParseWholeNumber(const std::string& text, std::int64_t low, std::int64_t high,
                              int& value);

}  // namespace sdcodes
