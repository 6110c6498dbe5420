// Partition refinement against a plain stable counting sort, splitter after
// splitter, on random incidence structures (not only codes: repeated rows,
// empty and full rows, sparse and dense ones) from random ordered starting
// partitions.  The refinement decides which code is printed, so the cells,
// the order of the elements inside every cell, the splitter lists and the
// hash must all be exactly those of the plain algorithm.
#include <utility>

#include "tests/canon/canon_fixture.h"

using namespace sdcodes;

namespace {

using canontest::LoadWords;
using canontest::SetCells;
using canontest::State;

using Cells = std::vector<std::vector<int>>;

std::uint64_t Step(std::uint64_t h, std::uint32_t factor, std::uint32_t z,
                   std::uint32_t start, std::uint64_t modulus) {
  const std::int32_t product = static_cast<std::int32_t>(factor * z * start);
  return (h + static_cast<std::uint64_t>(static_cast<std::int64_t>(product))) % modulus;
}

// The plain refinement on cells given as lists; inc[row][column], 1-based.
struct Plain {
  std::vector<std::vector<int>> inc;
  std::uint64_t hash = 0;

  // Splits every cell of two or more elements by count(element): pieces in
  // increasing count, elements of a piece in their old order.
  template <class Count>
  Cells Split(const Cells& cells, Count count, std::uint32_t factor, std::uint64_t modulus) {
    Cells out;
    for (const std::vector<int>& cell : cells) {
      if (cell.size() == 1) {
        out.push_back(cell);
        continue;
      }
      std::vector<int> counts;
      for (int e : cell) counts.push_back(count(e));
      std::vector<std::vector<int>> by_count(*std::max_element(counts.begin(), counts.end()) + 1);
      for (std::size_t i = 0; i < cell.size(); ++i) by_count[counts[i]].push_back(cell[i]);
      int rel = 1;
      for (const std::vector<int>& piece : by_count) {
        if (piece.empty()) continue;
        hash = Step(hash, factor, static_cast<std::uint32_t>(piece.size()),
                    static_cast<std::uint32_t>(rel), modulus);
        rel += static_cast<int>(piece.size());
        out.push_back(piece);
      }
    }
    return out;
  }
  Cells RowsBy(const Cells& rows, const std::vector<int>& columns) {
    return Split(rows, [&](int row) {
      int x = 0;
      for (int c : columns) x += inc[row][c];
      return x;
    }, 3, 11);
  }
  Cells ColumnsBy(const Cells& columns, const std::vector<int>& rows) {
    return Split(columns, [&](int column) {
      int x = 0;
      for (int r : rows) x += inc[r][column];
      return x;
    }, 5, 33);
  }
  // The new cells (1-based indices) except the largest piece of every old
  // cell, the first (rows) or the last (columns) of equally large ones.
  static std::vector<int> NewSplitters(const Cells& old, const Cells& now, bool last) {
    std::vector<int> out;
    std::size_t u = 0;
    for (const std::vector<int>& cell : old) {
      const std::size_t first = u;
      std::size_t total = 0, mark = u;
      for (; total < cell.size(); ++u) {
        total += now[u].size();
        if (last ? now[u].size() >= now[mark].size() : now[u].size() > now[mark].size()) mark = u;
      }
      for (std::size_t v = first; v < u; ++v)
        if (v != mark) out.push_back(static_cast<int>(v) + 1);
    }
    return out;
  }
  // One step: every active cell of `by` (1-based) splits `part` in turn.
  template <class SplitBy>
  std::vector<int> StepAll(Cells& part, const Cells& by, const std::vector<int>& active,
                           bool first, bool last, SplitBy split) {
    Cells now = part;
    for (int a : active) now = split(now, by[a - 1]);
    std::vector<int> next;
    if (first) {
      for (std::size_t c = 1; c <= now.size(); ++c) next.push_back(static_cast<int>(c));
    } else if (now.size() != part.size()) {
      next = NewSplitters(part, now, last);
    }
    part = now;
    return next;
  }
  std::vector<int> RowStep(Cells& rows, const Cells& columns, const std::vector<int>& active,
                           bool first) {
    return StepAll(rows, columns, active, first, false,
                   [&](const Cells& r, const std::vector<int>& c) { return RowsBy(r, c); });
  }
  std::vector<int> ColumnStep(Cells& columns, const Cells& rows, const std::vector<int>& active,
                              bool first) {
    return StepAll(columns, rows, active, first, true,
                   [&](const Cells& c, const std::vector<int>& r) { return ColumnsBy(c, r); });
  }
  void Refine(bool from_scratch, Cells& rows, Cells& columns, std::vector<int> active_columns) {
    hash = 0;
    if (from_scratch) {
      active_columns.clear();
      for (std::size_t c = 1; c <= columns.size(); ++c) active_columns.push_back(static_cast<int>(c));
    }
    std::vector<int> active_rows = RowStep(rows, columns, active_columns, from_scratch);
    active_columns = ColumnStep(columns, rows, active_rows, from_scratch);
    while (!active_columns.empty()) {
      const std::size_t rc = rows.size(), cc = columns.size();
      active_rows = RowStep(rows, columns, active_columns, false);
      if (rows.size() == rc || active_rows.empty()) break;
      active_columns = ColumnStep(columns, rows, active_rows, false);
      if (columns.size() == cc) break;
    }
  }
};


template <class Partition>
Cells CellsOf(const Partition& p) {
  Cells out;
  for (int c = 1; c <= p.cell_count; ++c)
    out.emplace_back(p.elements + p.cell_start[c], p.elements + p.cell_start[c] + p.cell_size[c]);
  return out;
}

// A random ordered partition of 1..count into at most `most` cells.
Cells RandomCells(int count, int most, std::mt19937_64& rng) {
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), rng);
  const int cells = 1 + static_cast<int>(rng() % static_cast<std::uint64_t>(std::min(count, most)));
  std::vector<int> cuts{0, count};
  for (int i = 1; i < cells; ++i) cuts.push_back(1 + static_cast<int>(rng() % (count - 1)));
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  Cells out;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
    out.emplace_back(order.begin() + cuts[i], order.begin() + cuts[i + 1]);
  return out;
}

