// Exact decimal integers: every operation on the boundary cases of its digit
// handling (carries into a new digit, leading zeros, zero operands), and the
// exact diagnostic texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "large/large.h"
#include "run/interrupt.h"
#include "tests/foundation/util.h"

using namespace sdcodes;

using foundation::Digits;

namespace {

Large Num(const char* text) {
  Large a{};
  StrToNum(a, text);
  return a;
}

std::string Text(const Large& a) {
  testing::internal::CaptureStdout();
  PrintLarge(a);
  return testing::internal::GetCapturedStdout();
}

const std::string kEmptyMsg = "\n Error in function StrToNum:  Incorrect or empty string! \n";
const std::string kDigitMsg =
    "\n Error in function StrToNum: Incorrect string! Some of character is not a number value!\n";
const std::string kPause = "Press any key to continue . . . \n";

TEST(LargeParse, TextsAndTheirMessages) {
  struct Case {
    const char* text;
    const char* digits;
    int negative;
    int initialized;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"0", "0", 0, 1, ""},          {"00", "0", 0, 1, ""},
      {"000", "0", 0, 1, ""},        {"-5", "5", 1, 1, ""},
      {"-0", "0", 1, 1, ""},         {"-000", "0", 1, 1, ""},
      {"0012", "12", 0, 1, ""},      {"42", "42", 0, 1, ""},
      {"", "", 0, 0, kEmptyMsg},     {" 1", "", 0, 0, kEmptyMsg},
      {"+1", "", 0, 0, kEmptyMsg},   {"-", "", 0, 0, kEmptyMsg},
      {"x", "", 0, 0, kEmptyMsg},    {"12a", "", 0, 0, kDigitMsg},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    Large a = Num(c.text);
    const std::string out = testing::internal::GetCapturedStdout();
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Digits(a), c.digits);
    EXPECT_EQ(a.length, static_cast<int>(std::string(c.digits).size()));
    EXPECT_EQ(a.initialized, c.initialized);
    if (c.initialized) {
      EXPECT_EQ(a.negative, c.negative);
    }
    EXPECT_EQ(out, c.message.empty() ? "" : c.message + kPause);
  }
  for (const char* text : {"-5", "-0", "120"}) {
    Large a = Num(text);
    EXPECT_EQ(Text(a), text);
  }
}

TEST(LargeParse, NotInitializedNumbersPrintTheirError) {
  testing::internal::CaptureStdout();
  Large bad = Num("12a");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Text(bad),
            "\n Error in function PrintLarge! The number is not initialized or without value!! \n" +
                kPause);
  std::FILE* f = std::tmpfile();
  testing::internal::CaptureStdout();
  PrintFileLarge(bad, f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Error in function PrintFileLarge! The number is not initialized or without "
            "value!! \n" +
                kPause);
  EXPECT_EQ(std::ftell(f), 0);  // the file receives nothing
  Large v = Num("120");
  PrintFileLarge(v, f);
  std::rewind(f);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 3u);
  EXPECT_STREQ(buf, "120");
  std::fclose(f);
}

// SetLargeDigits keeps the digit array while the value fits and grows it
// only for a longer value; every other operation still works on the result.
TEST(LargeCopy, SetLargeDigitsReusesItsArray) {
  Large a{};
  const std::uint8_t d123[] = {1, 2, 3}, d45[] = {4, 5}, d98765[] = {9, 8, 7, 6, 5};
  SetLargeDigits(a, d123, 3);
  EXPECT_EQ(Text(a), "123");
  const std::uint8_t* first = a.digits;
  SetLargeDigits(a, d45, 2);
  EXPECT_EQ(a.digits, first);
  EXPECT_EQ(Text(a), "45");
  SetLargeDigits(a, d98765, 5);
  EXPECT_EQ(Text(a), "98765");
  EXPECT_GE(a.capacity, 5);
  const std::uint8_t* grown = a.digits;
  SetLargeDigits(a, d123, 3);
  EXPECT_EQ(a.digits, grown);
  IncrementLarge(a);
  Large thousand = Num("1000");
  MultiplyLarge(a, thousand);
  EXPECT_EQ(Text(a), "124000");
  SetLargeDigits(a, d98765, 5);
  EXPECT_EQ(Text(a), "98765");
  FreeLarge(a);
  EXPECT_EQ(a.digits, nullptr);
  EXPECT_EQ(a.capacity, 0);
}

