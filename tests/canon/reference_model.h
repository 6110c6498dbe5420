// A slow, literal model of the canonical search for the tests: partitions
// rebuilt as new objects at every split, the incidence read entry by entry,
// cell indices filled for every invariant, leaves compared entry by entry.
// The product's speed-ups (in-place splits, masks, relabelled leaf words,
// partial copies) must give exactly the same results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/nauty.h"

namespace sdcodes::refmodel {

// An ordered partition of 1..count() into cells: cell c holds elements[start[c]] up to
// elements[start[c] + size[c] - 1]. Slot 0 of all three vectors must be filled in before use,
// since cells() and count() subtract it; a default-built object reports -1 for both.
struct Partition {
  std::vector<int> elements;  // 1-based, [0] unused
  std::vector<int> start;     // 1-based cells
  std::vector<int> size;
  // Number of the cell to split next, set by SelectTarget; 0 means none.
  int target = 0;
  int cells() const { return static_cast<int>(start.size()) - 1; }
  int count() const { return static_cast<int>(elements.size()) - 1; }
  bool discrete() const { return cells() == count(); }
};

// What one path leaves behind: invariant[d] is taken before the level d choice is applied, hash[d]
// after the refinement that follows it. Slots 1 to depth are in use.
struct Record {
  std::vector<int> invariant = std::vector<int>(52, 0);
  std::vector<std::uint64_t> hash = std::vector<std::uint64_t>(52, 0);
  int depth = 0;
};

struct Result {
  std::string order;
  std::vector<std::vector<int>> generators;  // 1-based maps
  std::vector<int> labelling;                // 1-based
  std::vector<int> best_rows;                // 1-based
  Record first;
  Record best;
  // False when a path reaches level 50. failure is then 0 if it was the first path and 3 if it was
  // a later one, and the other results stay at their defaults.
  bool ok = true;
  int failure = -1;
  // Counts leaves that beat the best one entry by entry with equal invariants but a different
  // depth; such a leaf is not adopted on that ground.
  int error_faund = 0;
};

class Model {
 public:
  // Row 0 and column 0 of inc are fillers. Only a reference is kept, so the matrix must outlive
  // the model.
  Model(int n, const std::vector<std::vector<std::uint8_t>>& inc)  // inc[i][j], 1-based
      : n_(n), rows_(static_cast<int>(inc.size()) - 1), inc_(inc) {}

