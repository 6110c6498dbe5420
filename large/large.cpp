// Exact decimal integers: one digit (0..9) per byte, most significant first.
//
// Every value owns a heap array of at least `length` digits (state/types.h:
// the destructor releases it, copies are deep, a move empties its source).
// An arithmetic operation builds the new digits in a working array of its
// thread and then copies them into the number, so an operand may safely be
// its own argument (AddLarge(a, a), MultiplyLarge(a, a)).  Every operation
// that gives a number a value reuses the array the number already has when
// that is long enough: the numbers of the search (the sums, the code number,
// the group order) stop allocating once they have held their longest value.
// Results never carry a leading zero except the value zero itself, the
// single digit 0.
//
// The diagnostics are printed on standard output in every program (also the
// MPI ones) and followed by the console pause.
#include "large/large.h"

#include <cstdlib>
#include <cstring>

#include "state/diagnostics.h"

namespace sdcodes {

namespace {

const char kStrToNumEmpty[] =
    "\n Error in function StrToNum:  Incorrect or empty string! \n";
const char kStrToNumDigit[] =
    "\n Error in function StrToNum: Incorrect string! Some of character is "
    "not a number value!\n";
const char kSetLargeInvalid[] =
    " \n Error in function SetLarge! The right number is invalid!! \n ";
const char kPrintInvalid[] =
    "\n Error in function PrintLarge! The number is not initialized or "
    "without value!! \n";
const char kPrintFileInvalid[] =
    "\n Error in function PrintFileLarge! The number is not initialized or "
    "without value!! \n";
const char kDivideInvalid[] =
    "\n Error in function LargeDivide! Some of input parameter is not "
    "initialized!! \n";

std::uint8_t* NewDigits(std::int32_t count) {
  // Never called with count 0: a value always has at least one digit.
  auto* p = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(count)));
  if (p == nullptr) {
    std::fputs("\n Error: out of memory for a Large number \n", stdout);
    std::fflush(stdout);
    std::exit(1);
  }
  return p;
}

void ReleaseDigits(Large& a) {
  std::free(a.digits);
  a.digits = nullptr;
  a.capacity = 0;
}

// Arrays grow in steps of this many digits: a sum that gains a digit now
// and then reallocates once per step, not once per digit (the numbers of a
// run have at most some 70 digits; 42! has 52).
constexpr std::int32_t kGrowthStep = 32;

