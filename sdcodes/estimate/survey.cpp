#include "sdcodes/estimate/survey.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <tuple>

#include "sdcodes/estimate/quantities.h"
#include "sdcodes/estimate/sampling.h"

namespace sdcodes::estimate {

namespace {

// Children of a sampled code, drawn in strata of their own: all of them,
// or `draws` draws with replacement, child j with probability p_j, half
// uniform and half its share of the stratum's mass (1/|Aut| over the sum
// of 1/|Aut|: the codes of small groups carry the most mass and, near the
// end of a classification, the most children).  A child drawn twice is run once
// and counted twice.
struct ChildStratum {
  double size = 0;
  std::vector<int> nodes;
  bool whole = true;
  int draws = 0;
  std::vector<double> probability;  // per node: p_j
  std::vector<int> multiplicity;    // per node: times drawn
};

// A sampled code: the input of its runs, where it stands in the sample,
// what its own runs yielded and the sample of its children.
struct Node {
  CodeRecord code;
  int depth = 0;
  double weight = 1;  // product of N/n down to this code: how much it stands for
  int top = 0;        // index of its input code among the sampled ones
  Tally own{};
  double spent = 0;   // the work of its own runs: 1 per run plus the codes they wrote
  std::vector<CodeRecord> children;  // until they are sampled
  std::vector<ChildStratum> strata;
};

struct Survey {
  SurveyOptions options;
  PoolSettings pool;
  int steps = 1;   // distance-6 steps from the list to the target
  int list_k = 0;
  std::vector<Node> nodes;
  SurveyResult result;
  // The top stage, once drawn: N_h, the nodes of every round and stratum,
  // and the weight of the pilot's estimate.
  std::vector<int> sizes;
  std::vector<std::vector<std::vector<int>>> tops;
  double alpha = 0;
  bool everything = false;
};

bool IsFinalStep(const Survey& s, const Node& node) { return node.depth == s.steps - 1; }

// The runs of one sampled code.
std::vector<Job> JobsOf(const Survey& s, const Node& node) {
  std::vector<Job> jobs;
  const std::string input = RecordText(node.code);
  if (s.options.route == Route::kDistance4) {
    jobs.push_back(Job{4, 0, 0, input});
    return jobs;
  }
  Job d6{6, IsFinalStep(s, node) ? s.options.target : node.code.k + 1, 0, input};
  if (IsFinalStep(s, node)) d6.min_distance = s.options.min_distance;
  jobs.push_back(d6);
  return jobs;
}

TargetCode AsTargetCode(const CodeRecord& c) {
  TargetCode t;
  t.n = c.n;
  t.aut_order = std::strtod(c.aut_order.c_str(), nullptr);
  t.weights = c.weights;
  t.type = CodeType(c);
  return t;
}

// What one finished run adds to its code.
void Absorb(Survey& s, Node& node, const Job& job, JobOutput& out) {
  // The cost the allocation weighs: not the CPU time, which would make
  // the sample depend on the load of the machine, but what the run did.
  node.spent += 1.0 + static_cast<double>(out.codes.records.size());
  node.own[job.distance == 4 ? kCpuD4 : kCpuD6] += out.cpu_seconds;
  node.own[kCpu] += out.cpu_seconds;
  const bool final_codes = job.distance == 4 || IsFinalStep(s, node);
  if (!final_codes) {
    if (s.options.route == Route::kCensus && node.depth == 0) {
      // Each child C at n+2 is one code C + i2 of length n+4 with d = 2:
      // one more word of weight 2, and a group larger by 2 (A2 + 1) (the
      // twin pairs of a self-dual code are disjoint, so C is C0 plus A2
      // copies of i2 and its group is Aut C0 times the signed permutations
      // of the copies, of order 2^A2 A2!).
      for (const CodeRecord& c : out.codes.records) {
        TargetCode t = AsTargetCode(c);
        t.n = c.n + 2;
        t.aut_order *= 2.0 * static_cast<double>(c.weights[0] + 1);
        t.weights = {c.weights[0] + 1, c.weights[1] + c.weights[0], c.weights[2],
                     c.weights[3]};
        t.type = 1;
        AddTargetCode(node.own, t);
      }
    }
    node.children = std::move(out.codes.records);
    return;
  }
  for (const CodeRecord& c : out.codes.records) {
    const TargetCode t = AsTargetCode(c);
    const int d = MinimumDistance(t.weights);
    // The census takes d = 2 and d = 4 from their own routes (the first
    // step, the distance-4 program); the distance-6 program adds the codes
    // of distance 6 and more.
    if (s.options.route == Route::kCensus && job.distance == 6 && d < 6) continue;
    if (s.options.min_distance > 0 && d < s.options.min_distance) continue;
    AddTargetCode(node.own, t);
    node.own[kBytesWithMatrices] += static_cast<double>(MRecordBytes(c) + SRecordBytes(c));
    node.own[kBytesWithoutMatrices] += static_cast<double>(SRecordBytes(c));
  }
}

// Runs every code of the frontier and, stage after stage, a sample of the
// children, until the target.  children_budget: codes drawn at every later
// stage in this round.
bool RunRound(Survey& s, std::vector<int> frontier, double children_budget,
              const std::string& label) {
  for (int stage = 0; !frontier.empty(); ++stage) {
    std::vector<Job> jobs;
    std::vector<int> job_node;
    for (int i : frontier) {
      for (Job& j : JobsOf(s, s.nodes[i])) {
        jobs.push_back(std::move(j));
        job_node.push_back(i);
      }
    }
    s.result.sampled[stage] += static_cast<int>(frontier.size());
    s.result.runs += static_cast<int>(jobs.size());
    const std::string round = label + ", stage " + std::to_string(stage + 1) + " of " +
                              std::to_string(s.options.route == Route::kDistance4 ? 1 : s.steps);
    const bool complete = RunJobs(jobs, s.pool, round, [&](std::size_t j, JobOutput& out) {
      if (!out.failure.empty()) {
        if (s.result.failure.empty()) {
          s.result.failure = "the run of code " + s.nodes[job_node[j]].code.serial + " (stage " +
                             std::to_string(stage + 1) + ") failed: " + out.failure;
        }
        return;
      }
      s.result.cpu_spent += out.cpu_seconds;
      Absorb(s, s.nodes[job_node[j]], jobs[j], out);
    });
    if (!complete) {
      s.result.interrupted = true;
      return false;
    }
    if (!s.result.failure.empty()) return false;
    if (s.options.route == Route::kDistance4) break;
    // The children's sample: the budget goes to the codes in proportion to
    // their number of children times the square root of their weight (the
    // allocation that minimises the variance of the second stage for its
    // cost when the spread within families is alike), at least two each.
    std::vector<int> next;
    const int steps_left = s.steps - 1 - stage;
    double scale = 0;
    for (int i : frontier) {
      Node& node = s.nodes[i];
      auto& ch = node.children;
      if (s.options.min_distance > 0) {
        std::erase_if(ch, [&](const CodeRecord& c) {
          return !CanReach(MinimumDistance(c.weights), steps_left, s.options.min_distance);
        });
      }
      scale += ch.size() * std::sqrt(node.weight);
    }
    scale = scale > 0 ? children_budget / scale : 0;
    for (int i : frontier) {
      std::vector<CodeRecord> children = std::move(s.nodes[i].children);
      s.nodes[i].children.clear();
      if (children.empty()) continue;
      const int family = static_cast<int>(children.size());
      const int want = std::clamp(
          static_cast<int>(std::lround(scale * family * std::sqrt(s.nodes[i].weight))),
          std::min(family, 2), family);
      // Strata of the children: with words of weight 2 or without.
      std::vector<std::vector<int>> groups(2);
      for (int c = 0; c < family; ++c) groups[children[c].weights[0] > 0 ? 1 : 0].push_back(c);
      std::erase_if(groups, [](const std::vector<int>& g) { return g.empty(); });
      std::vector<int> sizes;
      for (const auto& g : groups) sizes.push_back(static_cast<int>(g.size()));
      const std::vector<int> take =
          Allocate(sizes, std::vector<double>(sizes.begin(), sizes.end()), want, {});
      Random random = SeededRandom(s.options.seed, 0x5EED0000ull + static_cast<std::uint64_t>(i));
      auto add_child = [&](ChildStratum& cs, int c, double weight) {
        Node child;
        child.code = std::move(children[c]);
        child.depth = s.nodes[i].depth + 1;
        child.weight = weight;
        child.top = s.nodes[i].top;
        cs.nodes.push_back(static_cast<int>(s.nodes.size()));
        next.push_back(static_cast<int>(s.nodes.size()));
        s.nodes.push_back(std::move(child));
      };
      for (std::size_t g = 0; g < groups.size(); ++g) {
        ChildStratum cs;
        cs.size = static_cast<double>(groups[g].size());
        if (take[g] >= static_cast<int>(groups[g].size())) {
          for (int c : groups[g]) add_child(cs, c, s.nodes[i].weight);
        } else {
          cs.whole = false;
          cs.draws = take[g];
          // 1/|Aut| relative to the largest share, so that nothing underflows.
          double smallest = 0;
          for (int c : groups[g]) {
            const double aut = std::strtod(children[c].aut_order.c_str(), nullptr);
            smallest = smallest == 0 ? aut : std::min(smallest, aut);
          }
          // Half of the probability uniform, half by mass (a defensive
          // mixture): a child of a large group that has many children
          // anyway is never drawn with less than half the uniform chance.
          double mass = 0;
          for (int c : groups[g]) mass += smallest / std::strtod(children[c].aut_order.c_str(), nullptr);
          std::vector<double> cumulative;
          double total = 0;
          for (int c : groups[g]) {
            const double share = smallest / std::strtod(children[c].aut_order.c_str(), nullptr);
            total += 0.5 / groups[g].size() + 0.5 * share / mass;
            cumulative.push_back(total);
          }
          std::vector<int> times(groups[g].size(), 0);
          for (int d = 0; d < take[g]; ++d) {
            const double u = static_cast<double>(NextRandom(random) >> 11) * 0x1.0p-53 * total;
            const std::size_t j = std::min<std::size_t>(
                std::upper_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin(),
                groups[g].size() - 1);
            ++times[j];
          }
          for (std::size_t j = 0; j < groups[g].size(); ++j) {
            if (times[j] == 0) continue;
            const double share = (cumulative[j] - (j > 0 ? cumulative[j - 1] : 0)) / total;
            cs.probability.push_back(share);
            cs.multiplicity.push_back(times[j]);
            add_child(cs, groups[g][j], s.nodes[i].weight / (take[g] * share));
          }
        }
        s.nodes[i].strata.push_back(std::move(cs));
      }
    }
    frontier = std::move(next);
  }
  return true;
}

// The estimate of a sampled code's own total, from its runs and its
// children's sample (the nodes of later stages come after their parents,
// so one backward pass finishes every child before its parent).
std::vector<Estimate> NodeEstimates(const Survey& s) {
  std::vector<Estimate> e(s.nodes.size());
  for (std::size_t i = s.nodes.size(); i-- > 0;) {
    const Node& node = s.nodes[i];
    std::vector<StratumSample> strata;
    Estimate drawn;  // the strata drawn with replacement
    for (const ChildStratum& cs : node.strata) {
      if (!cs.whole) {
        // Hansen and Hurwitz: the mean of y_j / p_j over the draws, and
        // its variance estimate from their spread, which covers the later
        // stages too.
        const double m = cs.draws;
        for (int q = 0; q < kQuantityCount; ++q) {
          double sum = 0;
          for (std::size_t j = 0; j < cs.nodes.size(); ++j) {
            sum += cs.multiplicity[j] * e[cs.nodes[j]].total[q] / cs.probability[j];
          }
          const double mean = sum / m;
          double squares = 0;
          for (std::size_t j = 0; j < cs.nodes.size(); ++j) {
            const double d = e[cs.nodes[j]].total[q] / cs.probability[j] - mean;
            squares += cs.multiplicity[j] * d * d;
          }
          const double variance = m > 1 ? squares / (m * (m - 1)) : 0;
          drawn.total[q] += mean;
          drawn.variance[q] += variance;
          drawn.df_weight[q] += m > 1 ? variance * variance / (m - 1) : 0;
        }
        continue;
      }
      StratumSample ss;
      ss.size = cs.size;
      for (int c : cs.nodes) ss.units.push_back(e[c]);
      strata.push_back(std::move(ss));
    }
    e[i] = StratifiedTotal(strata);
    AddEstimate(e[i], drawn);
    for (int q = 0; q < kQuantityCount; ++q) e[i].total[q] += node.own[q];
  }
  return e;
}

std::vector<double> SpentByTop(const Survey& s, std::size_t tops) {
  std::vector<double> spent(tops, 0);
  for (const Node& node : s.nodes) spent[node.top] += node.spent;
  return spent;
}

// A simple random sample of count codes of the stratum, drawn from the
// generator of (seed, stream).
std::vector<int> DrawStratum(const Stratum& stratum, int count, std::uint64_t seed,
                             std::uint64_t stream) {
  Random random = SeededRandom(seed, stream);
  return DrawWithoutReplacement(stratum.members, count, random);
}

// The estimate of the whole list: the strata taken whole, plus alpha times
// the pilot's estimate and 1 - alpha times the main sample's.
Estimate Combined(const Survey& s) {
  const std::vector<Estimate> e = NodeEstimates(s);
  auto round_total = [&](int round) {
    std::vector<StratumSample> top_strata;
    for (std::size_t h = 0; h < s.sizes.size(); ++h) {
      if (s.tops[round][h].empty()) continue;
      StratumSample ss;
      ss.size = s.sizes[h];
      for (int i : s.tops[round][h]) ss.units.push_back(e[i]);
      top_strata.push_back(std::move(ss));
    }
    return StratifiedTotal(top_strata);
  };
  Estimate result = round_total(0);
  if (!s.everything) {
    const Estimate pilot_estimate = round_total(1);
    const Estimate main_estimate = round_total(2);
    for (int q = 0; q < kQuantityCount; ++q) {
      result.total[q] += s.alpha * pilot_estimate.total[q] + (1 - s.alpha) * main_estimate.total[q];
      result.variance[q] += s.alpha * s.alpha * pilot_estimate.variance[q] +
                            (1 - s.alpha) * (1 - s.alpha) * main_estimate.variance[q];
      const double a2 = s.alpha * s.alpha, b2 = (1 - s.alpha) * (1 - s.alpha);
      result.df_weight[q] +=
          a2 * a2 * pilot_estimate.df_weight[q] + b2 * b2 * main_estimate.df_weight[q];
    }
  }
  return result;
}

}  // namespace

bool CanReach(int min_distance_now, int steps, int min_distance) {
  return min_distance_now + 2 * steps >= min_distance;
}

SurveyResult RunSurvey(const std::vector<CodeRecord>& list, const SurveyOptions& options,
                       const PoolSettings& pool) {
  const auto start = std::chrono::steady_clock::now();
  const auto shared = std::make_shared<Survey>();
  Survey& s = *shared;
  s.options = options;
  s.pool = pool;
  s.list_k = list.empty() ? 0 : list[0].k;
  if (options.route == Route::kDistance6) s.steps = options.target - s.list_k;
  if (options.route == Route::kCensus) s.steps = 2;
  s.result.sampled.assign(s.steps, 0);
  // Codes that cannot lead to a code of the minimum distance asked for
  // yield nothing: they are left out of the frame, not estimated.
  std::vector<int> eligible;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    if (options.min_distance == 0 ||
        CanReach(MinimumDistance(list[i].weights), s.steps, options.min_distance)) {
      eligible.push_back(i);
    }
  }
  s.result.eligible = static_cast<int>(eligible.size());
  const std::vector<Stratum> strata = BuildStrata(list, eligible, options.sample, options.blocks);
  s.result.strata = static_cast<int>(strata.size());
  std::vector<int> sizes;
  for (const Stratum& st : strata) sizes.push_back(static_cast<int>(st.members.size()));
  const int sample = std::min(options.sample, s.result.eligible);
  const double per_code_children =
      options.children > 0 ? static_cast<double>(options.children) / options.sample : 4.0;