  // Walks the first path down to a discrete column partition, then backtracks over the remaining
  // choices, level by level. Expects a fresh Model, because gens_ is not cleared here.
  Result Run() {
    Result res;
    Partition p, r;
    p.elements.push_back(0);
    r.elements.push_back(0);
    p.start.push_back(0);
    p.size.push_back(0);
    r.start.push_back(0);
    r.size.push_back(0);
    for (int j = 1; j <= n_; ++j) p.elements.push_back(j);
    for (int i = 1; i <= rows_; ++i) r.elements.push_back(i);
    if (n_ > 0) {
      p.start.push_back(1);
      p.size.push_back(n_);
    }
    if (rows_ > 0) {
      r.start.push_back(1);
      r.size.push_back(rows_);
    }
    cols_.assign(52, Partition());
    rowp_.assign(52, Partition());
    cols_[1] = p;
    rowp_[1] = r;
    orbit_.elements.assign(1, 0);
    orbit_.start.assign(1, 0);
    orbit_.size.assign(1, 0);
    for (int c = 1; c <= n_; ++c) {
      orbit_.elements.push_back(c);
      orbit_.start.push_back(c);
      orbit_.size.push_back(1);
    }
    orbit_of_.assign(n_ + 1, 0);
    orbit_rep_.assign(n_ + 1, 0);
    // Each column starts as its own orbit and its own representative, so nothing is pruned by
    // orbits until Merge joins some.
    for (int c = 1; c <= n_; ++c) {
      orbit_of_[c] = c;
      orbit_rep_[c] = 1;
    }
    path_.assign(52, 0);
    targets_.assign(52, {});
    std::uint64_t orbit_length = 1;
    std::string group = "1";

    // First path.
    Refine(0, rowp_[1], cols_[1]);
    int d = 1;
    if (!cols_[1].discrete()) {
      for (;;) {
        // The target must be chosen before Individualize, which splits the cell named by target.
        SelectTarget(cols_[d]);
        const Partition& h = cols_[d];
        targets_[d].clear();
        for (int i = 0; i < h.size[h.target]; ++i)
          targets_[d].push_back(h.elements[h.start[h.target] + i]);
        // Passing 0 takes the cell's first element. Splits keep the order within cells and no swap
        // happens on this path, so that element is also the smallest, which the later search for a
        // larger untried column depends on.
        const int x = Individualize(cols_[d], cols_[d + 1], 0);
        path_[d] = x;
        path_[51] = d;
        // Needs path_[d] set, but reads the partitions of level d as they were before the choice
        // was applied.
        cur_.invariant[d] = LevelInvariant(d);
        rowp_[d + 1] = rowp_[d];
        Refine(1, rowp_[d + 1], cols_[d + 1]);
        cur_.hash[d] = hash_;
        d = d + 1;
        if (d == 50) {
          res.ok = false;
          res.failure = 0;
          return res;
        }
        if (cols_[d].discrete()) break;
      }
      // The leaf sits at level d, one below the last choice, so the path has d - 1 entries.
      path_[51] = d - 1;
      cur_.depth = d - 1;
    } else {
      // Already discrete after the first refinement: D is 0, the search loop never runs and the
      // order stays "1".
      path_[51] = 0;
      cur_.depth = 0;
    }
    const int D = cur_.depth;
    first_ = best_ = cur_;
    eb_.assign(52, 0);
    ef_.assign(52, 0);
    cb_.assign(52, 0);
    for (int i = 1; i <= D; ++i) eb_[i] = ef_[i] = 1;
    first_path_ = best_path_ = path_;
    first_cols_ = best_cols_ = cols_[D + 1];
    first_rows_ = best_rows_ = rowp_[D + 1];
    // k is the level being worked on; g is the level where the search currently branches off the
    // first path. Above g the path equals the first path.
    int k = D, g = D;
    std::vector<int> tried(52, 0);
    for (int i = 1; i <= D; ++i) tried[i] = 1;
    while (k != 0) {
      bool exhausted = tried[k] >= static_cast<int>(targets_[k].size());
      int next = 0;
      if (!exhausted) {
        tried[k] += 1;
        // Picks the smallest target column above the one tried last, so the order of targets_[k]
        // does not matter.
        for (int x : targets_[k])
          if (x > path_[k] && (next == 0 || x < next)) next = x;
        if (next == 0) exhausted = true;
      }
      if (exhausted) {
        k = k - 1;
        // Level g is finished. orbit_length counts the columns found equivalent to the first
        // path's choice there, that choice included, and the group order is the product over the
        // levels: lengths 3 and then 2 turn "1" into "3" and then "6".
        if (k < g) {
          g = k;
          group = testsupport::MultiplyDecimal(group, orbit_length);
          orbit_length = 1;
        }
        continue;
      }
      path_[k] = next;
      path_[51] = k;
      // Only at level g is the path above identical to the first path, so only here are the global
      // orbits used to skip a column. A column already in the first choice's orbit is counted
      // before it is skipped.
      if (k == g) {
        if (orbit_of_[first_path_[g]] == orbit_of_[path_[g]]) ++orbit_length;
        if (orbit_rep_[path_[g]] == 0) continue;
      }
      if (NodeTest(k) == 0) continue;
      k = k + 1;
      if (k == 50) {
        res.ok = false;
        res.failure = 3;
        return res;
      }
      // A leaf keeps this list empty, so the next pass of the loop finds it exhausted and steps
      // back up.
      targets_[k].clear();
      // Zero lies below every column number, so the scan for the next choice starts at the
      // smallest target.
      path_[k] = 0;
      tried[k] = 0;
      rowp_[k] = rowp_[k - 1];
      Individualize(cols_[k - 1], cols_[k], path_[k - 1]);
      Refine(1, rowp_[k], cols_[k]);
      // Stored under the parent's level, the one NodeTest left in cur_.depth, because
      // RefinementTest reads it from there.
      cur_.hash[k - 1] = hash_;
      if (RefinementTest() == 0) {
        k = k - 1;
        continue;
      }
      if (!cols_[k].discrete()) {
        SelectTarget(cols_[k]);
        const Partition& h = cols_[k];
        targets_[k].clear();
        for (int i = 0; i < h.size[h.target]; ++i)
          targets_[k].push_back(h.elements[h.start[h.target] + i]);
        if (k > g) KeepReps(k);
        continue;
      }
      // Leaf.
      const int K = k;
      bool became = false;
      int rr = Compare(rowp_[K], cols_[K], best_rows_, best_cols_);
      // Equal to the best leaf, so leaf_map_ is an automorphism. If it leaves the branch at g
      // without a representative, the whole branch is dropped; otherwise the search returns to
      // where this path parts from the best one.
      if (rr == 0) {
        if (Merge() == 1) {
          gens_.push_back(leaf_map_);
          if (orbit_rep_[path_[g]] == 0) k = g;
          if (orbit_of_[first_path_[g]] == orbit_of_[path_[g]]) ++orbit_length;
        }
        if (k != g) k = FirstDiff(K - 1);
      } else if (rr == 1 && ebn_ == 1) {
        if (best_.depth == cur_.depth)
          became = true;
        else
          ++res.error_faund;
      }
      // Larger invariants or hashes win whatever the entry comparison said.
      if (!became && cbn_ == 1) became = true;
      if (became) {
        best_cols_ = cols_[K];
        best_rows_ = rowp_[K];
        path_[51] = K - 1;
        best_path_ = path_;
        best_ = cur_;
        ResetBest();
      }
      // This also refills leaf_map_ with the map to the first leaf. If the best leaf is still the
      // first one, the second Merge joins nothing and returns 0, so orbit_length is not raised
      // twice.
      int r2 = Compare(rowp_[K], cols_[K], first_rows_, first_cols_);
      if (r2 == 0) {
        if (Merge() == 1) {
          gens_.push_back(leaf_map_);
          ++orbit_length;
        }
        // The branch at g is equivalent to the first path's branch, so the rest of it is
        // abandoned.
        k = g;
      }
    }
    res.order = group;
    res.generators = gens_;
    res.labelling = best_cols_.elements;
    res.best_rows = best_rows_.elements;
    res.first = first_;
    res.best = best_;
    return res;
  }

