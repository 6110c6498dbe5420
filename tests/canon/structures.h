// Incidence structures with much symmetry and little for refinement to see:
// cyclic designs from difference sets, complete designs, and the edge sets
// of strongly regular graphs (the 4x4 rook's graph and the Shrikhande graph
// share all parameters but are not isomorphic).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sdcodes::canontest {

struct NamedStructure {
  std::string name;
  int n;
  std::vector<std::uint64_t> words;  // coordinate c (1-based) = bit n - c
};

inline std::uint64_t PointSet(int n, const std::vector<int>& points) {  // 0-based points
  std::uint64_t w = 0;
  for (int p : points) w |= std::uint64_t{1} << (n - 1 - p);
  return w;
}

// Translates of the base blocks modulo n.
inline std::vector<std::uint64_t> Develop(int n, const std::vector<std::vector<int>>& bases) {
  std::vector<std::uint64_t> out;
  for (const auto& base : bases)
    for (int t = 0; t < n; ++t) {
      std::vector<int> block;
      for (int x : base) block.push_back((x + t) % n);
      out.push_back(PointSet(n, block));
    }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

inline std::vector<std::uint64_t> AllSubsets(int n, int k) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t w = 0; w < (std::uint64_t{1} << n); ++w)
    if (__builtin_popcountll(w) == k) out.push_back(w);
  return out;
}

// Edges of a Cayley graph on Z_a x Z_b with the given connection set.
inline std::vector<std::uint64_t> CayleyEdges(int a, int b,
                                              const std::vector<std::pair<int, int>>& set) {
  const int n = a * b;
  std::vector<std::uint64_t> out;
  for (int x = 0; x < a; ++x)
    for (int y = 0; y < b; ++y)
      for (auto [dx, dy] : set) {
        const int u = x * b + y;
        const int v = ((x + dx) % a) * b + (y + dy) % b;
        if (u < v) out.push_back(PointSet(n, {u, v}));
      }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

inline std::vector<int> QuadraticResidues(int p) {
  std::vector<int> r;
  for (int x = 1; x < p; ++x) r.push_back(x * x % p);
  std::sort(r.begin(), r.end());
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

inline std::vector<NamedStructure> SymmetricStructures() {
  std::vector<NamedStructure> out;
  out.push_back({"PG(2,2)", 7, Develop(7, {{0, 1, 3}})});
  out.push_back({"PG(2,3)", 13, Develop(13, {{0, 1, 3, 9}})});
  out.push_back({"PG(2,4)", 21, Develop(21, {{0, 1, 4, 14, 16}})});
  out.push_back({"PG(2,5)", 31, Develop(31, {{1, 5, 11, 24, 25, 27}})});
  out.push_back({"PG(3,2) planes", 15, Develop(15, {{0, 1, 2, 4, 5, 8, 10}})});
  out.push_back({"Paley 2-(11,5,2)", 11, Develop(11, {QuadraticResidues(11)})});
  out.push_back({"Paley 2-(19,9,4)", 19, Develop(19, {QuadraticResidues(19)})});
  out.push_back({"Paley 2-(23,11,5)", 23, Develop(23, {QuadraticResidues(23)})});
  out.push_back({"STS(13)", 13, Develop(13, {{0, 1, 4}, {0, 2, 7}})});
  out.push_back({"pairs of 8", 8, AllSubsets(8, 2)});
  out.push_back({"triples of 9", 9, AllSubsets(9, 3)});
  out.push_back({"rook 4x4", 16,
                 CayleyEdges(4, 4, {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {2, 0}, {3, 0}})});
  out.push_back({"Shrikhande", 16,
                 CayleyEdges(4, 4, {{0, 1}, {0, 3}, {1, 0}, {3, 0}, {1, 1}, {3, 3}})});
  out.push_back({"cycle 17", 17, Develop(17, {{0, 1}})});
  out.push_back({"Paley graph 13", 13, [] {
                   std::vector<std::vector<int>> bases;
                   for (int r : QuadraticResidues(13)) bases.push_back({0, r});
                   return Develop(13, bases);
                 }()});
  return out;
}

}  // namespace sdcodes::canontest
