#include "sdcodes/estimate/sampling.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>
#include <numeric>

namespace sdcodes::estimate {

Random SeededRandom(std::uint64_t seed, std::uint64_t stream) {
  Random r{seed * 0x9E3779B97F4A7C15ull ^ (stream + 0x632BE59BD9B4E019ull)};
  NextRandom(r);
  return r;
}

std::uint64_t NextRandom(Random& random) {
  std::uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t RandomBelow(Random& random, std::uint64_t bound) {
  // Rejects the top partial copy of [0, bound) in the 64-bit range.
  const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
  for (;;) {
    const std::uint64_t x = NextRandom(random);
    if (x < limit) return x % bound;
  }
}

bool StratumKey::operator<(const StratumKey& other) const {
  if (weight2_class != other.weight2_class) return weight2_class < other.weight2_class;
  if (aut_decade != other.aut_decade) return aut_decade < other.aut_decade;
  return block < other.block;
}

int Weight2Class(long long a2) {
  return static_cast<int>(std::clamp<long long>(a2, 0, kWeight2Classes - 1));
}

int AutDecade(const std::string& aut_order) {
  const int digits = static_cast<int>(aut_order.size());
  return std::clamp(digits - 1, 0, kLastAutDecade);
}

std::vector<Stratum> BuildStrata(const std::vector<CodeRecord>& records,
                                 const std::vector<int>& members, int planned_sample,
                                 int max_blocks) {
  std::map<StratumKey, std::vector<int>> by_key;
  for (int i : members) {
    StratumKey key;
    key.weight2_class = Weight2Class(records[i].weights[0]);
    key.aut_decade = AutDecade(records[i].aut_order);
    by_key[key].push_back(i);
  }
  // A sample of N codes keeps at most N / kCodesPerStratum strata: while
  // there are more, the two neighbours (next decades of |Aut| of one class
  // of A2, else the next classes of A2) of smallest joint mass (sum of
  // 1/|Aut|) are merged.  The strata of small groups, whose codes have the
  // most children, stay apart longest; those of large groups, which yield
  // little, are pooled first.
  std::vector<Stratum> merged;
  std::vector<double> mass;
  for (auto& [key, codes] : by_key) {
    double m = 0;
    for (int i : codes) m += 1.0 / std::max(1.0, std::strtod(records[i].aut_order.c_str(), nullptr));
    merged.push_back(Stratum{key, std::move(codes)});
    mass.push_back(m);
  }
  const std::size_t most = std::max(1, planned_sample / kCodesPerStratum);
  while (merged.size() > most) {
    std::size_t best = merged.size();
    double best_mass = 0;
    for (int pass = 0; pass < 2 && best == merged.size(); ++pass) {
      for (std::size_t h = 0; h + 1 < merged.size(); ++h) {
        const bool same_class = merged[h].key.weight2_class == merged[h + 1].key.weight2_class;
        if (pass == 0 && !same_class) continue;
        const double joint = mass[h] + mass[h + 1];
        if (best == merged.size() || joint < best_mass) {
          best = h;
          best_mass = joint;
        }
      }
    }
    std::vector<int>& into = merged[best].members;
    into.insert(into.end(), merged[best + 1].members.begin(), merged[best + 1].members.end());
    std::sort(into.begin(), into.end());
    mass[best] += mass[best + 1];
    merged.erase(merged.begin() + best + 1);
    mass.erase(mass.begin() + best + 1);
  }
  std::vector<Stratum> strata;
  const double share = members.empty() ? 0 : static_cast<double>(planned_sample) / members.size();
  for (Stratum& m : merged) {
    const int expected = static_cast<int>(share * m.members.size());
    const int blocks = std::clamp(expected / kBlockSample, 1, std::max(1, max_blocks));
    for (int b = 0; b < blocks; ++b) {
      Stratum s;
      s.key = m.key;
      s.key.block = b;
      const std::size_t from = m.members.size() * b / blocks;
      const std::size_t to = m.members.size() * (b + 1) / blocks;
      s.members.assign(m.members.begin() + from, m.members.begin() + to);
      strata.push_back(std::move(s));
    }
  }
  return strata;
}

std::vector<int> Allocate(const std::vector<int>& sizes, const std::vector<double>& given_weight,
                          int total, const std::vector<int>& floor) {
  const std::size_t h_count = sizes.size();
  // Without any positive weight (nothing seen yet): in proportion to size.
  std::vector<double> weight = given_weight;
  if (std::none_of(weight.begin(), weight.end(), [](double w) { return w > 0; })) {
    weight.assign(sizes.begin(), sizes.end());
  }
  std::vector<int> least(h_count);
  for (std::size_t h = 0; h < h_count; ++h) {
    least[h] = std::min(sizes[h], std::max(2, floor.empty() ? 0 : floor[h]));
  }
  // The shares in proportion to the weights of the strata not yet fixed:
  // a stratum whose share exceeds its size is taken whole, then one whose
  // share is below its least size gets that, and the rest is shared again.
  std::vector<int> fixed(h_count, -1);
  std::vector<double> share(h_count, 0);
  for (;;) {
    double free_weight = 0;
    double free_total = total;
    for (std::size_t h = 0; h < h_count; ++h) {
      if (fixed[h] >= 0) {
        free_total -= fixed[h];
      } else {
        free_weight += std::max(weight[h], 0.0);
      }
    }
    free_total = std::max(free_total, 0.0);
    for (std::size_t h = 0; h < h_count; ++h) {
      if (fixed[h] < 0) {
        share[h] = free_weight > 0 ? free_total * std::max(weight[h], 0.0) / free_weight : 0;
      }
    }
    bool changed = false;
    for (std::size_t h = 0; h < h_count; ++h) {
      if (fixed[h] < 0 && share[h] > sizes[h]) {
        fixed[h] = sizes[h];
        changed = true;
      }
    }
    if (changed) continue;
    for (std::size_t h = 0; h < h_count; ++h) {
      if (fixed[h] < 0 && share[h] < least[h]) {
        fixed[h] = least[h];
        changed = true;
      }
    }
    if (!changed) break;
  }
  std::vector<int> n(h_count);
  for (std::size_t h = 0; h < h_count; ++h) {
    n[h] = fixed[h] >= 0 ? fixed[h]
                         : std::clamp(static_cast<int>(std::lround(share[h])), least[h], sizes[h]);
  }
  return n;
}

std::vector<int> DrawWithoutReplacement(const std::vector<int>& from, int count,
                                        Random& random) {
  if (count >= static_cast<int>(from.size())) return from;
  // Partial Fisher-Yates over positions, then back into list order.
  std::vector<int> position(from.size());
  std::iota(position.begin(), position.end(), 0);
  for (int i = 0; i < count; ++i) {
    const std::size_t j = i + RandomBelow(random, from.size() - i);
    std::swap(position[i], position[j]);
  }
  position.resize(count);
  std::sort(position.begin(), position.end());
  std::vector<int> drawn;
  drawn.reserve(count);
  for (int p : position) drawn.push_back(from[p]);
  return drawn;
}

}  // namespace sdcodes::estimate