 private:
  static std::uint64_t Step(std::uint64_t h, std::uint32_t f, std::uint32_t z,
                            std::uint32_t st, std::uint64_t mod) {
    // The product wraps at 32 bits and is then sign-extended; both steps affect the result. With
    // factor 5 and mod 33, a cell of 5 split into 2 and 3 gives 5*2*1 = 10, then 10 + 5*3*3 = 55,
    // reduced to 22.
    std::int32_t p = static_cast<std::int32_t>(f * z * st);
    return (h + static_cast<std::uint64_t>(static_cast<std::int64_t>(p))) % mod;
  }

  // Splits the cells of `part` by counts computed by `count_of(element)`.
  template <class CountOf>
  Partition SplitAll(const Partition& part, CountOf count_of, std::uint32_t factor,
                     std::uint64_t mod, int max_count) {
    Partition out;
    out.elements.assign(1, 0);
    out.start.assign(1, 0);
    out.size.assign(1, 0);
    out.target = part.target;
    for (int c = 1; c <= part.cells(); ++c) {
      const int st = part.start[c], m = part.size[c];
      // Single cells are copied without touching the hash, whereas a larger cell that stays whole
      // still adds a term.
      if (m == 1) {
        out.start.push_back(out.count() + 1);
        out.size.push_back(1);
        out.elements.push_back(part.elements[st]);
        continue;
      }
      std::vector<int> counts(m);
      // count_of must not exceed max_count; callers pass the splitter's size, which bounds the
      // count.
      std::vector<int> hist(max_count + 1, 0);
      for (int i = 0; i < m; ++i) {
        counts[i] = count_of(part.elements[st + i]);
        hist[counts[i]]++;
      }
      int rel = 1;
      // Pieces come out by ascending count and keep their old inner order, so the result does not
      // depend on column or row names beyond the order already present.
      for (int v = 0; v <= max_count; ++v) {
        if (hist[v] == 0) continue;
        hash_ = Step(hash_, factor, hist[v], rel, mod);
        // The start is recorded before the elements are appended, while count() + 1 is still the
        // piece's first index.
        out.start.push_back(out.count() + 1);
        out.size.push_back(hist[v]);
        for (int i = 0; i < m; ++i)
          if (counts[i] == v) out.elements.push_back(part.elements[st + i]);
        rel += hist[v];
      }
    }
    return out;
  }

