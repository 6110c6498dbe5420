/*
 * Takes the text of a Mas file apart into its ten values, kept as strings. ReadMasText drops blank
 * lines, takes the first five remaining lines by position as the sums, and finds the right-hand
 * sides by their labels, in whatever order they stand. It fills out as it goes, so after a false
 * return out may be partly overwritten.
 */
#include "run/mas_file.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace sdcodes {

namespace {

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool IsDecimal(const std::string& s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The label without the line feeds and blanks around it: how it starts a
// trimmed line.
std::string LineStart(const char* label) { return Trim(label); }

}  // namespace

bool ReadMasText(const std::string& text, MasText& out) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.size() < 5) return false;
  for (int w = 0; w < 5; ++w) {
    out.sums[w] = lines[static_cast<std::size_t>(w)];
    // Index 3 is weight 8; Trim has already cut the written "NONE " down to kMasNone.
    const bool none_allowed = w == 3 && out.sums[w] == kMasNone;
    if (!IsDecimal(out.sums[w]) && !none_allowed) return false;
  }
  bool found[5] = {};
  const std::string mass_labels[2] = {LineStart(kMasMassLabelConsole),
                                      LineStart(kMasMassLabelMpi)};
  for (std::size_t i = 5; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    for (int w = 0; w < 5; ++w) {
      const std::string labels[2] = {w < 4 ? LineStart(kMasRightLabels[w]) : mass_labels[0],
                                     w < 4 ? std::string() : mass_labels[1]};
      for (const std::string& label : labels) {
        // The empty second label of the weights must be skipped, since it would match at the start
        // of every line.
        if (label.empty() || line.compare(0, label.size(), label) != 0) continue;
        const std::string value = Trim(line.substr(label.size()));
        if (!IsDecimal(value) && !(w == 3 && value == kMasNone)) return false;
        // When a label occurs twice, the later value replaces the earlier.
        out.right[w] = value;
        found[w] = true;
      }
    }
  }
  for (const bool f : found) {
    if (!f) return false;
  }
  return true;
}

}  // namespace sdcodes