  // Two rounds, each a stratified sample of its own.  The pilot, in
  // proportion to the sizes, measures the spread and the cost of every
  // stratum; the main sample is then drawn afresh (independently of the
  // pilot) by Neyman's allocation with costs: n_h in proportion to
  // N_h S_h / sqrt(c_h).  Reusing the pilot's codes in the main estimate
  // would bias it: a stratum whose pilot drew its rare large codes gets
  // more codes that dilute them, one whose pilot missed them keeps its low
  // values.  The two estimates are instead combined with a weight fixed
  // before anything ran, alpha = pilot / (pilot + main): both are unbiased and
  // uncorrelated (the main one is unbiased whatever the pilot saw), so
  // alpha T_pilot + (1 - alpha) T_main is unbiased with the variance
  // alpha^2 V_pilot + (1 - alpha)^2 V_main.  Strata of at most
  // kWholeStratum codes are taken whole (once, outside both rounds).
  // A sample as large as the list takes everything in one round.
  const bool everything = sample >= s.result.eligible;
  std::vector<bool> whole(strata.size(), everything);
  std::vector<int> sampled_sizes = sizes;
  int rest = sample;  // codes of the two rounds
  for (std::size_t h = 0; h < strata.size(); ++h) {
    if (sizes[h] <= kWholeStratum) whole[h] = true;
    if (whole[h]) {
      sampled_sizes[h] = 0;  // out of both rounds' allocations
      rest -= sizes[h];
    }
  }
  int pilot_total = 0;
  if (!everything) {
    pilot_total = options.pilot > 0
                      ? options.pilot
                      : std::max(static_cast<int>(2 * strata.size()), rest / 5);
    pilot_total = std::clamp(pilot_total, 0, std::max(rest / 2, 0));
  }
  const double alpha =
      everything || rest <= 0 ? 0 : static_cast<double>(pilot_total) / rest;