  void RowsByColumnCell(Partition& r, const Partition& p, int c) {
    std::vector<int> in(n_ + 2, 0);
    for (int i = 0; i < p.size[c]; ++i) in[p.elements[p.start[c] + i]] = 1;
    const int s = p.size[c];
    r = SplitAll(r, [&](int row) {
      int cnt = 0;
      for (int j = 1; j <= n_; ++j) cnt += (in[j] && inc_[row][j] == 1);
      return cnt;
    }, 3, 11, s);
  }
  void ColumnsByRowCell(Partition& p, const Partition& r, int rc) {
    const int s = r.size[rc];
    p = SplitAll(p, [&](int col) {
      int cnt = 0;
      for (int i = 0; i < s; ++i) cnt += inc_[r.elements[r.start[rc] + i]][col] == 1;
      return cnt;
    }, 5, 33, s);
  }

  // Pieces of the cells of `old` in `now`, all but the largest (first or
  // last of equal ones) listed.
  std::vector<int> NewSplitters(const Partition& old, const Partition& now, bool last) {
    std::vector<int> out;
    int nc = 1;
    for (int j = 1; j <= old.cells(); ++j) {
      int total = 0;
      std::vector<int> pieces;
      while (total < old.size[j]) {
        pieces.push_back(nc);
        total += now.size[nc];
        ++nc;
      }
      int mark = pieces[0];
      for (int u : pieces)
        if (last ? now.size[u] >= now.size[mark] : now.size[u] > now.size[mark]) mark = u;
      for (int u : pieces)
        if (u != mark) out.push_back(u);
    }
    return out;
  }