TEST(LargeConvert, BothOverloads) {
  Large a{};
  Convert_Int32_To_Large(std::uint32_t{4294967295u}, a);
  EXPECT_EQ(Digits(a), "4294967295");
  EXPECT_EQ(a.negative, 0);
  Convert_Int32_To_Large(std::int32_t{-2147483647 - 1}, a);
  EXPECT_EQ(Digits(a), "2147483648");
  EXPECT_EQ(a.negative, 1);
  Convert_Int32_To_Large(std::int32_t{7}, a);
  EXPECT_EQ(Digits(a), "7");
  EXPECT_EQ(a.negative, 0);
  Convert_Int32_To_Large(std::uint32_t{0}, a);  // initialized, no digits
  EXPECT_EQ(a.initialized, 1);
  EXPECT_EQ(a.length, 0);
  EXPECT_EQ(Text(a),
            "\n Error in function PrintLarge! The number is not initialized or without value!! \n" +
                kPause);
}

TEST(LargeCopy, SetLargeRefusesAnEmptySource) {
  Large a = Num("77");
  Large empty{};
  testing::internal::CaptureStdout();
  SetLarge(a, empty);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " \n Error in function SetLarge! The right number is invalid!! \n ");
  EXPECT_EQ(Digits(a), "77");
  Large b = Num("-123");
  SetLarge(a, b);
  EXPECT_EQ(Digits(a), "123");
  EXPECT_EQ(a.negative, 1);
  FreeLarge(a);
  EXPECT_EQ(a.digits, nullptr);
  EXPECT_EQ(a.length, 0);
  EXPECT_EQ(a.initialized, 0);
}

// A = A op B for a table of (A, B, result, negative flag of the result).
struct BinaryCase {
  const char* a;
  const char* b;
  const char* result;
  int negative;
};

TEST(LargeArithmetic, AddIncrementDouble) {
  const std::vector<BinaryCase> adds = {
      {"999", "1", "1000", 0}, {"5", "0", "5", 0},   {"-5", "0", "5", 1},
      {"-5", "3", "8", 0},     {"0", "7", "7", 0},   {"1", "99999", "100000", 0},
      {"123456789012345678901234567890", "987654321098765432109876543210",
       "1111111110111111111011111111100", 0},
  };
  for (const auto& c : adds) {
    Large a = Num(c.a), b = Num(c.b);
    AddLarge(a, b);
    EXPECT_EQ(Digits(a), c.result) << c.a << " + " << c.b;
    EXPECT_EQ(a.negative, c.negative) << c.a << " + " << c.b;
  }
  Large self = Num("555");
  AddLarge(self, self);
  EXPECT_EQ(Digits(self), "1110");

  const std::vector<std::pair<const char*, const char*>> increments = {
      {"9", "10"}, {"99", "100"}, {"129", "130"}, {"0", "1"}, {"1999", "2000"}};
  for (const auto& [in, out] : increments) {
    Large a = Num(in);
    IncrementLarge(a);
    EXPECT_EQ(Digits(a), out) << in;
  }
  const std::vector<std::pair<const char*, const char*>> doubles = {
      {"0", "0"}, {"4", "8"}, {"5", "10"}, {"499", "998"}, {"500", "1000"}, {"4999", "9998"}};
  for (const auto& [in, out] : doubles) {
    Large a = Num(in);
    DoubleLarge(a);
    EXPECT_EQ(Digits(a), out) << in;
  }
  Large neg = Num("-9");
  IncrementLarge(neg);
  EXPECT_EQ(neg.negative, 1);  // the sign flag is kept
}