std::vector<int> RandomSubset(int count, std::mt19937_64& rng) {
  std::vector<int> out;
  for (int c = 1; c <= count; ++c)
    if (rng() % 3 == 0) out.push_back(c);
  if (out.empty()) out.push_back(1 + static_cast<int>(rng() % count));
  return out;
}

struct Structure {
  int n;
  std::vector<std::uint64_t> words;  // coordinate c = bit n - c
};

// Random rows of every density, a few repeated many times (large cells that
// stay whole), with empty and full rows mixed in.
Structure RandomStructure(std::mt19937_64& rng, int n, int distinct, int copies) {
  Structure st{n, {}};
  const std::uint64_t full = (n == 64 ? ~0ULL : (1ULL << n) - 1);
  const int density = 1 + static_cast<int>(rng() % 7);  // of 8
  for (int i = 0; i < distinct; ++i) {
    std::uint64_t w = 0;
    for (int c = 0; c < n; ++c)
      if (static_cast<int>(rng() % 8) < density) w |= 1ULL << c;
    if (i == 1) w = 0;
    if (i == 2) w = full;
    const int times = 1 + static_cast<int>(rng() % copies);
    for (int t = 0; t < times; ++t) st.words.push_back(w);
  }
  std::shuffle(st.words.begin(), st.words.end(), rng);
  return st;
}

std::vector<Structure> Corpus() {
  std::mt19937_64 rng(20261218);
  std::vector<Structure> out;
  const int lengths[] = {1, 2, 5, 12, 24, 32, 40, 42};
  for (int n : lengths)
    for (int t = 0; t < 6; ++t) out.push_back(RandomStructure(rng, n, 4 + static_cast<int>(rng() % 120), 1 + t * t));
  return out;
}

Plain PlainOf(const GeneratorState& s) {
  const WordIncidence& w = s.search.word_incidence;
  Plain plain;
  plain.inc.assign(w.count + 1, std::vector<int>(w.length + 1, 0));
  for (int i = 1; i <= w.count; ++i)
    for (int c = 1; c <= w.length; ++c) plain.inc[i][c] = Incident(w, i, c);
  return plain;
}

// The structure loaded into s (its rows and their masks) and its plain
// model.
Plain LoadWithPlain(GeneratorState& s, const Structure& st) {
  LoadWords(s, st.n, st.words);
  LoadIncidenceBits(s.canon, s.search.word_incidence);
  return PlainOf(s);
}

// Level 1 set to the given cells and refined from scratch (mode 0), and
// the plain sort alike: the same cells and the same hash.
void ExpectScratchRefinementLikePlain(GeneratorState& s, Plain& plain, Cells row_cells,
                                      Cells column_cells) {
  RowPartition& r = s.canon.row_partition_stack[1];
  ColumnPartition& p = s.canon.column_partition_stack[1];
  SetCells(r, row_cells);
  SetCells(p, column_cells);
  Refine(s.canon, RefineMode::kFromScratch, r, p);
  plain.Refine(true, row_cells, column_cells, {});
  EXPECT_EQ(CellsOf(r), row_cells);
  EXPECT_EQ(CellsOf(p), column_cells);
  EXPECT_EQ(s.canon.refinement_hash, plain.hash);
}