  void RowsByColumns(Partition& r, const Partition& p) {
    active_rows_.clear();
    // Work on a copy, because NewSplitters needs the old cells in r for comparison.
    Partition w = r;
    for (int c : active_cols_) RowsByColumnCell(w, p, c);
    // In the first round of mode 0 all cells become splitters, even if nothing was split.
    if (first_round_) {
      first_round_ = false;
      for (int c = 1; c <= w.cells(); ++c) active_rows_.push_back(c);
      r = w;
      return;
    }
    if (w.cells() == r.cells()) return;
    active_rows_ = NewSplitters(r, w, false);
    r = w;
  }
  void ColumnsByRows(Partition& p, const Partition& r) {
    active_cols_.clear();
    Partition w = p;
    for (int c : active_rows_) ColumnsByRowCell(w, r, c);
    if (first_round_) {
      first_round_ = false;
      for (int c = 1; c <= w.cells(); ++c) active_cols_.push_back(c);
      p = w;
      return;
    }
    if (w.cells() == p.cells()) return;
    active_cols_ = NewSplitters(p, w, true);
    p = w;
  }
  // Splits rows and columns by each other until one side stops changing, gathering hash_ on the
  // way. Mode 0 starts from all column cells; mode 1 starts from the active_cols_ left by
  // Individualize, which must therefore run just before.
  void Refine(int mode, Partition& r, Partition& p) {
    hash_ = 0;
    if (mode == 0) {
      active_cols_.clear();
      for (int c = 1; c <= p.cells(); ++c) active_cols_.push_back(c);
    }
    first_round_ = mode == 0;
    RowsByColumns(r, p);
    // Set again because RowsByColumns has just cleared it, and the column half needs its own first
    // round.
    first_round_ = mode == 0;
    ColumnsByRows(p, r);
    while (!active_cols_.empty()) {
      const int rc = r.cells(), pc = p.cells();
      RowsByColumns(r, p);
      if (r.cells() == rc) active_rows_.clear();
      if (active_rows_.empty()) {
        active_cols_.clear();
        break;
      }
      ColumnsByRows(p, r);
      if (p.cells() == pc) {
        active_cols_.clear();
        break;
      }
    }
  }