TEST(LargeArithmetic, Multiply) {
  const std::vector<BinaryCase> products = {
      {"12", "345", "4140", 0},
      {"345", "12", "4140", 0},
      {"7", "0", "0", 0},
      {"0", "7", "0", 0},
      {"98765", "1", "98765", 0},
      {"1", "98765", "98765", 0},
      {"-3", "4", "12", 0},
      {"99", "99", "9801", 0},
      {"999999999999", "999999999999", "999999999998000000000001", 0},
  };
  for (const auto& c : products) {
    Large a = Num(c.a), b = Num(c.b);
    MultiplyLarge(a, b);
    EXPECT_EQ(Digits(a), c.result) << c.a << " * " << c.b;
    EXPECT_EQ(a.negative, c.negative) << c.a << " * " << c.b;
    EXPECT_EQ(Digits(b), std::string(c.b[0] == '-' ? c.b + 1 : c.b));  // B is unchanged
  }
  Large x = Num("-98765");
  Large one = Num("1");
  MultiplyLarge(x, one);  // x by 1 is x, flag and all
  EXPECT_EQ(Digits(x), "98765");
  EXPECT_EQ(x.negative, 1);
}

TEST(LargeArithmetic, DivideWithRemainder) {
  struct Case {
    const char* dividend;
    const char* divisor;
    const char* quotient;
    const char* remainder;
  };
  const std::vector<Case> cases = {
      {"40320", "48", "840", "0"},
      {"1000", "7", "142", "6"},
      {"100", "100", "1", "0"},
      {"1005", "5", "201", "0"},
      {"1234", "1", "1234", "0"},
      {"1234", "0", "1234", "0"},
      {"99", "100", "0", "99"},   // shorter leading digits, same length
      {"7", "100", "0", "7"},     // dividend shorter than the divisor
      {"1000000", "1000", "1000", "0"},
      {"40320", "1344", "30", "0"},
      {"1405006117752879898543142606244511569936384000000000", "1344",
       "1045391456661368972130314439170023489536000000000", "0"},
      {"1405006117752879898543142606244511569936384000000000", "1343",
       "1046169856852479447910009386630313901665215189873", "561"},
  };
  for (const Case& c : cases) {
    Large a = Num(c.dividend), b = Num(c.divisor), q{}, r{};
    LargeDivide(a, b, q, r);
    EXPECT_EQ(Digits(q), c.quotient) << c.dividend << " / " << c.divisor;
    EXPECT_EQ(Digits(r), c.remainder) << c.dividend << " / " << c.divisor;
    EXPECT_EQ(q.initialized, 1);
    EXPECT_EQ(r.initialized, 1);
  }
}

TEST(LargeArithmetic, DivideRefusesUninitializedOperands) {
  Large empty{}, b = Num("5"), q = Num("9"), r = Num("8");
  testing::internal::CaptureStdout();
  LargeDivide(empty, b, q, r);  // reads one integer: stdin is /dev/null
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n Error in function LargeDivide! Some of input parameter is not initialized!! \n");
  EXPECT_EQ(Digits(q), "9");
  EXPECT_EQ(Digits(r), "8");
}

// Subtraction of magnitudes: borrows through runs of zeros, results that
// lose many leading digits, and the refusal when the subtrahend is larger.
TEST(LargeArithmetic, SubtractAndCompare) {
  const std::vector<BinaryCase> differences = {
      {"1000", "1", "999", 0},       {"5", "5", "0", 0},
      {"123", "0", "123", 0},        {"100000", "99999", "1", 0},
      {"-9", "4", "5", 0},           {"1111111110111111111011111111100",
                                      "987654321098765432109876543210",
                                      "123456789012345678901234567890", 0},
      {"4000000000000000000000", "1", "3999999999999999999999", 0},
  };
  for (const auto& c : differences) {
    Large a = Num(c.a), b = Num(c.b);
    EXPECT_TRUE(SubtractLarge(a, b)) << c.a << " - " << c.b;
    EXPECT_EQ(Digits(a), c.result) << c.a << " - " << c.b;
    EXPECT_EQ(a.negative, c.negative);
  }
  Large small = Num("99"), big = Num("100");
  EXPECT_FALSE(SubtractLarge(small, big));
  EXPECT_EQ(Digits(small), "99");
  EXPECT_EQ(CompareLarge(small, big), -1);
  EXPECT_EQ(CompareLarge(big, small), 1);
  EXPECT_EQ(CompareLarge(big, big), 0);
  Large same = Num("100"), other = Num("101");
  EXPECT_EQ(CompareLarge(big, same), 0);
  EXPECT_EQ(CompareLarge(other, big), 1);
  SubtractLarge(big, big);  // a number minus itself
  EXPECT_EQ(Digits(big), "0");
}

