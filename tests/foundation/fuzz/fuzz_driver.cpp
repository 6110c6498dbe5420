// A deterministic mutation driver for the fuzz targets, so that they run
// with g++ and in the test suite: the seed inputs (built-in small files and
// any files named on the command line) are mutated with a fixed random
// sequence and handed to LLVMFuzzerTestOneInput.
//
//   fuzz-target [--runs N] [--seed S] [file ...]
//
// With clang the same targets link against libFuzzer instead of this
// driver, for coverage-guided runs of any length (see the README).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/bad_inputs.h"

using namespace sdcodes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::string> BuiltInSeeds() {
  std::vector<std::string> seeds;
  std::mt19937_64 rng(12);
  for (int k = 2; k <= 5; ++k) {
    seeds.push_back(testsupport::MatrixRecord(testsupport::RandomSelfDual(k, rng)) +
                    testsupport::MatrixRecord(testsupport::RandomSelfDual(k, rng)));
  }
  seeds.push_back(testsupport::MatrixRecord(testsupport::ExtendedHamming8()));
  seeds.push_back("? 2 4 2 1 8\n1010\n0101\n0 1 0 0 \n? 2 4\r\n1001\r\n0110\r\n");
  for (const testsupport::BadInputCase& c : testsupport::BadInputCases()) {
    if (c.file.size() < 2000) seeds.push_back(c.file);
  }
  return seeds;
}

std::string Mutate(std::string text, std::mt19937_64& rng) {
  static const char kAlphabet[] = "01?\n\r -+x9 \t";
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    const std::size_t at = text.empty() ? 0 : rng() % text.size();
    switch (rng() % 7) {
      case 0:  // flip a 0 and a 1, or any byte
        if (!text.empty()) text[at] = text[at] == '0' ? '1' : text[at] == '1' ? '0' : text[at] ^ 1;
        break;
      case 1:
        text.insert(at, 1, kAlphabet[rng() % (sizeof kAlphabet - 1)]);
        break;
      case 2:
        if (!text.empty()) text.erase(at, 1);
        break;
      case 3: {  // repeat a line
        const std::size_t start = text.rfind('\n', at);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        const std::size_t end = text.find('\n', at);
        if (end != std::string::npos) text.insert(from, text.substr(from, end + 1 - from));
        break;
      }
      case 4:
        text.resize(at);
        break;
      case 5:  // a random byte
        if (!text.empty()) text[at] = static_cast<char>(rng());
        break;
      default: {  // a number, now and then one of any length
        const std::string number =
            rng() % 4 == 0 ? std::string(1 + rng() % 40, static_cast<char>('0' + rng() % 10))
                           : std::to_string(static_cast<long long>(rng() % 5000000000ULL));
        text.insert(at, number);
        break;
      }
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 1000;
  std::uint64_t seed = 1;
  std::vector<std::string> seeds = BuiltInSeeds();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atol(argv[++i]);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::ifstream f(argv[i], std::ios::binary);
      std::stringstream text;
      text << f.rdbuf();
      seeds.push_back(text.str());
    }
  }
  std::mt19937_64 rng(seed);
  for (const std::string& s : seeds) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  }
  for (long r = 0; r < runs; ++r) {
    const std::string input = Mutate(seeds[rng() % seeds.size()], rng);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  std::fprintf(stderr, "%zu seeds and %ld mutated inputs, no fault\n", seeds.size(), runs);
  return 0;
}