TEST(RefinementAgainstPlainSort, RefineFromScratchAndFromRandomPartitions) {
  GeneratorState& s = State();
  std::mt19937_64 rng(7);
  RowPartition& r = s.canon.row_partition_stack[1];
  ColumnPartition& p = s.canon.column_partition_stack[1];
  for (const Structure& st : Corpus()) {
    const int rows = static_cast<int>(st.words.size());
    SCOPED_TRACE("n " + std::to_string(st.n) + ", rows " + std::to_string(rows));
    Plain plain = LoadWithPlain(s, st);
    for (int trial = 0; trial < 8; ++trial) {
      const bool from_scratch = trial == 0;
      Cells row_cells = from_scratch ? Cells{{}} : RandomCells(rows, 6, rng);
      Cells column_cells = from_scratch ? Cells{{}} : RandomCells(st.n, 12, rng);
      if (from_scratch) {
        for (int i = 1; i <= rows; ++i) row_cells[0].push_back(i);
        for (int c = 1; c <= st.n; ++c) column_cells[0].push_back(c);
      }
      const std::vector<int> active = RandomSubset(static_cast<int>(column_cells.size()), rng);
      SetCells(r, row_cells);
      SetCells(p, column_cells);
      for (std::size_t a = 0; a < active.size(); ++a) s.canon.active_column_cells[a] = active[a];
      s.canon.active_column_count = static_cast<int>(active.size());
      Refine(s.canon, from_scratch ? RefineMode::kFromScratch : RefineMode::kAfterIndividualisation, r, p);
      plain.Refine(from_scratch, row_cells, column_cells, active);
      ASSERT_EQ(CellsOf(r), row_cells) << "trial " << trial;
      ASSERT_EQ(CellsOf(p), column_cells) << "trial " << trial;
      ASSERT_EQ(s.canon.refinement_hash, plain.hash) << "trial " << trial;
    }
  }
}

// The single steps, with their splitter lists and a hash carried in from
// the step before (a column hash below 33 entering a row step and back).
TEST(RefinementAgainstPlainSort, SingleStepsAndTheirSplitters) {
  GeneratorState& s = State();
  std::mt19937_64 rng(11);
  RowPartition& r = s.canon.row_partition_stack[1];
  ColumnPartition& p = s.canon.column_partition_stack[1];
  auto list = [](const std::int32_t* a, int count) { return std::vector<int>(a, a + count); };
  for (const Structure& st : Corpus()) {
    const int rows = static_cast<int>(st.words.size());
    SCOPED_TRACE("n " + std::to_string(st.n) + ", rows " + std::to_string(rows));
    Plain plain = LoadWithPlain(s, st);
    for (int trial = 0; trial < 8; ++trial) {
      const bool first = trial % 4 == 0;
      Cells row_cells = RandomCells(rows, 8, rng);
      Cells column_cells = RandomCells(st.n, 12, rng);
      SetCells(r, row_cells);
      SetCells(p, column_cells);
      const std::uint64_t carried = rng() % 33;

      const std::vector<int> columns = RandomSubset(static_cast<int>(column_cells.size()), rng);
      for (std::size_t a = 0; a < columns.size(); ++a) s.canon.active_column_cells[a] = columns[a];
      s.canon.active_column_count = static_cast<int>(columns.size());
      s.canon.first_round = first;
      s.canon.refinement_hash = carried;
      plain.hash = carried;
      RefineRowsByColumns(s.canon, r, p);
      const std::vector<int> plain_rows = plain.RowStep(row_cells, column_cells, columns, first);
      ASSERT_EQ(CellsOf(r), row_cells) << "trial " << trial;
      ASSERT_EQ(s.canon.refinement_hash, plain.hash) << "trial " << trial;
      ASSERT_EQ(list(s.canon.active_row_cells, s.canon.active_row_count), plain_rows);

      // The column step by a random list of row cells.
      const std::vector<int> by_rows = RandomSubset(static_cast<int>(row_cells.size()), rng);
      for (std::size_t a = 0; a < by_rows.size(); ++a) s.canon.active_row_cells[a] = by_rows[a];
      s.canon.active_row_count = static_cast<int>(by_rows.size());
      s.canon.first_round = first;
      RefineColumnsByRows(s.canon, p, r);
      const std::vector<int> plain_columns = plain.ColumnStep(column_cells, row_cells, by_rows, first);
      ASSERT_EQ(CellsOf(p), column_cells) << "trial " << trial;
      ASSERT_EQ(s.canon.refinement_hash, plain.hash) << "trial " << trial;
      ASSERT_EQ(list(s.canon.active_column_cells, s.canon.active_column_count), plain_columns);

      // One column cell alone.
      const int c = 1 + static_cast<int>(rng() % column_cells.size());
      RefineRowsByColumnCell(s.canon, r, p, c);
      row_cells = plain.RowsBy(row_cells, column_cells[c - 1]);
      ASSERT_EQ(CellsOf(r), row_cells) << "trial " << trial;
      ASSERT_EQ(s.canon.refinement_hash, plain.hash) << "trial " << trial;
    }
  }
}

