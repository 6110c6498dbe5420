/*
 * Reads decimal numbers from a stream, one character at a time. ReadWideNumber does the scanning,
 * ReadNumber adds the range test and narrows to int, and ParseWholeNumber sends a string down the
 * same path through a memory stream. The caller's value is written only when the status is kRead.
 */
#include "run/numbers.h"

#include <cctype>
#include <climits>

namespace sdcodes {

NumberStatus ReadWideNumber(std::FILE* in, std::int64_t& value, int* line_feeds) {
  int c;
  do {
    c = std::getc(in);
    if (c == '\n' && line_feeds != nullptr) ++*line_feeds;
  } while (c != EOF && std::isspace(c));
  if (c == EOF) return NumberStatus::kEnd;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = std::getc(in);
  }
  if (c == EOF || !std::isdigit(c)) {
    if (c != EOF) std::ungetc(c, in);
    return NumberStatus::kNotANumber;
  }
  // The magnitude saturates far beyond any range a caller asks for, so a
  // number of any length is judged by its true size.
  constexpr std::int64_t kSaturated = std::int64_t{1} << 62;
  std::int64_t magnitude = 0;
  for (; c != EOF && std::isdigit(c); c = std::getc(in)) {
    // (2^62 - 9) / 10 is the largest magnitude that can take one more digit without passing 2^62.
    // Once saturated, the magnitude stays so: thirty nines end as 2^62, which ReadNumber then
    // finds out of range.
    magnitude = magnitude <= (kSaturated - 9) / 10 ? magnitude * 10 + (c - '0') : kSaturated;
  }
  if (c != EOF) std::ungetc(c, in);
  // For "8.5" the digits stop at '.', which has just been put back, and the 8 is discarded.
  if (c != EOF && !std::isspace(c)) return NumberStatus::kNotANumber;
  value = negative ? -magnitude : magnitude;
  return NumberStatus::kRead;
}

NumberStatus ReadNumber(std::FILE* in, std::int64_t low, std::int64_t high,
                        int& value) {
  std::int64_t number = 0;
  const NumberStatus status = ReadWideNumber(in, number);
  if (status != NumberStatus::kRead) return status;
  if (number < low || number > high) return NumberStatus::kOutOfRange;
  value = static_cast<int>(number);
  return NumberStatus::kRead;
}

NumberStatus ParseWholeNumber(const std::string& text, std::int64_t low, std::int64_t high,
                              int& value) {
  if (text.empty()) return NumberStatus::kNotANumber;
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (in == nullptr) return NumberStatus::kNotANumber;
  int number = 0;
  NumberStatus status = ReadNumber(in, low, high, number);
  if (status == NumberStatus::kEnd) status = NumberStatus::kNotANumber;  // blanks only
  // ReadWideNumber accepts "12 " and leaves the blank unread; this getc meets it and turns the
  // text down.
  if (status != NumberStatus::kNotANumber && std::getc(in) != EOF) {
    status = NumberStatus::kNotANumber;  // text after the number
  }
  std::fclose(in);
  if (status == NumberStatus::kRead) value = number;
  return status;
}

bool ParseWholeNumber(const std::string& text, int& value) {
  return ParseWholeNumber(text, INT_MIN, INT_MAX, value) == NumberStatus::kRead;
}

}  // namespace sdcodes