  // tops[round][h]: the nodes of the codes of stratum h drawn in a round
  // (round 0: the strata taken whole, 1: pilot, 2: main).
  std::vector<std::vector<std::vector<int>>> tops(
      3, std::vector<std::vector<int>>(strata.size()));
  int top_count = 0;
  auto add_round = [&](int round, const std::vector<int>& count) {
    std::vector<int> frontier;
    for (std::size_t h = 0; h < strata.size(); ++h) {
      if (count[h] == 0) continue;
      const std::vector<int> drawn =
          DrawStratum(strata[h], count[h], options.seed, 3 * h + static_cast<std::uint64_t>(round));
      for (int code : drawn) {
        Node node;
        node.code = list[code];
        node.weight = static_cast<double>(sizes[h]) / drawn.size();
        node.top = top_count++;
        tops[round][h].push_back(static_cast<int>(s.nodes.size()));
        frontier.push_back(static_cast<int>(s.nodes.size()));
        s.nodes.push_back(std::move(node));
      }
    }
    return frontier;
  };
  std::vector<int> take(strata.size(), 0);
  for (std::size_t h = 0; h < strata.size(); ++h) take[h] = whole[h] ? sizes[h] : 0;
  std::vector<int> frontier = add_round(0, take);
  bool ok = frontier.empty() ||
            RunRound(s, frontier, per_code_children * frontier.size(), "whole strata");
  std::vector<int> pilot(strata.size(), 0);
  if (ok && !everything) {
    const std::vector<double> by_size(sampled_sizes.begin(), sampled_sizes.end());
    pilot = Allocate(sampled_sizes, by_size, std::max(pilot_total, 0), {});
    frontier = add_round(1, pilot);
    ok = frontier.empty() || RunRound(s, frontier, per_code_children * frontier.size(), "pilot");
  }
  if (ok && !everything) {
    const std::vector<Estimate> e = NodeEstimates(s);
    const std::vector<double> spent = SpentByTop(s, top_count);
    double mean_cost = 0;
    int pilot_codes = 0;
    for (std::size_t h = 0; h < strata.size(); ++h) {
      for (int i : tops[1][h]) {
        mean_cost += spent[s.nodes[i].top];
        ++pilot_codes;
      }
    }
    mean_cost = pilot_codes > 0 ? mean_cost / pilot_codes : 0;
    // The spread that matters is a compromise of the number of codes and
    // their mass: S_h^2 is the sum of the two relative variances (each
    // spread over the pilot's estimate of its total), so that neither the
    // codes of large groups (many codes, little mass) nor those of small
    // ones (much mass) are starved.
    const Estimate pilot_estimate = [&] {
      std::vector<StratumSample> ps;
      for (std::size_t h = 0; h < strata.size(); ++h) {
        StratumSample ss;
        ss.size = whole[h] ? sizes[h] : sampled_sizes[h];
        for (int r = 0; r < 2; ++r) {
          for (int i : tops[r][h]) ss.units.push_back(e[i]);
        }
        ps.push_back(std::move(ss));
      }
      return StratifiedTotal(ps);
    }();
    std::vector<double> weight(strata.size(), 0);
    for (std::size_t h = 0; h < strata.size(); ++h) {
      const std::vector<int>& t = tops[1][h];
      if (t.empty()) continue;
      double cost = 0;
      for (int i : t) cost += spent[s.nodes[i].top];
      // The values whose spread is weighed: the residuals y - R x of the
      // ratio estimate the survey is for, or else the codes and the mass.
      std::vector<std::function<double(const Estimate&)>> values;
      std::vector<double> totals;
      if (options.ratio_of >= 0) {
        const double r = pilot_estimate.total[options.ratio_to] > 0
                             ? pilot_estimate.total[options.ratio_of] /
                                   pilot_estimate.total[options.ratio_to]
                             : 0;
        values.push_back([&options, r](const Estimate& u) {
          return u.total[options.ratio_of] - r * u.total[options.ratio_to];
        });
        totals.push_back(pilot_estimate.total[options.ratio_of]);
      } else {
        for (int q : {static_cast<int>(kCodes), static_cast<int>(kMass)}) {
          values.push_back([q](const Estimate& u) { return u.total[q]; });
          totals.push_back(pilot_estimate.total[q]);
        }
      }
      double relative_variance = 0;
      for (std::size_t v = 0; v < values.size(); ++v) {
        if (totals[v] <= 0) continue;
        const int q = options.ratio_of >= 0 ? options.ratio_of : (v == 0 ? kCodes : kMass);
        double sum = 0, level = 0;
        for (int i : t) {
          sum += values[v](e[i]);
          level += e[i].total[q];
        }
        const double mean = sum / t.size();
        level /= t.size();
        double squares = 0;
        for (int i : t) squares += (values[v](e[i]) - mean) * (values[v](e[i]) - mean);
        // At least 30 % of the stratum's mean (of a residual: 10 % of the
        // mean value): a pilot that saw two alike codes must not starve its
        // stratum.
        const double spread = std::max(t.size() > 1 ? std::sqrt(squares / (t.size() - 1)) : 0.0,
                                       (options.ratio_of >= 0 ? 0.1 : 0.3) * level);
        relative_variance += (spread / totals[v]) * (spread / totals[v]);
      }
      const double c = std::max(cost / t.size(), 0.1 * mean_cost) + 1e-3;
      weight[h] = sampled_sizes[h] * std::sqrt(relative_variance) / std::sqrt(c);
    }
    // Half of the sample by these weights, half in proportion to the
    // sizes (a defensive mixture): a stratum whose pilot happened to see
    // only small codes still gets half its proportional share, so that the
    // rare large codes the pilot missed are looked for.
    double weight_sum = 0, size_sum = 0;
    for (std::size_t h = 0; h < strata.size(); ++h) {
      weight_sum += weight[h];
      size_sum += sampled_sizes[h];
    }
    for (std::size_t h = 0; h < strata.size(); ++h) {
      weight[h] = (weight_sum > 0 ? 0.5 * weight[h] / weight_sum : 0) +
                  (size_sum > 0 ? 0.5 * sampled_sizes[h] / size_sum : 0);
    }
    const std::vector<int> main =
        Allocate(sampled_sizes, weight, std::max(rest - pilot_total, 2), {});
    frontier = add_round(2, main);
    ok = frontier.empty() || RunRound(s, frontier, per_code_children * frontier.size(), "sample");
  }
  s.result.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) return s.result;
  s.sizes = sizes;
  s.tops = tops;
  s.alpha = alpha;
  s.everything = everything;
  s.result.variance_of = [shared](const Tally& a) {
    for (Node& node : shared->nodes) {
      double x = 0;
      for (int q = 0; q < kLinear; ++q) x += a[q] * node.own[q];
      node.own[kLinear] = x;
    }
    const Estimate e = Combined(*shared);
    return std::make_pair(e.variance[kLinear], e.df_weight[kLinear]);
  };
  s.result.estimate = Combined(s);
  const Estimate& t = s.result.estimate;
  s.result.has_ratio_d4plus = options.known_mass_d4plus > 0 && t.total[kMassD4Plus] > 0;
  s.result.has_ratio_d4 = options.known_weight4_sum > 0 && t.total[kWeight4SumD4] > 0;
  if (s.result.has_ratio_d4plus || s.result.has_ratio_d4) {
    const double r1 = s.result.has_ratio_d4plus ? t.total[kCodesD4Plus] / t.total[kMassD4Plus] : 0;
    const double g1 = s.result.has_ratio_d4plus ? options.known_mass_d4plus / t.total[kMassD4Plus] : 0;
    const double r2 = s.result.has_ratio_d4 ? t.total[kCodesD4] / t.total[kWeight4SumD4] : 0;
    const double g2 = s.result.has_ratio_d4 ? options.known_weight4_sum / t.total[kWeight4SumD4] : 0;
    Estimate& ratio = s.result.ratio;
    ratio.total[kCodesD2] = options.known_codes_d2;
    Tally d4plus{}, d4{}, d6plus{};
    d4plus[kCodesD4Plus] = g1;
    d4plus[kMassD4Plus] = -g1 * r1;
    d4[kCodesD4] = g2;
    d4[kWeight4SumD4] = -g2 * r2;
    for (int q = 0; q < kQuantityCount; ++q) d6plus[q] = d4plus[q] - d4[q];
    if (s.result.has_ratio_d4plus) {
      ratio.total[kCodesD4Plus] = r1 * options.known_mass_d4plus;
      std::tie(ratio.variance[kCodesD4Plus], ratio.df_weight[kCodesD4Plus]) =
          s.result.variance_of(d4plus);
      ratio.total[kCodes] = options.known_codes_d2 + ratio.total[kCodesD4Plus];
      ratio.variance[kCodes] = ratio.variance[kCodesD4Plus];
      ratio.df_weight[kCodes] = ratio.df_weight[kCodesD4Plus];
    }
    if (s.result.has_ratio_d4) {
      ratio.total[kCodesD4] = r2 * options.known_weight4_sum;
      std::tie(ratio.variance[kCodesD4], ratio.df_weight[kCodesD4]) = s.result.variance_of(d4);
    }
    if (s.result.has_ratio_d4plus && s.result.has_ratio_d4) {
      ratio.total[kCodesD6Plus] = ratio.total[kCodesD4Plus] - ratio.total[kCodesD4];
      std::tie(ratio.variance[kCodesD6Plus], ratio.df_weight[kCodesD6Plus]) =
          s.result.variance_of(d6plus);
    }
  }
  return s.result;
}

