// Fuzz target: the input reader.  Any bytes as an input file: the scanner
// must never fail, every record it passes on must be a self-dual code in the
// form [I | B] (checked independently of the product), the counting pass of
// the menu must see the same records as the run, and the number reader must
// keep its rule.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "run/input_file.h"
#include "run/numbers.h"
#include "tests/support/codes.h"

using namespace sdcodes;

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "fuzz_reader: %s\n", what);
  std::abort();
}

testsupport::Code CodeOf(const GeneratorMatrix& m) {
  testsupport::Code c{m.n, m.k, {}};
  for (int i = 0; i < m.k; ++i) {
    testsupport::Row r(static_cast<std::size_t>(m.n));
    for (int j = 0; j < m.n; ++j) r[static_cast<std::size_t>(j)] = m.entries[i][j];
    c.rows.push_back(r);
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  long questions = 0;
  for (char c : text) questions += c == '?';

  std::FILE* in = fmemopen(text.data(), text.size(), "r");
  if (in == nullptr) return 0;
  RecordScan scan = StartScan(in, kProgramRecordRules);
  GeneratorMatrix m{};
  RecordStatus status;
  int usable = 0;
  int first_k = 0;
  while (NextRecord(scan, m, status)) {
    if (!RecordUsable(status)) continue;
    ++usable;
    if (first_k == 0) first_k = m.k;
    if (m.k != first_k) Fault("a usable record of another dimension");
    if (!testsupport::IsSelfDualStandardForm(CodeOf(m))) Fault("a record that is not self-dual [I | B]");
  }
  std::fclose(in);
  if (scan.records > questions) Fault("more records than '?' characters");
  if (scan.refused + usable != scan.records) Fault("records neither used nor refused");

  in = fmemopen(text.data(), text.size(), "r");
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  const InputSurvey survey = CountMatrices(in, kProgramRecordRules);
  std::fclose(in);
  if (survey.accepted && (survey.records != scan.records || survey.first_dimension != first_k)) {
    Fault("the counting pass and the run disagree");
  }

  // The number rule on the same bytes: a number read lies in its range.
  in = fmemopen(text.data(), text.size(), "r");
  for (int i = 0; i < 64; ++i) {
    int value = -12345;
    const NumberStatus got = ReadNumber(in, 2, 20, value);
    if (got == NumberStatus::kRead && (value < 2 || value > 20)) Fault("a number out of range");
    if (got != NumberStatus::kRead && value != -12345) Fault("a value set without a number");
    if (got == NumberStatus::kEnd) break;
    if (got == NumberStatus::kNotANumber && std::getc(in) == EOF) break;
  }
  std::fclose(in);
  return 0;
}