  void SelectTarget(Partition& p) {
    int t = 0, best = 0;
    for (int c = 1; c <= p.cells(); ++c)
      if (p.size[c] > best) {
        best = p.size[c];
        t = c;
      }
    p.target = t;
  }
  // Writes s to d with the target cell cut into a single cell and the rest. s and d must be
  // different objects, and the target needs at least two elements. A target with start 3 and size
  // 4 becomes cells (3, 1) and (4, 3), with a swapped into position 3.
  int Individualize(const Partition& s, Partition& d, int a) {
    const int t = s.target;
    d.elements = s.elements;
    d.start.assign(1, 0);
    d.size.assign(1, 0);
    for (int c = 1; c <= s.cells(); ++c) {
      if (c == t) {
        d.start.push_back(s.start[c]);
        d.size.push_back(1);
        d.start.push_back(s.start[c] + 1);
        d.size.push_back(s.size[c] - 1);
      } else {
        d.start.push_back(s.start[c]);
        d.size.push_back(s.size[c]);
      }
    }
    if (a != 0) {
      for (int i = s.start[t]; i < s.start[t] + s.size[t]; ++i)
        if (d.elements[i] == a) std::swap(d.elements[i], d.elements[s.start[t]]);
    }
    // The single cell keeps number t and is the only splitter for the next Refine.
    active_cols_.assign(1, t);
    return d.elements[s.start[t]];
  }
  int LevelInvariant(int d) {
    std::vector<int> col_cell(n_ + 1, 0), row_cell(rows_ + 1, 0);
    const Partition& p = cols_[d];
    const Partition& r = rowp_[d];
    for (int c = 1; c <= p.cells(); ++c)
      for (int i = 0; i < p.size[c]; ++i) col_cell[p.elements[p.start[c] + i]] = c;
    for (int c = 1; c <= r.cells(); ++c)
      for (int i = 0; i < r.size[c]; ++i) row_cell[r.elements[r.start[c] + i]] = c;
    int v = 0;
    // Each 1 in a chosen column adds column cell times row cell, so column cell 2 meeting row cell
    // 3 adds 6.
    for (int row = 1; row <= rows_; ++row)
      for (int i = 1; i <= d; ++i)
        if (inc_[row][path_[i]] == 1) v = (v + col_cell[path_[i]] * row_cell[row]) % 11111;
    return v;
  }
  static int Cmp(long long a, long long b) { return a > b ? 1 : (a < b ? -1 : 0); }
  // Compares the path so far with the best and first paths by invariant. A level can be equal only
  // if the one above was, and the first difference from the best decides cb_ for all deeper
  // levels. Returns 0 when the node is neither ahead of the best nor level with either path.
  int NodeTest(int k) {
    cur_.invariant[k] = LevelInvariant(k);
    cur_.depth = k;
    const int inv = cur_.invariant[k];
    if (k == 1) {
      eb_[1] = inv == best_.invariant[1];
      cb_[1] = Cmp(inv, best_.invariant[1]);
      ef_[1] = inv == first_.invariant[1];
    } else {
      eb_[k] = eb_[k - 1] == 1 && k <= best_.depth && inv == best_.invariant[k];
      ef_[k] = ef_[k - 1] == 1 && k <= first_.depth && inv == first_.invariant[k];
      if (cb_[k - 1] != 0)
        cb_[k] = cb_[k - 1];
      else
        cb_[k] = k > best_.depth ? 1 : Cmp(inv, best_.invariant[k]);
    }
    ebn_ = eb_[k];
    efn_ = ef_[k];
    cbn_ = cb_[k];
    return cbn_ == 1 || efn_ == 1 || ebn_ == 1;
  }
  // Repeats the test with the refinement hash of the same level, so hash[cur_.depth] must be
  // stored first. It can only withdraw equality or settle a tie, never overturn an earlier
  // difference.
  int RefinementTest() {
    const int k = cur_.depth;
    if (eb_[k] == 1) {
      eb_[k] = k <= best_.depth && cur_.hash[k] == best_.hash[k];
      ebn_ = eb_[k];
    }
    if (ef_[k] == 1) {
      ef_[k] = k <= first_.depth && cur_.hash[k] == first_.hash[k];
      efn_ = ef_[k];
    }
    if (cb_[k] == 0) {
      if (k > best_.depth) {
        cb_[k] = 1;
        cbn_ = 1;
        return 1;
      }
      cb_[k] = Cmp(static_cast<long long>(cur_.hash[k]), static_cast<long long>(best_.hash[k]));
      cbn_ = cb_[k];
    }
    return cbn_ == 1 || efn_ == 1 || ebn_ == 1;
  }
  // The current path is now the best, so it ties with itself at every level; equality with the
  // first path is rebuilt and ends at the first mismatch.
  void ResetBest() {
    const int d = cur_.depth;
    for (int i = 1; i <= d; ++i) {
      eb_[i] = 1;
      cb_[i] = 0;
    }
    const int lo = std::min(d, first_.depth), hi = std::max(d, first_.depth);
    bool same = true;
    for (int i = 1; i <= lo; ++i) {
      if (cur_.invariant[i] != first_.invariant[i] || cur_.hash[i] != first_.hash[i]) same = false;
      ef_[i] = same;
    }
    for (int i = lo + 1; i <= hi; ++i) ef_[i] = 0;
  }
  // Reads the matrix in both leaf orders, row by row. Returns 1 if the first leaf has the 1 at the
  // first difference, 2 if the other has it, and 0 if equal. Only then is leaf_map_ written:
  // column orders 2,1,3 against 1,2,3 map 2 to 1, 1 to 2 and 3 to itself.
  int Compare(const Partition& cr, const Partition& cc, const Partition& rr,
              const Partition& rc) {
    for (int i = 1; i <= rows_; ++i)
      for (int j = 1; j <= n_; ++j) {
        const int a = inc_[cr.elements[i]][cc.elements[j]];
        const int b = inc_[rr.elements[i]][rc.elements[j]];
        if (a != b) return a == 1 ? 1 : 2;
      }
    leaf_map_.assign(n_ + 1, 0);
    for (int j = 1; j <= n_; ++j) leaf_map_[cc.elements[j]] = rc.elements[j];
    return 0;
  }
  // Joins orbits linked by leaf_map_, so it must follow a Compare that returned 0. Returns 1 only
  // if fewer orbits remain: {1},{2},{3} with 1 and 2 exchanged become {1,2},{3}.
  int Merge() {
    for (int c = 1; c <= orbit_.cells(); ++c)
      for (int i = 0; i < orbit_.size[c]; ++i) orbit_of_[orbit_.elements[orbit_.start[c] + i]] = c;
    std::vector<int> visited(n_ + 1, 0);
    Partition fresh;
    fresh.elements.assign(1, 0);
    fresh.start.assign(1, 0);
    fresh.size.assign(1, 0);
    for (int i = 1; i <= n_; ++i) orbit_rep_[i] = 0;
    auto append = [&](int e) {
      const int c = orbit_of_[e];
      for (int u = 0; u < orbit_.size[c]; ++u) {
        const int x = orbit_.elements[orbit_.start[c] + u];
        fresh.elements.push_back(x);
        visited[x] = 1;
      }
    };
    for (int i = 1; i <= n_; ++i) {
      if (visited[i]) continue;
      const int first = fresh.count() + 1;
      // Columns are visited in ascending order, so the representative is the smallest of its
      // orbit.
      orbit_rep_[i] = 1;
      append(i);
      // count() grows as old orbits are appended, so the loop also follows the images of the newly
      // added columns.
      for (int w = first; w <= fresh.count(); ++w)
        if (!visited[leaf_map_[fresh.elements[w]]]) append(leaf_map_[fresh.elements[w]]);
      fresh.start.push_back(first);
      fresh.size.push_back(fresh.count() + 1 - first);
    }
    if (fresh.cells() < orbit_.cells()) {
      orbit_ = fresh;
      for (int c = 1; c <= orbit_.cells(); ++c)
        for (int i = 0; i < orbit_.size[c]; ++i) orbit_of_[orbit_.elements[orbit_.start[c] + i]] = c;
      return 1;
    }
    return 0;
  }
  // Thins the targets to one column per orbit, using only generators that fix each column chosen
  // so far; others could lead to a different node.
  void KeepReps(int level) {
    const int m = path_[51];
    std::vector<int> visited(n_ + 1, 0), rep(n_ + 1, 0);
    for (int i = 1; i <= n_; ++i) {
      if (visited[i]) continue;
      rep[i] = 1;
      visited[i] = 1;
      std::vector<int> queue{i};
      for (std::size_t q = 0; q < queue.size(); ++q) {
        const int x = queue[q];
        for (const auto& gen : gens_) {
          bool fixes = true;
          for (int u = 1; u <= m; ++u) fixes = fixes && gen[path_[u]] == path_[u];
          if (!fixes) continue;
          // Follows the generator's cycle from x until it returns, queueing new columns so that
          // the other generators are applied to them too.
          int y = gen[x];
          for (int steps = 0; steps <= n_ && y != x; ++steps, y = gen[y])
            if (!visited[y]) {
              visited[y] = 1;
              queue.push_back(y);
            }
        }
      }
    }
    std::vector<int> kept;
    for (int x : targets_[level])
      if (rep[x]) kept.push_back(x);
    targets_[level] = kept;
  }
  // Returns m when the two paths agree throughout.
  int FirstDiff(int m) {
    for (int i = 1; i <= m; ++i)
      if (path_[i] != best_path_[i]) return i;
    return m;
  }

  int n_, rows_;
  const std::vector<std::vector<std::uint8_t>>& inc_;
  std::vector<Partition> cols_, rowp_;
  Partition orbit_, first_cols_, best_cols_, first_rows_, best_rows_;
  // path_[1..] holds the chosen columns and path_[51] their number.
  std::vector<int> orbit_of_, orbit_rep_, path_, first_path_, best_path_, leaf_map_;
  std::vector<std::vector<int>> targets_, gens_;
  // Per level: eb_ and ef_ are 1 while the path ties with the best and first paths; cb_ is 1, 0 or
  // -1 as it is ahead of, level with or behind the best.
  std::vector<int> active_rows_, active_cols_, eb_, ef_, cb_;
  int ebn_ = 0, efn_ = 0, cbn_ = 0;
  bool first_round_ = false;
  std::uint64_t hash_ = 0;
  Record cur_, first_, best_;
};

}  // namespace sdcodes::refmodel