// A row step with one splitter (the step after an individualisation) lists
// the new splitters while it splits: for every column cell as the only
// splitter, the cells, the hash and the splitter list are the plain ones
// (the largest piece left out, the first of equally large ones).
TEST(RefinementAgainstPlainSort, RowStepByOneColumnCell) {
  GeneratorState& s = State();
  std::mt19937_64 rng(13);
  RowPartition& r = s.canon.row_partition_stack[1];
  ColumnPartition& p = s.canon.column_partition_stack[1];
  for (const Structure& st : Corpus()) {
    const int rows = static_cast<int>(st.words.size());
    SCOPED_TRACE("n " + std::to_string(st.n) + ", rows " + std::to_string(rows));
    Plain plain = LoadWithPlain(s, st);
    for (int trial = 0; trial < 4; ++trial) {
      const Cells start_rows = RandomCells(rows, 4, rng);
      const Cells column_cells = RandomCells(st.n, 12, rng);
      for (int c = 1; c <= static_cast<int>(column_cells.size()); ++c) {
        Cells row_cells = start_rows;
        SetCells(r, row_cells);
        SetCells(p, column_cells);
        s.canon.active_column_cells[0] = c;
        s.canon.active_column_count = 1;
        s.canon.first_round = false;
        s.canon.refinement_hash = 0;
        plain.hash = 0;
        RefineRowsByColumns(s.canon, r, p);
        const std::vector<int> plain_rows = plain.RowStep(row_cells, column_cells, {c}, false);
        ASSERT_EQ(CellsOf(r), row_cells) << "trial " << trial << " cell " << c;
        ASSERT_EQ(s.canon.refinement_hash, plain.hash) << "trial " << trial << " cell " << c;
        ASSERT_EQ(std::vector<int>(s.canon.active_row_cells,
                                   s.canon.active_row_cells + s.canon.active_row_count),
                  plain_rows)
            << "trial " << trial << " cell " << c;
      }
    }
  }
}

// Refinements one after the other where the rows stay as they are, each
// followed by one on the same cell starts: with other rows loaded, or with
// the same rows grouped otherwise.  Nothing of the one before may be taken
// over (its masks said that no row splitter can split anything).
TEST(RefinementAgainstPlainSort, NothingTakenOverFromAnotherPartition) {
  GeneratorState& s = State();
  struct Case {
    int n;
    std::vector<std::string> words;  // empty: the rows of the case before
    Cells rows;
  };
  const std::vector<Case> cases = {
      {4, {"1100", "1100", "1100", "1100"}, {{1, 2, 3, 4}}},
      {4, {"1100", "1000", "1110", "0000"}, {{1, 2, 3, 4}}},
      {2, {"10", "10", "01", "01"}, {{1, 2}, {3, 4}}},
      {2, {}, {{1, 3}, {2, 4}}},
  };
  Plain plain;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const Case& c = cases[i];
    if (!c.words.empty()) {
      LoadWords(s, c.n, canontest::Words(c.words));
      LoadIncidenceBits(s.canon, s.search.word_incidence);
      plain = PlainOf(s);
    }
    Cells column_cells{{}};
    for (int col = 1; col <= c.n; ++col) column_cells[0].push_back(col);
    ExpectScratchRefinementLikePlain(s, plain, c.rows, column_cells);
  }
}