// Products and quotients against 128-bit arithmetic over a spread of
// operand lengths (the carries of every digit position get exercised).
TEST(LargeArithmetic, AgreesWithMachineIntegers) {
  unsigned __int128 x = 1;
  std::vector<unsigned long long> values;
  for (int i = 0; i < 60; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    values.push_back(static_cast<unsigned long long>(x >> (64 + (i % 60))) + (i % 7));
  }
  auto str = [](unsigned __int128 v) {
    std::string s;
    do {
      s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
      v /= 10;
    } while (v != 0);
    return s;
  };
  for (unsigned long long a : values) {
    for (unsigned long long b : {1ULL, 2ULL, 9ULL, 10ULL, 997ULL, 65536ULL, 4294967311ULL}) {
      Large la = Num(str(a).c_str()), lb = Num(str(b).c_str());
      Large q{}, r{};
      LargeDivide(la, lb, q, r);
      EXPECT_EQ(Digits(q), str(a / b));
      EXPECT_EQ(Digits(r), str(a % b));
      MultiplyLarge(la, lb);
      EXPECT_EQ(Digits(la), str(static_cast<unsigned __int128>(a) * b));
      AddLarge(la, lb);
      EXPECT_EQ(Digits(la), str(static_cast<unsigned __int128>(a) * b + b));
      Large product = Num(str(static_cast<unsigned __int128>(a) * b).c_str());
      EXPECT_TRUE(SubtractLarge(la, product));
      EXPECT_EQ(Digits(la), str(b));
    }
  }
}

