// Parts of the search tree of one input code: split off at many points of
// the walk and processed one after the other, they must test, count and
// write exactly what the walk of the whole tree does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "large/large.h"
#include "run/generator_state.h"
#include "search/process.h"

using namespace sdcodes;

namespace {

struct Outcome {
  std::uint64_t codes = 0;
  std::string mass;                  // lnumall
  std::vector<std::string> records;  // M records without their serial numbers
};

std::string FileText(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  return text;
}

std::string LargeText(const Large& a) {
  std::FILE* f = std::tmpfile();
  PrintFileLarge(a, f);
  std::string text = FileText(f);
  std::fclose(f);
  return text;
}

std::vector<std::string> Records(const std::string& m_text) {
  std::vector<std::string> records;
  std::istringstream in(m_text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '?') {
      if (!records.empty()) records.back() += line + "\n";
      continue;
    }
    std::istringstream header(line);
    std::string mark, k, n, two, serial, order;
    header >> mark >> k >> n >> two >> serial >> order;
    records.push_back(k + " " + n + " " + order + "\n");
  }
  std::sort(records.begin(), records.end());
  return records;
}

void LoadFourTwo(GeneratorState& s) {
  const int rows[2][4] = {{1, 0, 1, 0}, {0, 1, 0, 1}};
  s.run.current_matrix.k = 2;
  s.run.current_matrix.n = 4;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) s.run.current_matrix.entries[r][c] = rows[r][c];
}

// Splits off a part at every `every`-th poll and keeps it for later.
std::deque<SearchPiece> g_parts;
int g_every = 1;
int g_polls = 0;
void SplitSometimes(GeneratorState& s, int a) {
  if (++g_polls % g_every != 0) return;
  SearchPiece part{};
  if (SplitOffPart(s.search.walk, a, part)) g_parts.push_back(part);
}

// From the [4,2] code to `target`; every > 0 splits the walk.
Outcome WalkFromFourTwo(int target, int every) {
  GeneratorState& s = GlobalState();
  InitSettings(s);
  s.run.target_dimension = target;
  s.run.penultimate_dimension = target - 1;
  s.run.print_matrices = true;
  EXPECT_TRUE(PrepareRun(s));
  s.run.inequivalent_codes = 0;
  s.run.m_file = std::tmpfile();
  g_parts.clear();
  g_every = every;
  g_polls = 0;
  s.search.walk.poll = every > 0 ? SplitSometimes : nullptr;
  LoadFourTwo(s);
  ProcessInputCode(s);
  int pieces = 0;
  while (!g_parts.empty()) {
    const SearchPiece part = g_parts.front();
    g_parts.pop_front();
    ++pieces;
    LoadFourTwo(s);
    ProcessInputCodePiece(s, part);
  }
  s.search.walk.poll = nullptr;
  if (every > 0) {
    EXPECT_GT(pieces, 0);
  }
  Outcome o{s.run.inequivalent_codes, LargeText(s.mass.lnumall), Records(FileText(s.run.m_file))};
  std::fclose(s.run.m_file);
  s.run.m_file = nullptr;
  return o;
}

TEST(SearchPieces, SplitWalksWriteExactlyTheWholeTreesCodes) {
  if (std::freopen("/dev/null", "r", stdin) == nullptr) FAIL() << "no /dev/null";
  for (const int target : {9, 12}) {
    SCOPED_TRACE("target " + std::to_string(target));
    const Outcome whole = WalkFromFourTwo(target, 0);
    ASSERT_GT(whole.codes, 0);
    EXPECT_EQ(whole.records.size(), whole.codes);
    for (const int every : {1, 3, 17}) {
      SCOPED_TRACE("split at every " + std::to_string(every) + ". poll");
      const Outcome split = WalkFromFourTwo(target, every);
      EXPECT_EQ(split.codes, whole.codes);
      EXPECT_EQ(split.mass, whole.mass);
      EXPECT_EQ(split.records, whole.records);
    }
  }
}

// A part whose path names a candidate beyond the list walks nothing.
TEST(SearchPieces, APathBeyondTheCandidateListWalksNothing) {
  GeneratorState& s = GlobalState();
  InitSettings(s);
  s.run.target_dimension = 8;
  s.run.penultimate_dimension = 7;
  ASSERT_TRUE(PrepareRun(s));
  s.run.inequivalent_codes = 0;
  LoadFourTwo(s);
  SearchPiece far{1, 1, 1000, {}};
  far.path[0] = 100000;
  ProcessInputCodePiece(s, far);
  EXPECT_EQ(s.run.inequivalent_codes, 0u);
}

}  // namespace
