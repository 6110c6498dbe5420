// Output files of a run and the end-of-run report.
//
// M: generator matrices of the codes found (valid input for a later run),
// S: one summary line per code, R: the counters, Mas: the mass-formula sums
// next to their closed-form right-hand sides, "rr.2" (console programs): a
// single line feed.
#include "run/output_files.h"

#include <cstdio>

#include "large/large.h"
#include "large/mass.h"
#include "run/console.h"

namespace {

const char* FileSuffix() { return kDistance4 ? "_d4.txt" : ".txt"; }

// Closes a file of the run; a write that failed on the way (a full disk)
// is reported once the file is closed.
void CloseFile(std::FILE*& f) {
  if (f == nullptr) return;
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) {
    std::fputs("\nERROR: an output file of the run could not be written completely.\n",
               stdout);
  }
  f = nullptr;
}

void Put(std::FILE* f, const char* text) {
  if (f != nullptr) std::fputs(text, f);
}

void PutLarge(std::FILE* f, const Large& a) {
  if (f != nullptr) PrintFileLarge(a, f);
}

// Labels of the right-hand sides M(n, w), w = 2, 4, 6, 8, in the Mas file.
const char* const kMasRightLabels[4] = {
    "\n mass product right 2 = ", "\n mass product right 4 = ",
    "\n mass product right 6 = ", "\n mass product right 8 = "};

}  // namespace

bool OpenRunFiles(GeneratorState& s, const char* prefix, int rank) {
  const char* const kinds[4] = {"M", "S", "R", "Mas"};
  std::FILE** const files[4] = {&s.m_file, &s.s_file, &s.r_file, &s.mas_file};
  for (int f = 0; f < 4; ++f) {
    char name[512];
    int len;
    if (rank < 0) {
      len = std::snprintf(name, sizeof name, "%s%d%s%s", prefix, s.interval_number,
                          kinds[f], FileSuffix());
    } else {
      len = std::snprintf(name, sizeof name, "%scpu%d_i%d%s%s", prefix, rank,
                          s.interval_number, kinds[f], FileSuffix());
    }
    std::FILE* file = nullptr;
    if (len > 0 && static_cast<std::size_t>(len) < sizeof name) {
      file = std::fopen(name, "w");
    }
    if (file == nullptr) {
      char text[640];
      std::snprintf(text, sizeof text,
                    "\nERROR: the output file \"%s\" cannot be created; the run "
                    "does not start.\n",
                    name);
      ReportDiagnostic(s, text, 0, text);
      for (int g = 0; g < f; ++g) CloseFile(*files[g]);
      return false;
    }
    *files[f] = file;
  }
  if (rank < 0) {
    s.rr_file = std::fopen("rr.2", "w");
    if (s.rr_file == nullptr) {
      ReportDiagnostic(s,
                       "\nERROR: the output file \"rr.2\" cannot be created; "
                       "the run does not start.\n",
                       0, nullptr);
      for (int g = 0; g < 4; ++g) CloseFile(*files[g]);
      return false;
    }
    std::fputs("\n", s.rr_file);
  }
  std::fputs("\n", s.mas_file);
  return true;
}

void WriteTraceLine(GeneratorState& s) {
  if (s.m_file != nullptr) std::fprintf(s.m_file, " %d RRRreadmat \n  ", s.matrix_number);
}

void WriteCodeRecord(GeneratorState& s) {
  const GeneratorMatrix& m = s.current_matrix;
  const int k = m.k;
  const int n = m.n;
  if (s.print_matrices && s.m_file != nullptr) {
    std::fprintf(s.m_file, "? %d %d 2 ", k, n);
    PrintFileLarge(s.code_number, s.m_file);
    std::fputs(" ", s.m_file);
    PrintFileLarge(s.canon.aut_order, s.m_file);
    std::fputs("\n", s.m_file);
    // The distance-4 programs write the rows from the last to the first.
    for (int r = 1; r <= k; ++r) {
      const int row = kDistance4 ? k + 1 - r : r;
      for (int c = 1; c <= n; ++c) std::fprintf(s.m_file, "%d", m.entries[row][c]);
      std::fputs("\n", s.m_file);
    }
    for (int w = 2; w <= 8; w += 2) std::fprintf(s.m_file, "%d ", s.analysis.weight_counts[w]);
    std::fputs("\n", s.m_file);
  }
  if (s.s_file != nullptr) {
    std::fputs("? ", s.s_file);
    for (int w = 2; w <= 8; w += 2) std::fprintf(s.s_file, "%d ", s.analysis.weight_counts[w]);
    PrintFileLarge(s.canon.aut_order, s.s_file);
    std::fputs("\n", s.s_file);
  }
}