// A number owns its digits: a copy is a value of its own, a move hands the
// array over and leaves the source empty (otherwise both would release the
// array: a double free under the sanitizer build), and an assignment
// releases or reuses what the target held (otherwise a leak).  Sources: a
// negative value, zero, the empty number and a converted 0 (initialized,
// without digits).
TEST(LargeOwnership, CopiesAreIndependentAndMovesEmptyTheSource) {
  struct Case {
    const char* name;
    Large value;
  };
  Large converted_zero{};
  Convert_Int32_To_Large(std::uint32_t{0}, converted_zero);
  std::vector<Case> cases;
  cases.push_back({"-1234", Num("-1234")});
  cases.push_back({"0", Num("0")});
  cases.push_back({"empty", Large{}});
  cases.push_back({"converted 0", converted_zero});
  auto expect_same = [](const Large& a, const Large& b) {
    EXPECT_EQ(Digits(a), Digits(b));
    EXPECT_EQ(a.length, b.length);
    EXPECT_EQ(a.negative, b.negative);
    EXPECT_EQ(a.initialized, b.initialized);
  };
  auto expect_empty = [](const Large& a) {
    EXPECT_EQ(a.digits, nullptr);
    EXPECT_EQ(a.length, 0);
    EXPECT_EQ(a.negative, 0);
    EXPECT_EQ(a.initialized, 0);
    EXPECT_EQ(a.capacity, 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Large& source = c.value;
    const std::string digits = Digits(source);
    const bool has_digits = source.length > 0;

    Large copy(source);
    expect_same(copy, source);
    if (has_digits) {
      EXPECT_NE(copy.digits, source.digits);
      IncrementLarge(copy);  // changes the copy only
      EXPECT_EQ(Digits(source), digits);
      EXPECT_NE(Digits(copy), digits);
    } else {
      EXPECT_EQ(copy.digits, nullptr);
    }

    // Assigned over a longer value: the target's array takes the digits (no
    // new array), or is released when the source has none.
    Large assigned = Num("987654321");
    const std::uint8_t* old_array = assigned.digits;
    assigned = source;
    expect_same(assigned, source);
    EXPECT_EQ(assigned.digits, has_digits ? old_array : nullptr);

    Large moved(std::move(assigned));
    expect_same(moved, source);
    EXPECT_EQ(moved.digits, has_digits ? old_array : nullptr);
    expect_empty(assigned);

    Large target = Num("55");
    target = std::move(moved);  // the 55 is released
    expect_same(target, source);
    EXPECT_EQ(target.digits, has_digits ? old_array : nullptr);
    expect_empty(moved);
    moved = Num("8");  // a moved-from number is an ordinary empty one
    EXPECT_EQ(Digits(moved), "8");
  }
}

TEST(LargeOwnership, SelfAssignmentKeepsTheValue) {
  Large a = Num("-4096");
  const std::uint8_t* array = a.digits;
  Large& same = a;
  a = same;
  EXPECT_EQ(Digits(a), "4096");
  EXPECT_EQ(a.negative, 1);
  a = std::move(same);
  EXPECT_EQ(Digits(a), "4096");
  EXPECT_EQ(a.negative, 1);
  SetLarge(a, a);
  EXPECT_EQ(Digits(a), "4096");
  EXPECT_EQ(a.digits, array);
}

// A number set again to a value that fits keeps its array (the sums of a
// run and their checkpoint copies are set once per input code).
TEST(LargeOwnership, SetLargeReusesTheArrayForAShorterValue) {
  Large a = Num("123456789");
  const std::uint8_t* array = a.digits;
  for (const char* text : {"42", "-7", "987654321"}) {
    const Large b = Num(text);
    SetLarge(a, b);
    EXPECT_EQ(Digits(a), Digits(b));
    EXPECT_EQ(a.negative, b.negative);
    EXPECT_EQ(a.digits, array) << text;
  }
  const Large longer = Num("12345678901");
  SetLarge(a, longer);
  EXPECT_EQ(Digits(a), "12345678901");
  EXPECT_GE(a.capacity, 11);
}

// Every operation that gives a number a value keeps the number's array when
// the value fits: the numbers of the search (sums, class sizes, the code
// number) are set once per code and must not allocate each time.  Every
// target first holds a 40-digit value, then a short operand.
TEST(LargeOwnership, OperationsKeepAnArrayThatFits) {
  struct Case {
    const char* start;
    void (*operation)(Large&);
    const char* result;
  };
  const std::vector<Case> cases = {
      {"123", [](Large& a) { AddLarge(a, Num("999")); }, "1122"},
      {"555", [](Large& a) { AddLarge(a, a); }, "1110"},
      {"999", [](Large& a) { IncrementLarge(a); }, "1000"},
      {"500", [](Large& a) { DoubleLarge(a); }, "1000"},
      {"345", [](Large& a) { MultiplyLarge(a, Num("12")); }, "4140"},
      {"12", [](Large& a) { MultiplyLarge(a, Num("345")); }, "4140"},  // rows from a
      {"1", [](Large& a) { MultiplyLarge(a, Num("-98765")); }, "98765"},
      {"7", [](Large& a) { MultiplyLarge(a, Num("0")); }, "0"},
      {"1000", [](Large& a) { SubtractLarge(a, Num("1")); }, "999"},
      {"1", [](Large& a) { Convert_Int32_To_Large(std::uint32_t{4294967295u}, a); }, "4294967295"},
      {"1", [](Large& a) { StrToNum(a, "-0042"); }, "42"},
      {"1", [](Large& a) {
         Large r = Num("1234567890123456789012345678901234567890");
         LargeDivide(Num("40320"), Num("48"), a, r);
         EXPECT_EQ(Digits(r), "0");
       }, "840"},
      {"1", [](Large& a) {
         Large r = Num("1234567890123456789012345678901234567890");
         LargeDivide(Num("40320"), Num("1"), a, r);
         EXPECT_EQ(Digits(r), "0");
       }, "40320"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Large a = Num("1234567890123456789012345678901234567890");
    const std::uint8_t* array = a.digits;
    SetLarge(a, Num(c.start));
    c.operation(a);
    EXPECT_EQ(Digits(a), c.result);
    EXPECT_EQ(a.digits, array);
  }
}

// The programs end with std::exit while the numbers of the one static state
// and the copies in static records still hold digits; the static
// destructors release each array once (the sanitizer build reports a
// double free or a use after free on standard error and fails the exit).
TEST(LargeOwnership, ExitReleasesTheStaticNumbersOnce) {
  EXPECT_EXIT(
      {
        GeneratorState& s = GlobalState();
        for (Large* a : {&s.mass.lnum2, &s.mass.lnum4, &s.mass.lnum6, &s.mass.lnum8,
                         &s.mass.lnumall, &s.run.code_number})
          StrToNum(*a, "123456789012345678901234567890");
        static InputCheckpoint checkpoint;
        SaveCheckpoint(s, checkpoint);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^$");
}

}  // namespace