// One row cell of m rows splits the column cell {1, 2}, where column 1
// meets b of the rows and column 2 meets a <= b of them: the two columns
// stay together exactly when a == b, and column 2 (fewer) comes first.
void ExpectColumnCountsTold(GeneratorState& s, int m, int a, int b) {
  RowPartition& r = s.canon.row_partition_stack[1];
  ColumnPartition& p = s.canon.column_partition_stack[1];
  std::vector<std::string> rows;
  for (int i = 0; i < m; ++i) rows.push_back(std::string(1, "01"[i < b]) + "01"[i < a]);
  LoadWords(s, 2, canontest::Words(rows));
  LoadIncidenceBits(s.canon, s.search.word_incidence);
  InitUnitPartitions(p, r, m, 2);
  s.canon.refinement_hash = 0;
  s.canon.first_round = false;
  s.canon.active_row_cells[0] = 1;
  s.canon.active_row_count = 1;
  RefineColumnsByRows(s.canon, p, r);
  const Cells expected = a == b ? Cells{{1, 2}} : Cells{{2}, {1}};
  EXPECT_EQ(CellsOf(p), expected) << "m " << m << ", counts " << a << " and " << b;
}

// A row cell of m rows splitting a column cell of two coordinates with
// counts a < b, for every such pair up to m = 17: every bit of the counts
// must be looked at (1 and 5, or 3 and 11, agree in their low bits).
TEST(RefinementAgainstPlainSort, ColumnCountsDifferingInAnyBit) {
  GeneratorState& s = State();
  for (int m = 2; m <= 17; ++m)
    for (int a = 0; a <= m; ++a)
      for (int b = a; b <= m; ++b) {
        ExpectColumnCountsTold(s, m, a, b);
      }
}

// Row cells of two words, each `pairs` times, that differ in coordinate 2
// alone: its column splits every cell into halves with the hash term
// 3 * pairs * (pairs + 1).  For 24000 pairs it
// is just below 2^31, for 30000 it wraps in 32 bits and the sum of the sign-
// extended product wraps in 64.  Terms that cannot wrap are summed and added
// together; before a wrapping one that sum must have been added already:
// cells of 13000 pairs in front of the wrapping cell make their sum large
// enough that adding it late would wrap differently.
TEST(RefinementAgainstPlainSort, WrappingHashProducts) {
  GeneratorState& s = State();
  const std::vector<std::vector<int>> cases = {
      {24000}, {2, 24000, 5}, {30000}, {5, 30000, 2}, {13000, 13000, 13000, 13000, 30000}};
  for (const std::vector<int>& cells : cases) {
    std::vector<std::uint64_t> words;
    Cells row_cells;
    for (const int pairs : cells) {
      row_cells.emplace_back();
      for (int t = 0; t < pairs; ++t) {
        words.push_back(0b110);
        words.push_back(0b100);
        row_cells.back().push_back(static_cast<int>(words.size()) - 1);
        row_cells.back().push_back(static_cast<int>(words.size()));
      }
    }
    SCOPED_TRACE("rows " + std::to_string(words.size()));
    LoadWords(s, 3, words);
    LoadIncidenceBits(s.canon, s.search.word_incidence);
    Plain plain = PlainOf(s);
    ExpectScratchRefinementLikePlain(s, plain, row_cells, Cells{{1, 2, 3}});
  }
}

// Row cells of up to 1000 rows splitting a column cell of two coordinates
// whose counts a and b = a + 2^k differ in bit k alone, for every bit k of
// the row count: the counts are bit planes, as many as m has bits, and each
// of them must be formed and compared (m = 2^j - 1 and 2^j sit on either
// side of a change of their number).
TEST(RefinementAgainstPlainSort, LargeRowCellCountsDifferingInOneBit) {
  GeneratorState& s = State();
  for (const int m : {8, 15, 16, 31, 32, 63, 64, 127, 128, 255, 256, 511, 512, 1000}) {
    const int bits = 32 - __builtin_clz(static_cast<unsigned>(m));
    for (int k = 0; k < bits; ++k) {
      const int a = (m - (1 << k)) & ~(1 << k);
      for (const int b : {a, a + (1 << k)}) {
        ExpectColumnCountsTold(s, m, a, b);
      }
    }
  }
}

}  // namespace

// The refinement reads the coordinates 1..n of every row, and nothing else:
// bit 0 and the bits past the length are not coordinates, whatever a row
// holds there.
TEST(IncidenceMasks, OnlyTheCoordinatesOfTheLengthAreRead) {
  std::mt19937_64 random(7);
  CanonState& s = State().canon;
  static WordIncidence incidence;
  for (int n = 1; n <= kColumns; ++n) {
    incidence.length = n;
    incidence.count = 20;
    for (int i = 1; i <= incidence.count; ++i) incidence.rows[i] = random();
    LoadIncidenceBits(s, incidence);
    for (int i = 1; i <= incidence.count; ++i) {
      Word expected = 0;
      for (int j = 1; j <= n; ++j) expected |= static_cast<Word>(Incident(incidence, i, j)) << j;
      ASSERT_EQ(s.incidence_bits[i], expected) << "n " << n << " row " << i;
    }
  }
}
