/*
 * Puts checked codes into one fixed order and writes them as M, S and Mas files or as an export
 * for another system. Both outputs take their matrix from CanonicalStandardForm, not from the
 * record as read, so equal certificates give equal rows. MergedFilesWriter is used in the order
 * Open, Add for each code, Commit: Add streams the M and S records and adds the code to the mass
 * sums, and Commit turns those sums into the Mas text. An export is a header followed by one piece
 * per code, with the serial given by the caller.
 */
#include "sdcodes/lists/list_writers.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>

#include "run/zstd_stream.h"

namespace sdcodes {

namespace {

// Three-way comparison: a later key is looked at only when the earlier ones tie, so 0 means that
// order, weight counts and certificate all agree.
int CompareKeys(const ListedCode& a, const ListedCode& b) {
  const int order = CompareExact(a.facts->aut_order, b.facts->aut_order);
  if (order != 0) return -order;  // larger groups first
  if (a.facts->weights != b.facts->weights) return a.facts->weights < b.facts->weights ? -1 : 1;
  if (a.facts->certificate != b.facts->certificate)
    return a.facts->certificate < b.facts->certificate ? -1 : 1;
  return 0;
}

}  // namespace

void SortByCanonicalKey(std::vector<ListedCode>& codes) {
  // Codes that tie on all keys keep their input order.
  std::stable_sort(codes.begin(), codes.end(),
                   [](const ListedCode& a, const ListedCode& b) { return CompareKeys(a, b) < 0; });
}

// Needs the first k rows of the certificate to be non-zero: bit_width(0) - 1 is -1, which would
// put the pivot in column n, outside the code. Example with n = 4 and rows 1100, 0011: the leading
// bits 3 and 1 give pivot columns 0 and 2, order becomes 0, 2, 1, 3, and the rows become 1010 and
// 0101.
std::array<Word, kMaxDimension> CanonicalStandardForm(const CodeFacts& facts, int k, int n) {
  // The certificate is in reduced echelon form: row i has its pivot in
  // column p_i (p_0 < p_1 < ...), and no other row has a 1 there.  Moving
  // the pivot columns to the front in order, and the others after them in
  // order, gives [I | A].
  int order[kMaxLength];
  int placed = 0;
  bool pivot[kMaxLength] = {};
  for (int i = 0; i < k; ++i) {
    // Column 0 is the most significant of the n bits, so the highest set bit is the leftmost 1 of
    // the row, its pivot.
    const int bit = std::bit_width(facts.certificate[static_cast<std::size_t>(i)]) - 1;
    const int column = n - 1 - bit;
    pivot[column] = true;
    order[placed++] = column;
  }
  for (int c = 0; c < n; ++c)
    if (!pivot[c]) order[placed++] = c;
  std::array<Word, kMaxDimension> rows{};
  for (int i = 0; i < k; ++i) {
    const Word from = facts.certificate[static_cast<std::size_t>(i)];
    Word to = 0;
    // order[c] is the old column that lands in new column c, so the bit is read at order[c] and
    // written at c.
    for (int c = 0; c < n; ++c)
      if (from >> (n - 1 - order[c]) & 1) to |= Word{1} << (n - 1 - c);
    rows[static_cast<std::size_t>(i)] = to;
  }
  return rows;
}

namespace {

// Column 0 comes first in the text and is bit n - 1 of the word: row 10 with n = 4 gives "1010".
std::string RowText(Word row, int n) {
  std::string s(static_cast<std::size_t>(n), '0');
  for (int c = 0; c < n; ++c)
    if (row >> (n - 1 - c) & 1) s[static_cast<std::size_t>(c)] = '1';
  return s;
}

std::string MasText(const MassSums& sums, int n) {
  // The Mas file of the console programs: the five sums, then the
  // right-hand sides; at length 8 the weight-8 values are "NONE ".
  const bool length8 = n == 8;
  // The newlines are part of the format. "NONE \n" brings its own, so at length 8 an empty line
  // follows it, which a number does not have.
  std::string mas = "\n\n";
  for (int w = 0; w < 3; ++w) mas += ExactText(sums.weighted[static_cast<std::size_t>(w)]) + "\n";
  mas += length8 ? "NONE \n" : ExactText(sums.weighted[3]);
  mas += "\n";
  mas += ExactText(sums.all);
  mas += "\n ";
  for (int w = 2; w <= 8; w += 2) {
    mas += "\n mass product right ";  // (appended: GCC 12 warns falsely on literal + string)
    mas += std::to_string(w);
    mas += " = ";
    // At length 8 the weight-8 product is not computed at all; the text stands in its place.
    mas += (w == 8 && length8) ? "NONE \n" : ExactText(MassProductRightExact(n, w));
  }
  mas += "\n mass without binomial: ";
  mas += ExactText(MassWithoutBinomialExact(n));
  return mas;
}

}  // namespace

// A compressing stream still writes its last bytes into the durable stream when closed, so it is
// closed before that file is abandoned. Without compression both pointers name the same stream,
// and closing it here as well would close it twice. After Commit has reached its end the text
// pointers are null and nothing is closed here.
MergedFilesWriter::~MergedFilesWriter() {
  if (m_text_ != nullptr && m_text_ != m_.stream) std::fclose(m_text_);
  if (s_text_ != nullptr && s_text_ != s_.stream) std::fclose(s_text_);
  AbandonDurable(m_);
  AbandonDurable(s_);
}

// Must succeed before Add or Commit, which write through m_text_ and s_text_ without testing them.
// On failure, what was already opened stays with the object and is given up by the destructor. The
// Mas file is not touched until Commit.
bool MergedFilesWriter::Open(const std::string& prefix, int n, bool compress, std::string& error) {
  prefix_ = prefix;
  n_ = n;
  n_factorial_ = ExactFactorial(n);
  const std::string suffix = compress ? ".txt.zst" : ".txt";
  if (!OpenDurable(m_, prefix + "M" + suffix, error) || !OpenDurable(s_, prefix + "S" + suffix, error))
    return false;
  m_text_ = compress ? OpenZstdWriter(m_.stream) : m_.stream;
  s_text_ = compress ? OpenZstdWriter(s_.stream) : s_.stream;
  if (m_text_ == nullptr || s_text_ == nullptr) {
    error = "cannot start the compression of \"" + m_.path + "\"";
    return false;
  }
  return true;
}

// Writes one M record (header line, k rows, weight counts) and one S line. The codes may come in
// any order as far as the sums go; the order only decides the serials and how often the quotient
// is reused.
void MergedFilesWriter::Add(const CodeFacts& f) {
  // A self-dual code of length n has dimension n / 2.
  const int k = n_ / 2;
  ++serial_;
  const std::string aut = ExactText(f.aut_order);
  std::string m = "? " + std::to_string(k) + " " + std::to_string(n_) + " 2 " +
                  std::to_string(serial_) + " " + aut + "\n";
  const auto rows = CanonicalStandardForm(f, k, n_);
  for (int i = 0; i < k; ++i) m += RowText(rows[static_cast<std::size_t>(i)], n_) + "\n";
  std::string counts;
  // Each count is followed by a blank: it separates the last count from |Aut| in the S line and
  // stays at the end of the line in M.
  for (long long a : f.weights) counts += std::to_string(a) + " ";
  m += counts + "\n";
  const std::string s = "? " + counts + aut + "\n";
  std::fwrite(m.data(), 1, m.size(), m_text_);
  std::fwrite(s.data(), 1, s.size(), s_text_);
  // The list is ordered by |Aut|: the last quotient nearly always serves.
  if (!have_term_ || CompareExact(f.aut_order, term_aut_) != 0) {
    // The term is n!/|Aut|, the number of codes equivalent to this one: for n = 8 and |Aut| = 1344
    // it is 40320 / 1344 = 30. If the division fails, the code adds nothing to the sums, but the
    // overflow flag stays set and Commit refuses the whole list.
    have_term_ = DivideExact(n_factorial_, f.aut_order, term_);
    term_aut_ = f.aut_order;
    if (!have_term_) sums_.overflow = true;  // cannot happen for codes that passed their checks
  }
  if (have_term_) AddTermToMass(sums_, term_, f);
}

// To be called once, after the last Add, since it gives up the text streams. An error return
// leaves the remaining cleanup to the destructor.
WriteResult MergedFilesWriter::Commit(std::string& error) {
  std::fputs("END \n", m_text_);
  std::fputs("END \n", s_text_);
  // Tested before anything is renamed, so sums that cannot be trusted produce no files under the
  // final names.
  if (sums_.overflow) {  // cannot happen for codes that passed their checks
    error = "a mass sum overflowed";
    return WriteResult::kCannotWrite;
  }
  // The compressed streams end their frames into the durable files.
  for (std::FILE** text : {&m_text_, &s_text_}) {
    // Only a compressing stream is closed here; a plain one is the durable file's own stream,
    // which CommitDurable still needs open.
    const bool own = *text != m_.stream && *text != s_.stream;
    // fclose ends the stream even when it reports an error, so the pointer is cleared on both
    // paths and the destructor cannot close it again.
    if (own && std::fclose(*text) != 0) {
      *text = nullptr;
      error = "cannot write \"" + m_.path + "\" completely";
      return WriteResult::kCannotWrite;
    }
    *text = nullptr;
  }
  // Mas first: it is the last file a reader of M looks for, and the M and
  // S files are renamed once all three are complete.
  if (!WriteFileDurably(prefix_ + "Mas.txt", MasText(sums_, n_), error) ||
      !CommitDurable(m_, error) || !CommitDurable(s_, error))
    return WriteResult::kCannotWrite;
  return WriteResult::kWritten;
}

WriteResult WriteMergedFiles(const std::vector<ListedCode>& codes, int n,
                             const std::string& prefix, std::string& error) {
  return WriteMergedFiles(codes, n, prefix, false, error);
}

WriteResult WriteMergedFiles(const std::vector<ListedCode>& codes, int n,
                             const std::string& prefix, bool compress, std::string& error) {
  // The writer is local, so each early or failed return runs its destructor, which abandons the
  // unfinished files.
  MergedFilesWriter writer;
  if (!writer.Open(prefix, n, compress, error)) return WriteResult::kCannotCreate;
  for (const ListedCode& code : codes) writer.Add(*code.facts);
  return writer.Commit(error);
}

namespace {

std::string Describe(std::size_t serial, const CodeFacts& f) {
  return "serial " + std::to_string(serial) + ": |Aut| = " + ExactText(f.aut_order) +
         ", A2 A4 A6 A8 = " + std::to_string(f.weights[0]) + " " + std::to_string(f.weights[1]) +
         " " + std::to_string(f.weights[2]) + " " + std::to_string(f.weights[3]) +
         ", minimum distance " + std::to_string(f.min_distance) + ", Type " +
         (f.type == 2 ? "II" : "I");
}

// "[[1,0,...],[...]]" (the bracket form GAP, Magma and Python share).
std::string MatrixList(const std::array<Word, kMaxDimension>& rows, int k, int n) {
  // Commas go before every element but the first, so none trails: rows 1010 and 0101 give
  // [[1,0,1,0],[0,1,0,1]].
  std::string s = "[";
  for (int i = 0; i < k; ++i) {
    s += i == 0 ? "[" : ",[";
    for (int c = 0; c < n; ++c) {
      if (c > 0) s += ',';
      s += (rows[static_cast<std::size_t>(i)] >> (n - 1 - c) & 1) ? '1' : '0';
    }
    s += ']';
  }
  return s + "]";
}

std::string WeightList(const CodeFacts& f) {
  std::string s = "[";  // (appended: GCC 12 warns falsely on literal + string)
  for (std::size_t w = 0; w < 4; ++w) {
    if (w > 0) s += ',';
    s += std::to_string(f.weights[w]);
  }
  return s + "]";
}

}  // namespace

// The names set up here, SdcodesList, SdcodesCode and sdcodes_list, are the ones WriteExportCode
// appends to, so they must change together. No closing piece is needed, because each code is a
// complete statement or object.
void WriteExportHeader(std::size_t count, int n, ExportFormat format, std::FILE* out) {
  const std::string title = "sdcodes export: " + std::to_string(count) +
                            " self-dual codes of length " + std::to_string(n);
  switch (format) {
    case ExportFormat::kGap:
      std::fprintf(out, "# %s\n# Needs GUAVA: LoadPackage(\"guava\");\n", title.c_str());
      std::fprintf(out, "# Each entry: rec(serial, aut, weights := [A2, A4, A6, A8], d, type, code)\n");
      std::fprintf(out, "SdcodesList := [];\n");
      break;
    case ExportFormat::kMagma:
      std::fprintf(out, "// %s\n", title.c_str());
      std::fprintf(out, "SdcodesCode := recformat< serial, aut, weights, d, type, code >;\n");
      std::fprintf(out, "SdcodesList := [* *];\n");
      break;
    case ExportFormat::kSage:
      std::fprintf(out, "# %s\n", title.c_str());
      std::fprintf(out, "# Each entry: dict(serial, aut, weights = [A2, A4, A6, A8], d, type, code)\n");
      std::fprintf(out, "sdcodes_list = []\n");
      break;
    // JSON has no header: the output is one object per line, and the count is not written.
    case ExportFormat::kJson:
      break;
  }
}

void WriteExportCode(std::size_t serial, const CodeFacts& f, int n, ExportFormat format,
                     std::FILE* out) {
  const int k = n / 2;
  {
    const auto rows = CanonicalStandardForm(f, k, n);
    const std::string aut = ExactText(f.aut_order);
    const std::string matrix = MatrixList(rows, k, n);
    // The := form serves GAP and Magma alike; the Sage and JSON cases write their fields
    // themselves.
    const std::string fields = "serial := " + std::to_string(serial) + ", aut := " + aut +
                               ", weights := " + WeightList(f) + ", d := " +
                               std::to_string(f.min_distance) + ", type := " +
                               std::to_string(f.type);
    switch (format) {
      case ExportFormat::kGap:
        // In GAP, Z(2)^0 is the one of GF(2); multiplying by it turns the integer matrix into one
        // over that field.
        std::fprintf(out, "# %s\nAdd(SdcodesList, rec(%s,\n  code := GeneratorMatCode(Z(2)^0 * %s, GF(2))));\n",
                     Describe(serial, f).c_str(), fields.c_str(), matrix.c_str());
        break;
      case ExportFormat::kMagma:
        std::fprintf(out, "// %s\nAppend(~SdcodesList, rec< SdcodesCode | %s,\n  code := LinearCode< GF(2), %d | %s > >);\n",
                     Describe(serial, f).c_str(), fields.c_str(), n, matrix.c_str());
        break;
      case ExportFormat::kSage:
        std::fprintf(out,
                     "# %s\nsdcodes_list.append(dict(serial=%zu, aut=%s, weights=%s, d=%d, type=%d,\n"
                     "  code=LinearCode(matrix(GF(2), %s))))\n",
                     Describe(serial, f).c_str(), serial, aut.c_str(), WeightList(f).c_str(),
                     f.min_distance, f.type, matrix.c_str());
        break;
      case ExportFormat::kJson: {
        std::string row_texts;
        // JSON gets each row as a string of n digits instead of the nested number lists of the
        // other formats.
        for (int i = 0; i < k; ++i)
          row_texts += (i == 0 ? "\"" : ",\"") + RowText(rows[static_cast<std::size_t>(i)], n) + "\"";
        // |Aut| as a string: it can exceed the integers a JSON reader keeps exactly.
        std::fprintf(out,
                     "{\"serial\":%zu,\"n\":%d,\"k\":%d,\"aut\":\"%s\",\"weights\":{\"A2\":%lld,"
                     "\"A4\":%lld,\"A6\":%lld,\"A8\":%lld},\"min_distance\":%d,\"type\":%d,"
                     "\"rows\":[%s]}\n",
                     serial, n, k, aut.c_str(), f.weights[0], f.weights[1], f.weights[2],
                     f.weights[3], f.min_distance, f.type, row_texts.c_str());
        break;
      }
    }
  }
}

void WriteExport(const std::vector<ListedCode>& codes, int n, ExportFormat format,
                 std::FILE* out) {
  WriteExportHeader(codes.size(), n, format, out);
  std::size_t serial = 0;
  // The serial is raised before use, so the first code is 1 and the last equals the count in the
  // header.
  for (const ListedCode& code : codes) WriteExportCode(++serial, *code.facts, n, format, out);
}

}  // namespace sdcodes