SurveyResult RunCensus(const std::vector<CodeRecord>& list, const SurveyOptions& options,
                       const PoolSettings& pool) {
  SurveyOptions a = options;
  a.route = Route::kDistance4;
  a.ratio_of = kCodesD4;
  a.ratio_to = kWeight4SumD4;
  a.sample = options.sample_d4 > 0 ? options.sample_d4 : options.sample;
  a.known_mass_d4plus = 0;
  SurveyResult d4 = RunSurvey(list, a, pool);
  if (d4.interrupted || !d4.failure.empty()) return d4;
  SurveyOptions b = options;
  b.route = Route::kCensus;
  b.seed = options.seed ^ 0xD6D6D6D6D6D6D6D6ull;  // a sample of its own
  b.known_mass_d4plus = 0;
  b.known_weight4_sum = 0;
  b.ratio_of = kCodesD6Plus;
  b.ratio_to = kMassD6Plus;
  SurveyResult result = RunSurvey(list, b, pool);
  if (result.interrupted || !result.failure.empty()) return result;
  AddEstimate(result.estimate, d4.estimate);
  result.sampled_d4 = d4.sampled.empty() ? 0 : d4.sampled[0];
  result.strata += d4.strata;
  result.runs += d4.runs;
  result.cpu_spent += d4.cpu_spent;
  result.wall_seconds += d4.wall_seconds;
  const Estimate& ta = d4.estimate;
  const Estimate& tb = result.estimate;  // its d >= 6 part is the second sample's alone
  const double x = options.known_mass_d4plus, w = options.known_weight4_sum;
  if (x <= 0 || w <= 0 || ta.total[kWeight4SumD4] <= 0 || tb.total[kMassD6Plus] <= 0) {
    return result;
  }
  const double d = ta.total[kWeight4SumD4];
  const double r2 = ta.total[kCodesD4] / d;          // codes per weight-4 sum, d = 4
  const double rm4 = ta.total[kMassD4] / d;          // mass per weight-4 sum, d = 4
  const double k = x - rm4 * w;                       // the mass left to d >= 6
  const double m6 = tb.total[kMassD6Plus];
  const double r6 = tb.total[kCodesD6Plus] / m6;     // codes per mass, d >= 6
  Estimate& ratio = result.ratio;
  result.has_ratio_d4 = true;
  result.has_ratio_d4plus = true;
  ratio.total[kCodesD2] = options.known_codes_d2;
  ratio.total[kCodesD4] = r2 * w;
  ratio.total[kCodesD6Plus] = r6 * k;
  ratio.total[kCodesD4Plus] = ratio.total[kCodesD4] + ratio.total[kCodesD6Plus];
  ratio.total[kCodes] = options.known_codes_d2 + ratio.total[kCodesD4Plus];
  ratio.total[kMassD4] = rm4 * w;
  ratio.total[kMassD6Plus] = k;
  // Linearised: each ratio's residuals, y - R x, times its derivative.
  Tally count4{}, mass4{}, count6{};
  count4[kCodesD4] = w / d;
  count4[kWeight4SumD4] = -w / d * r2;
  mass4[kMassD4] = w / d;
  mass4[kWeight4SumD4] = -w / d * rm4;
  count6[kCodesD6Plus] = k / m6;
  count6[kMassD6Plus] = -k / m6 * r6;
  Tally count4_and_mass4{};  // the first sample's part of the d >= 6 ratio and of the sums
  Tally minus_r6_mass4{};  // the first sample's part of the d >= 6 ratio alone
  for (int q = 0; q < kQuantityCount; ++q) {
    count4_and_mass4[q] = count4[q] - r6 * mass4[q];
    minus_r6_mass4[q] = -r6 * mass4[q];
  }
  // Independent samples: variances and Satterthwaite denominators add.
  const auto set = [&ratio](int q, std::pair<double, double> a, std::pair<double, double> b) {
    ratio.variance[q] = a.first + b.first;
    ratio.df_weight[q] = a.second + b.second;
  };
  const std::pair<double, double> none{0, 0};
  set(kCodesD4, d4.variance_of(count4), none);
  set(kMassD4, d4.variance_of(mass4), none);
  set(kMassD6Plus, d4.variance_of(mass4), none);
  const std::pair<double, double> second = result.variance_of(count6);
  set(kCodesD6Plus, second, d4.variance_of(minus_r6_mass4));
  set(kCodesD4Plus, second, d4.variance_of(count4_and_mass4));
  ratio.variance[kCodes] = ratio.variance[kCodesD4Plus];
  ratio.df_weight[kCodes] = ratio.df_weight[kCodesD4Plus];
  return result;
}

}  // namespace sdcodes::estimate