namespace {

void WriteCounters(GeneratorState& s, std::uint32_t inequivalent) {
  std::FILE* r = s.r_file;
  if (r == nullptr) return;
  PrintFileLarge(s.code_number, r);
  std::fputs("\n", r);
  std::fprintf(r, "%lu \n", static_cast<unsigned long>(s.generated_codes));
  std::fprintf(r, "%lu \n", static_cast<unsigned long>(s.canonical_forms));
  std::fprintf(r, "%lu \n", static_cast<unsigned long>(inequivalent));
  std::fprintf(r, "%lu \n",
               static_cast<unsigned long>(static_cast<std::uint32_t>(s.distance8_levels)));
}

void PutSums(GeneratorState& s, bool none_for_8) {
  std::FILE* mas = s.mas_file;
  Put(mas, "\n");
  PutLarge(mas, s.lnum2);
  Put(mas, "\n");
  PutLarge(mas, s.lnum4);
  Put(mas, "\n");
  PutLarge(mas, s.lnum6);
  Put(mas, "\n");
  if (none_for_8) {
    Put(mas, "NONE \n");
  } else {
    PutLarge(mas, s.lnum8);
  }
  Put(mas, "\n");
  PutLarge(mas, s.lnumall);
  Put(mas, "\n ");
}

}  // namespace

void WriteRunReport(GeneratorState& s) {
  const std::uint32_t n = static_cast<std::uint32_t>(2 * s.target_dimension);
  const bool length8 = n == 8;

  std::printf("%d\n", s.inequivalent_codes);
  PrintLarge(s.code_number);
  std::fputs("\nsum2: ", stdout);
  PrintLarge(s.lnum2);
  std::fputs("\nsum4: ", stdout);
  PrintLarge(s.lnum4);
  std::fputs("\nsum6: ", stdout);
  PrintLarge(s.lnum6);
  std::fputs("\nsum8: ", stdout);
  if (length8) {
    std::fputs("NONE ", stdout);
  } else {
    PrintLarge(s.lnum8);
  }
  std::fputs("\naut sum:", stdout);
  PrintLarge(s.lnumall);
  std::fputs("\n\n", stdout);

  PutSums(s, length8);

  Large value{};
  static const char* const kConsoleLabels[4] = {
      "mass product right 2 = ", "mass product right 4 = ",
      "mass product right 6 = ", "mass product right 8 = "};
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t w = static_cast<std::uint32_t>(2 * (i + 1));
    std::fputs(kConsoleLabels[i], stdout);
    if (w == 8 && length8) {
      std::fputs("NONE ", stdout);
      Put(s.mas_file, kMasRightLabels[i]);
      Put(s.mas_file, "NONE \n");
    } else {
      MassProductRight(value, n, w);
      PrintLarge(value);
      Put(s.mas_file, kMasRightLabels[i]);
      PutLarge(s.mas_file, value);
    }
    std::fputs("\n", stdout);
  }
  std::fputs("mass without binomial:", stdout);
  MassWithoutBinomial(n, value);
  PrintLarge(value);
  std::fputs("\n", stdout);
  Put(s.mas_file, "\n mass without binomial: ");
  PutLarge(s.mas_file, value);
  FreeLarge(value);

  WriteCounters(s, static_cast<std::uint32_t>(s.inequivalent_codes));

  Put(s.r_file, "END \n");
  Put(s.m_file, "END \n");
  Put(s.s_file, "END \n");
  CloseFile(s.rr_file);
  CloseFile(s.m_file);
  CloseFile(s.s_file);
  CloseFile(s.r_file);
  CloseFile(s.mas_file);
  std::fflush(stdout);
}

void WriteRunReportMpi(GeneratorState& s, int rank, int total_inequivalent) {
  const std::uint32_t n = static_cast<std::uint32_t>(2 * s.target_dimension);
  PutSums(s, false);

  Large value{};
  for (int i = 0; i < 4; ++i) {
    MassProductRight(value, n, static_cast<std::uint32_t>(2 * (i + 1)));
    Put(s.mas_file, kMasRightLabels[i]);
    PutLarge(s.mas_file, value);
  }
  MassWithoutBinomial(n, value);
  Put(s.mas_file, "\n mass without binom: ");
  PutLarge(s.mas_file, value);
  FreeLarge(value);

  const int inequivalent = rank == 0 ? total_inequivalent : s.inequivalent_codes;
  WriteCounters(s, static_cast<std::uint32_t>(inequivalent));

  Put(s.log_file, "END \n");
  Put(s.r_file, "END \n");
  Put(s.m_file, "END \n");
  Put(s.s_file, "END \n");
  Put(s.log_file, "it=find(6) \n");
  CloseFile(s.m_file);
  CloseFile(s.s_file);
  CloseFile(s.r_file);
  CloseFile(s.mas_file);
  CloseFile(s.log_file);
}
