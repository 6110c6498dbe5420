// Test support: nauty (dreadnaut) as an independent oracle.
//
// An incidence structure (rows = words as coordinate sets, columns =
// coordinates) becomes a bipartite graph with the coordinates 0..n-1 in one
// colour class and the words n..n+m-1 in the other.  Since the words are
// distinct sets, the graph automorphisms are exactly the coordinate
// permutations that map the word set onto itself; for the low-weight words
// of a code that span it, these are the automorphisms of the code.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/codes.h"

namespace sdcodes::testsupport {

// Exact decimal product of small factors (group orders beyond 2^64).
inline std::string MultiplyDecimal(const std::string& a, unsigned long long f) {
  std::string out;
  unsigned long long carry = 0;
  for (int i = static_cast<int>(a.size()) - 1; i >= 0; --i) {
    unsigned long long t = static_cast<unsigned long long>(a[i] - '0') * f + carry;
    out.push_back(static_cast<char>('0' + t % 10));
    carry = t / 10;
  }
  while (carry) {
    out.push_back(static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  while (out.size() > 1 && out.back() == '0') out.pop_back();
  return std::string(out.rbegin(), out.rend());
}

struct NautyResult {
  bool ok = false;
  std::string group_order;  // exact, decimal
  std::string certificate;  // canonical graph text (equal iff isomorphic)
};

inline bool NautyAvailable() {
  return std::system("command -v dreadnaut >/dev/null 2>&1") == 0;
}

// words: each a Word over n coordinates (coordinate c = bit n-c).
inline NautyResult NautyIncidence(int n, const std::vector<std::uint64_t>& words) {
  NautyResult res;
  const int m = static_cast<int>(words.size());
  char in_name[] = "/tmp/sdcodes_nauty_inXXXXXX";
  int fd = mkstemp(in_name);
  if (fd < 0) return res;
  // (Built by appending: GCC 12 warns falsely on "literal" + std::string.)
  std::string script = "-a c\nn=";
  script += std::to_string(n + m);
  script += " g\n";
  // Edges listed from each coordinate vertex.
  for (int c = 0; c < n; ++c) {
    std::string line;
    for (int i = 0; i < m; ++i)
      if (words[i] >> (n - 1 - c) & 1) {
        line += ' ';
        line += std::to_string(n + i);
      }
    script += line + ";\n";
  }
  script += ".\n";
  script += "f=[0:";
  script += std::to_string(n - 1);
  if (m > 0) {
    script += '|';
    script += std::to_string(n);
    script += ':';
    script += std::to_string(n + m - 1);
  }
  script += "]\n";
  script += "x\nb\nq\n";
  if (write(fd, script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
    close(fd);
    unlink(in_name);
    return res;
  }
  close(fd);
  std::string cmd = std::string("dreadnaut < ") + in_name + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    unlink(in_name);
    return res;
  }
  std::string out;
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, got);
  pclose(p);
  unlink(in_name);
  // Group order = product of the "index" values of the level lines.
  std::string order = "1";
  std::size_t pos = 0;
  bool any_level = false;
  while ((pos = out.find("index ", pos)) != std::string::npos) {
    pos += 6;
    unsigned long long idx = std::strtoull(out.c_str() + pos, nullptr, 10);
    std::size_t slash = out.find_first_of("/\n", pos);
    if (slash != std::string::npos && out[slash] == '/') {
      // "index a/b": nauty's extra orbit information; the index is a.
    }
    order = MultiplyDecimal(order, idx);
    any_level = true;
  }
  (void)any_level;
  std::size_t g = out.find("grpsize=");
  if (g == std::string::npos) return res;
  // The canonical graph follows the statistics line.
  std::size_t cpu = out.find("cpu time", g);
  if (cpu == std::string::npos) return res;
  // Skip the canonical labelling (it differs between isomorphic inputs);
  // the graph lines "v : neighbours;" are the certificate.
  std::size_t start = out.find(" : ", cpu);
  if (start == std::string::npos) return res;
  start = out.rfind('\n', start);
  res.certificate = out.substr(start + 1);
  res.group_order = order;
  res.ok = true;
  return res;
}

// Oracle for a code: the incidence of its words of weight <= SpanningWeight.
inline NautyResult NautyCode(const Code& c) {
  return NautyIncidence(c.n, WordsUpTo(c, SpanningWeight(c)));
}

}  // namespace sdcodes::testsupport