// Room for count digits in a's own array: the array is kept when it is long
// enough and replaced otherwise (its digits are then lost).
std::uint8_t* Room(Large& a, std::int32_t count) {
  if (a.digits == nullptr || a.capacity < count) {
    ReleaseDigits(a);
    const std::int32_t room = (count + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    a.digits = NewDigits(room);
    a.capacity = room;
  }
  return a.digits;
}

// The working digits of the arithmetic: one array per thread, grown to the
// longest need and then kept, so that the operations on the numbers of a
// run (the sums, the class sizes, the code number) allocate nothing once
// every number has held its longest value.  A result is built here and then
// copied into its number's array, which is why an operand may be the
// number that receives the result.  At exit the main thread's array is
// released before the static numbers; their destructors only release
// arrays and compute nothing, so no operation runs after it.
struct Scratch {
  std::uint8_t* digits = nullptr;
  std::int32_t capacity = 0;
  ~Scratch() { std::free(digits); }
};
thread_local Scratch t_scratch;

std::uint8_t* ScratchDigits(std::int32_t count) {
  Scratch& w = t_scratch;
  if (w.capacity < count) {
    std::free(w.digits);
    w.digits = NewDigits(count);
    w.capacity = count;
  }
  return w.digits;
}

// Installs a working buffer of `count` digits as a's value, dropping the one
// leading zero the buffer may carry.
void TakeBuffer(Large& a, const std::uint8_t* buffer, std::int32_t count) {
  if (count > 1 && buffer[0] == 0) {
    ++buffer;
    --count;
  }
  std::memcpy(Room(a, count), buffer, static_cast<std::size_t>(count));
  a.length = count;
  a.initialized = 1;
}

bool IsSingleDigit(const Large& a, std::uint8_t d) {
  return a.digits != nullptr && a.length == 1 && a.digits[0] == d;
}

bool HasDigits(const Large& a) { return a.digits != nullptr && a.length > 0; }

// Magnitude comparison of two digit runs without leading zeros:
// -1, 0 or 1 as a < b, a == b, a > b.
int CompareRuns(const std::uint8_t* a, std::int32_t la, const std::uint8_t* b,
                std::int32_t lb) {
  if (la != lb) return la < lb ? -1 : 1;
  for (std::int32_t i = 0; i < la; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

bool MagnitudeLess(const Large& a, const Large& b) {
  return CompareRuns(a.digits, a.length, b.digits, b.length) < 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives a a copy of the digit run d[0 .. count-1] (which must not lie in
// a's own array) as its value, the single digit 0 for an empty run; not
// negative, initialized.
void AssignRun(Large& a, const std::uint8_t* d, std::int32_t count) {
  if (count == 0) {
    Room(a, 1)[0] = 0;
    a.length = 1;
  } else {
    std::memcpy(Room(a, count), d, static_cast<std::size_t>(count));
    a.length = count;
  }
  a.negative = 0;
  a.initialized = 1;
}

// a = b exactly (digits and both flags), b untouched.  A number without
// digits makes a empty of digits too, so that no array is kept behind a
// length of 0.
void CopyValue(Large& a, const Large& b) {
  if (&a == &b) return;
  if (HasDigits(b)) {
    std::memcpy(Room(a, b.length), b.digits, static_cast<std::size_t>(b.length));
    a.length = b.length;
  } else {
    ReleaseDigits(a);
    a.length = 0;
  }
  a.negative = b.negative;
  a.initialized = b.initialized;
}

void MakeEmpty(Large& a) {
  a.digits = nullptr;
  a.length = 0;
  a.negative = 0;
  a.initialized = 0;
  a.capacity = 0;
}

}  // namespace

Large::Large(const Large& other) : Large() { CopyValue(*this, other); }

Large::Large(Large&& other) noexcept
    : digits(other.digits),
      length(other.length),
      negative(other.negative),
      initialized(other.initialized),
      capacity(other.capacity) {
  MakeEmpty(other);
}

Large& Large::operator=(const Large& other) {
  CopyValue(*this, other);
  return *this;
}

Large& Large::operator=(Large&& other) noexcept {
  if (this != &other) {
    std::free(digits);
    digits = other.digits;
    length = other.length;
    negative = other.negative;
    initialized = other.initialized;
    capacity = other.capacity;
    MakeEmpty(other);
  }
  return *this;
}

Large::~Large() { std::free(digits); }

void StrToNum(Large& a, const char* text) {
  const std::int32_t len = static_cast<std::int32_t>(std::strlen(text));
  if (len > 0 && text[0] == ' ') {
    std::fputs(kStrToNumEmpty, stdout);
    PauseConsole();
    return;
  }
  // A number given a new value drops what it held (callers normally pass an
  // empty or released number; this only prevents a leak).
  if (len == 1 && text[0] == '0') {
    AssignRun(a, nullptr, 0);
    return;
  }
  std::int32_t p = 0;
  if (len >= 2 && text[0] == '-' && IsDigit(text[1])) {
    a.negative = 1;
    p = 1;
  } else if (len >= 1 && IsDigit(text[0])) {
    a.negative = 0;
  } else {
    std::fputs(kStrToNumEmpty, stdout);
    PauseConsole();
    return;
  }
  // Skip leading zeros but never the last character: "000" is zero.
  while (p < len - 1 && text[p] == '0') ++p;
  a.length = len - p;
  Room(a, a.length);
  a.initialized = 1;
  for (std::int32_t i = 0; i < a.length; ++i) {
    const char c = text[p + i];
    if (!IsDigit(c)) {
      std::fputs(kStrToNumDigit, stdout);
      ReleaseDigits(a);
      a.length = 0;
      a.initialized = 0;
      PauseConsole();
      return;
    }
    a.digits[i] = static_cast<std::uint8_t>(c - '0');
  }
}

namespace {

void ConvertMagnitude(std::uint32_t magnitude, bool negative, Large& a) {
  a.negative = negative ? 1 : 0;
  std::uint8_t reversed[10];
  std::int32_t count = 0;
  while (magnitude != 0) {
    reversed[count++] = static_cast<std::uint8_t>(magnitude % 10);
    magnitude /= 10;
  }
  // Zero yields an initialized number without digits, which the print
  // operations refuse; callers never convert 0.
  if (count > 0) {
    Room(a, count);
    for (std::int32_t i = 0; i < count; ++i) a.digits[i] = reversed[count - 1 - i];
  } else {
    ReleaseDigits(a);
  }
  a.length = count;
  a.initialized = 1;
}

}  // namespace

void Convert_Int32_To_Large(std::uint32_t value, Large& a) {
  ConvertMagnitude(value, false, a);
}

void Convert_Int32_To_Large(std::int32_t value, Large& a) {
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  ConvertMagnitude(magnitude, value < 0, a);
}

void FreeLarge(Large& a) {
  if (a.digits != nullptr && a.length != 0) {
    ReleaseDigits(a);
    a.length = 0;
    a.negative = 0;
    a.initialized = 0;
  }
}

void SetLarge(Large& a, const Large& b) {
  if (!HasDigits(b)) {
    std::fputs(kSetLargeInvalid, stdout);
    return;
  }
  if (&a == &b) return;
  CopyValue(a, b);
  a.initialized = 1;
}

void SetLargeDigits(Large& a, const std::uint8_t* d, std::int32_t count) {
  std::memcpy(Room(a, count), d, static_cast<std::size_t>(count));
  a.length = count;
  a.negative = 0;
  a.initialized = 1;
}

namespace {

// The sign and every digit as "%d" writes it, through a buffer instead of a
// printf per digit (every code record writes two numbers).
void PrintTo(const Large& a, std::FILE* out) {
  char text[64];
  std::size_t used = 0;
  if (a.negative == 1) text[used++] = '-';
  for (std::int32_t i = 0; i < a.length; ++i) {
    if (used + 3 > sizeof text) {
      std::fwrite(text, 1, used, out);
      used = 0;
    }
    const unsigned d = a.digits[i];
    if (d <= 9) {
      text[used++] = static_cast<char>('0' + d);
    } else {  // not a digit: as many characters as printf gives it
      if (d >= 100) text[used++] = static_cast<char>('0' + d / 100);
      text[used++] = static_cast<char>('0' + d / 10 % 10);
      text[used++] = static_cast<char>('0' + d % 10);
    }
  }
  std::fwrite(text, 1, used, out);
}

}  // namespace

void PrintLarge(const Large& a) {
  if (a.initialized == 1 && HasDigits(a)) {
    PrintTo(a, stdout);
    return;
  }
  std::fputs(kPrintInvalid, stdout);
  PauseConsole();
}

void PrintFileLarge(const Large& a, std::FILE* stream) {
  if (a.initialized == 1 && HasDigits(a)) {
    if (stream != nullptr) PrintTo(a, stream);
    return;
  }
  std::fputs(kPrintFileInvalid, stdout);
  PauseConsole();
}

void AddLarge(Large& a, const Large& b) {
  if (IsSingleDigit(b, 0)) return;
  const std::int32_t la = HasDigits(a) ? a.length : 0;  // empty counts as 0
  const std::int32_t lb = HasDigits(b) ? b.length : 0;
  const std::int32_t len = (la > lb ? la : lb) + 1;
  std::uint8_t* buffer = ScratchDigits(len);
  int carry = 0;
  for (std::int32_t k = len - 1, off = 1; k >= 0; --k, ++off) {
    const int da = off <= la ? a.digits[la - off] : 0;
    const int db = off <= lb ? b.digits[lb - off] : 0;
    const int sum = da + db + carry;
    buffer[k] = static_cast<std::uint8_t>(sum % 10);
    carry = sum / 10;
  }
  a.negative = 0;
  TakeBuffer(a, buffer, len);
}

void IncrementLarge(Large& a) {
  if (!HasDigits(a)) {
    // An empty number counts as zero (added check: the operation expects a
    // value).
    StrToNum(a, "1");
    return;
  }
  const std::int32_t len = a.length;
  std::uint8_t* buffer = ScratchDigits(len + 1);
  buffer[0] = 0;
  std::memcpy(buffer + 1, a.digits, static_cast<std::size_t>(len));
  std::int32_t k = len;
  int carry = 1;
  while (carry != 0 && k >= 0) {
    const int d = buffer[k] + carry;
    buffer[k] = static_cast<std::uint8_t>(d % 10);
    carry = d / 10;
    --k;
  }
  if (buffer[0] != 0) {
    std::memcpy(Room(a, len + 1), buffer, static_cast<std::size_t>(len + 1));
    a.length = len + 1;
  } else {
    std::memcpy(a.digits, buffer + 1, static_cast<std::size_t>(len));
  }
}

void DoubleLarge(Large& a) {
  if (!HasDigits(a) || a.digits[0] == 0) return;
  const std::int32_t len = a.length;
  const std::int32_t out_len = a.digits[0] >= 5 ? len + 1 : len;
  std::uint8_t* buffer = ScratchDigits(out_len);
  int carry = 0;
  std::int32_t k = out_len - 1;
  for (std::int32_t i = len - 1; i >= 0; --i, --k) {
    const int d = a.digits[i];
    buffer[k] = static_cast<std::uint8_t>((2 * d) % 10 + carry);
    carry = d >= 5 ? 1 : 0;
  }
  if (carry != 0) buffer[0] = 1;
  std::memcpy(Room(a, out_len), buffer, static_cast<std::size_t>(out_len));
  a.length = out_len;
}

namespace {

// The schoolbook product of the digit runs x (the multiplicand) and y (one
// row per digit), lx + ly digits with possibly one leading zero, in the
// working array.
const std::uint8_t* ProductOfRuns(const std::uint8_t* x, std::int32_t lx,
                                  const std::uint8_t* y, std::int32_t ly) {
  const std::int32_t len = lx + ly;
  std::uint8_t* buffer = ScratchDigits(len);
  std::memset(buffer, 0, static_cast<std::size_t>(len));
  for (std::int32_t r = 0; r < ly; ++r) {
    const int bd = y[ly - 1 - r];
    int mc = 0;  // carry of the digit product
    int ac = 0;  // carry of the addition into the buffer
    std::int32_t pos = len - 1 - r;
    for (std::int32_t i = lx - 1; i >= 0; --i, --pos) {
      const int t = x[i] * bd + mc;
      mc = t / 10;
      const int s = t % 10 + ac + buffer[pos];
      buffer[pos] = static_cast<std::uint8_t>(s % 10);
      ac = s / 10;
    }
    // The position left of this row is still untouched, and the partial
    // product fits, so mc + ac is a single digit.
    buffer[pos] = static_cast<std::uint8_t>(mc + ac);
  }
  return buffer;
}

}  // namespace

void MultiplyLargeDigits(Large& a, const Large& b) {
  if (!HasDigits(a) || !HasDigits(b)) return;  // added check: no value
  if (IsSingleDigit(b, 1)) return;
  if (IsSingleDigit(b, 0)) {
    AssignRun(a, nullptr, 0);
    return;
  }
  if (IsSingleDigit(a, 0)) return;
  const std::uint8_t* product = ProductOfRuns(a.digits, a.length, b.digits, b.length);
  a.negative = 0;
  TakeBuffer(a, product, a.length + b.length);
}

void MultiplyLarge(Large& a, const Large& b) {
  if (!HasDigits(a) || !HasDigits(b)) return;  // added check: no value
  if (!MagnitudeLess(a, b)) MultiplyLargeDigits(a, b);
  if (MagnitudeLess(a, b)) {
    // The longer operand is the multiplicand, the shorter supplies the rows:
    // the result is that of MultiplyLargeDigits on a copy of b with a as
    // its right operand, moved to a.  (b > a >= 0, so b is not 0.)
    if (IsSingleDigit(a, 1)) {
      CopyValue(a, b);  // b times 1 is b, its sign flag and all
      a.initialized = 1;
    } else if (IsSingleDigit(a, 0)) {
      AssignRun(a, nullptr, 0);
    } else {
      const std::uint8_t* product = ProductOfRuns(b.digits, b.length, a.digits, a.length);
      a.negative = 0;
      TakeBuffer(a, product, a.length + b.length);
    }
  }
}

void LargeDivide(const Large& dividend, const Large& divisor, Large& quotient,
                 Large& remainder) {
  if (dividend.initialized == 0 || divisor.initialized == 0) {
    std::fputs(kDivideInvalid, stdout);
    std::fflush(stdout);
    // Hold the program until the user enters a number (the value is unused).
    int ignored = 0;
    if (std::scanf("%d", &ignored) != 1) {
      // Nothing to read (end of input or not a number): go on.
    }
    return;
  }
  if (!HasDigits(dividend) || !HasDigits(divisor)) {
    // Initialized but without digits (a converted 0): nothing sensible to
    // divide; report it like an uninitialised operand, without waiting.
    std::fputs(kDivideInvalid, stdout);
    return;
  }
  if (divisor.length == 1 && divisor.digits[0] <= 1) {
    // Division by 1 (and, by convention, by 0): the quotient is the dividend.
    // (The arrays of quotient and remainder are reused; only a result that
    // is the dividend itself has to be emptied first, as it always was.)
    if (&quotient == &dividend || &remainder == &dividend) {
      FreeLarge(quotient);
      FreeLarge(remainder);
    }
    SetLarge(quotient, dividend);
    StrToNum(remainder, "0");
    return;
  }

  const std::int32_t ld = dividend.length;
  const std::int32_t lv = divisor.length;
  const std::uint8_t* v = divisor.digits;
  std::uint8_t* w = ScratchDigits(2 * (ld + 1));  // working remainder, no leading zeros
  std::uint8_t* q = w + ld + 1;                   // produced quotient digits
  std::int32_t wl = 0;
  std::int32_t ql = 0;
  std::int32_t next = 0;  // next dividend digit to bring down

  if (ld < lv) {
    // Dividend shorter than the divisor: quotient 0, remainder the dividend.
    std::memcpy(w, dividend.digits, static_cast<std::size_t>(ld));
    wl = ld;
  } else {
    std::memcpy(w, dividend.digits, static_cast<std::size_t>(lv));
    wl = lv;
    next = lv;
    for (;;) {
      const int c = CompareRuns(w, wl, v, lv);
      if (c == 0) {
        q[ql++] = 1;
        wl = 0;
      } else if (c > 0) {
        int count = 0;
        int now = c;
        while (now > 0) {
          // w -= v, right-aligned with borrow.
          int borrow = 0;
          for (std::int32_t i = 1; i <= wl; ++i) {
            int d = w[wl - i] - borrow - (i <= lv ? v[lv - i] : 0);
            borrow = d < 0 ? 1 : 0;
            if (d < 0) d += 10;
            w[wl - i] = static_cast<std::uint8_t>(d);
          }
          std::int32_t lead = 0;
          while (lead < wl && w[lead] == 0) ++lead;
          if (lead > 0) {
            std::memmove(w, w + lead, static_cast<std::size_t>(wl - lead));
            wl -= lead;
          }
          ++count;
          now = CompareRuns(w, wl, v, lv);
        }
        if (now == 0) {
          ++count;
          wl = 0;
        }
        q[ql++] = static_cast<std::uint8_t>(count);
      } else {
        if (next >= ld) break;
        const std::uint8_t d = dividend.digits[next++];
        if (!(wl == 0 && d == 0)) w[wl++] = d;
        if (CompareRuns(w, wl, v, lv) < 0) q[ql++] = 0;
      }
    }
  }

  // Quotient and remainder get their new values.  (No quotient digit at
  // all means the quotient 0, an empty W the remainder 0.)
  AssignRun(quotient, q, ql);
  AssignRun(remainder, w, wl);
}

bool LargeEqual(const Large& a, const Large& b) {
  if (a.length != b.length) return false;
  for (std::int32_t i = 0; i < a.length; ++i) {
    if (a.digits[i] != b.digits[i]) return false;
  }
  return true;
}

int CompareLarge(const Large& a, const Large& b) {
  return CompareRuns(a.digits, a.length, b.digits, b.length);
}

bool SubtractLarge(Large& a, const Large& b) {
  if (!HasDigits(a) || !HasDigits(b) || CompareLarge(a, b) < 0) return false;
  const std::int32_t la = a.length;
  const std::int32_t lb = b.length;
  std::uint8_t* buffer = ScratchDigits(la);
  int borrow = 0;
  for (std::int32_t off = 1; off <= la; ++off) {
    int d = a.digits[la - off] - borrow - (off <= lb ? b.digits[lb - off] : 0);
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    buffer[la - off] = static_cast<std::uint8_t>(d);
  }
  // The difference may have lost any number of leading digits.
  std::int32_t lead = 0;
  while (lead < la - 1 && buffer[lead] == 0) ++lead;
  AssignRun(a, buffer + lead, la - lead);
  return true;
}

}  // namespace sdcodes
