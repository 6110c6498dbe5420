#include "sdcodes/lists/list_check.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "large/large.h"
#include "large/mass.h"
#include "sdcodes/lists/min_distance.h"

namespace sdcodes {

std::vector<CodeFacts> AnalyseList(const CodeList& list, int jobs, bool progress) {
  const std::size_t total = list.records.size();
  std::vector<CodeFacts> facts(total);
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  jobs = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), std::max<std::size_t>(total, 1)));
  constexpr std::size_t kChunk = 32;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  auto work = [&]() {
    auto scratch = NewAnalysisScratch();
    for (;;) {
      const std::size_t first = next.fetch_add(kChunk);
      if (first >= total) break;
      const std::size_t last = std::min(total, first + kChunk);
      for (std::size_t i = first; i < last; ++i) AnalyseCode(list.records[i], *scratch, facts[i]);
      done.fetch_add(last - first);
    }
    ReleaseNautyThreadStorage();
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < jobs; ++t) threads.emplace_back(work);
  if (progress) {
    // On a terminal one line rewritten every second; into a log file (an
    // unattended run) a line of its own every ten seconds.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const auto every = std::chrono::seconds(terminal ? 1 : 10);
    const char* const start = terminal ? "\r" : "";
    const char* const end = terminal ? "" : "\n";
    auto last_print = std::chrono::steady_clock::now();
    while (done.load() < total) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const auto now = std::chrono::steady_clock::now();
      if (now - last_print >= every) {
        last_print = now;
        std::fprintf(stderr, "%schecking: %zu of %zu codes%s", start, done.load(), total, end);
        std::fflush(stderr);
      }
    }
    std::fprintf(stderr, "%schecking: %zu of %zu codes\n", start, total, total);
  }
  for (std::thread& t : threads) t.join();
  return facts;
}

namespace {

bool SameCertificate(const CodeFacts& a, const CodeFacts& b) {
  return a.hash == b.hash && a.certificate == b.certificate;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> EquivalentPairs(
    const std::vector<CodeFacts>& facts, const std::vector<bool>& use) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < facts.size(); ++i)
    if (use[i]) order.push_back(i);
  // By hash, then the certificate in full, then the record index.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (facts[a].hash != facts[b].hash) return facts[a].hash < facts[b].hash;
    if (facts[a].certificate != facts[b].certificate)
      return facts[a].certificate < facts[b].certificate;
    return a < b;
  });
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && SameCertificate(facts[order[i]], facts[order[j]])) {
      pairs.emplace_back(order[i], order[j]);
      ++j;
    }
    i = j;
  }
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  return pairs;
}

std::string RecordDisagreement(const CodeRecord& record, const CodeFacts& facts) {
  std::string text;
  static const char* const kNames[4] = {"A2", "A4", "A6", "A8"};
  for (std::size_t w = 0; w < 4; ++w)
    if (record.weights[w] != facts.weights[w]) {
      if (!text.empty()) text += ", ";
      text += std::string(kNames[w]) + " is " + std::to_string(facts.weights[w]) +
              ", the record says " + std::to_string(record.weights[w]);
    }
  ExactInt written;
  if (!ParseExact(record.aut_order, written) || CompareExact(written, facts.aut_order) != 0) {
    if (!text.empty()) text += ", ";
    text += "|Aut| is " + ExactText(facts.aut_order) + ", the record says " + record.aut_order;
  }
  return text;
}

namespace {

ExactInt LargeToExact(const Large& a) {
  std::string text;
  for (int i = 0; i < a.length; ++i) text.push_back(static_cast<char>('0' + a.digits[i]));
  ExactInt value;
  ParseExact(text, value);
  return value;
}

}  // namespace

ExactInt MassWithoutBinomialExact(int n) {
  Large value{};
  MassWithoutBinomial(static_cast<std::uint32_t>(n), value);
  return LargeToExact(value);
}

ExactInt MassProductRightExact(int n, int w) {
  Large value{};
  MassProductRight(value, static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(w));
  return LargeToExact(value);
}

ExactInt MassFormulaValue(MassTarget target, int n) {
  Large value{};
  const std::uint32_t length = static_cast<std::uint32_t>(n);
  switch (target) {
    case MassTarget::kAll:
      MassWithoutBinomial(length, value);
      break;
    case MassTarget::kNoWeight2:
      MassNoWeight2(length, value);
      break;
    case MassTarget::kWeight4Pairs:
      MassWeight4Pairs(length, value);
      break;
  }
  return LargeToExact(value);
}

const char* MassTargetName(MassTarget target) {
  switch (target) {
    case MassTarget::kAll:
      return "N";
    case MassTarget::kNoWeight2:
      return "N>=4";
    case MassTarget::kWeight4Pairs:
      return "M4";
  }
  return "";
}

void AddToMass(MassSums& sums, const ExactInt& n_factorial, const CodeFacts& facts) {
  ExactInt term;
  if (!DivideExact(n_factorial, facts.aut_order, term)) {
    sums.overflow = true;  // cannot happen for a group of coordinate permutations
    return;
  }
  if (!AddExact(sums.all, term)) sums.overflow = true;
  for (std::size_t w = 0; w < 4; ++w) {
    if (facts.weights[w] == 0) continue;
    ExactInt weighted = term;
    if (!MultiplySmall(weighted, static_cast<std::uint32_t>(facts.weights[w])) ||
        !AddExact(sums.weighted[w], weighted))
      sums.overflow = true;
  }
}

const char* VerdictText(Verdict v) {
  switch (v) {
    case Verdict::kComplete:
      return "complete";
    case Verdict::kPartial:
      return "partial";
    case Verdict::kInvalid:
      return "invalid";
    case Verdict::kFiltered:
      return "filtered";
  }
  return "";
}

namespace {

std::string Who(const CodeList& list, const CodeRecord& r) {
  return Place(list, r.file, r.line) + " serial " + r.serial;
}

struct Row {
  std::size_t codes = 0;
  MassSums sums;
};

}  // namespace

CheckSummary CheckList(const CodeList& list, int jobs, bool progress, std::FILE* out,
                       int min_distance) {
  CheckSummary s;
  s.codes = list.records.size();
  const std::vector<CodeFacts> facts = AnalyseList(list, jobs, progress);
  s.length = list.records.empty() ? 0 : list.records.front().n;
  std::fprintf(out, "sdcodes check: %zu codes of length %d in %zu file%s\n", s.codes, s.length,
               list.files.size(), list.files.size() == 1 ? "" : "s");
  for (const ListProblem& p : list.problems)
    std::fprintf(out, "invalid: %s: %s\n", Place(list, p.file, p.line).c_str(), p.text.c_str());
  for (const ListProblem& p : list.notes)
    std::fprintf(out, "note: %s: %s\n", Place(list, p.file, p.line).c_str(), p.text.c_str());

  std::vector<bool> usable(facts.size(), false);
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const CodeRecord& r = list.records[i];
    if (r.n != s.length) {
      s.mixed_lengths = true;
      std::fprintf(out, "invalid: %s: length %d in a list of length %d\n", Who(list, r).c_str(), r.n,
                   s.length);
      continue;
    }
    if (!facts[i].failure.empty()) {
      ++s.failed_records;
      std::fprintf(out, "invalid: %s: %s\n", Who(list, r).c_str(), facts[i].failure.c_str());
      continue;
    }
    const std::string differs = RecordDisagreement(r, facts[i]);
    if (!differs.empty()) {
      ++s.disagreements;
      if (differs.find("|Aut|") != std::string::npos) ++s.differing_aut;
      std::fprintf(out, "differs: %s: %s\n", Who(list, r).c_str(), differs.c_str());
    }
    if (BelowMinDistance(min_distance, facts[i].min_distance)) {
      ++s.below_min_distance;
      std::fprintf(out, "invalid: %s: minimum distance %d, below %d\n", Who(list, r).c_str(),
                   facts[i].min_distance, min_distance);
    }
    usable[i] = true;
  }
  const auto pairs = EquivalentPairs(facts, usable);
  s.equivalent_pairs = pairs.size();
  for (const auto& [a, b] : pairs)
    std::fprintf(out, "equivalent: %s and %s\n", Who(list, list.records[a]).c_str(),
                 Who(list, list.records[b]).c_str());

  // The table: by minimum distance and type, and by |Aut| in powers of ten.
  const ExactInt n_factorial = ExactFactorial(s.length);
  std::map<std::pair<int, int>, Row> by_class;
  std::map<int, Row> by_order;
  Row all;
  bool weight2 = false, distance6 = false;
  for (std::size_t i = 0; i < facts.size(); ++i) {
    if (!usable[i]) continue;
    const CodeFacts& f = facts[i];
    weight2 = weight2 || f.min_distance == 2;
    distance6 = distance6 || f.min_distance >= 6;
    const int decade = static_cast<int>(ExactText(f.aut_order).size()) - 1;
    for (Row* row : {&by_class[{f.min_distance, f.type}], &by_order[decade], &all}) {
      ++row->codes;
      AddToMass(row->sums, n_factorial, f);
    }
  }
  std::fprintf(out, "\ncodes by minimum distance and type\n");
  std::fprintf(out, "%4s  %-4s  %10s  %s\n", "d", "type", "codes", "mass (sum of n!/|Aut C|)");
  for (const auto& [key, row] : by_class)
    std::fprintf(out, "%4d  %-4s  %10zu  %s\n", key.first, key.second == 2 ? "II" : "I", row.codes,
                 ExactText(row.sums.all).c_str());
  std::fprintf(out, "%4s  %-4s  %10zu  %s\n", "", "all", all.codes, ExactText(all.sums.all).c_str());
  std::fprintf(out, "\ncodes by |Aut C|\n");
  std::fprintf(out, "%-18s  %10s  %s\n", "|Aut C| from, below", "codes", "mass (sum of n!/|Aut C|)");
  for (const auto& [decade, row] : by_order) {
    const std::string range = "10^" + std::to_string(decade) + " .. 10^" + std::to_string(decade + 1);
    std::fprintf(out, "%-18s  %10zu  %s\n", range.c_str(), row.codes, ExactText(row.sums.all).c_str());
  }

  // The mass formula.
  s.sums = all.sums;
  s.target = weight2 ? MassTarget::kAll : distance6 ? MassTarget::kNoWeight2 : MassTarget::kWeight4Pairs;
  if (all.codes == 0) s.target = MassTarget::kAll;
  if (min_distance > 0) s.target = MinDistanceMassTarget(min_distance);
  const bool formula = min_distance == 0 || MinDistanceHasFormula(min_distance);
  if (all.codes > 0) s.target_value = MassFormulaValue(s.target, s.length);
  const ExactInt& found = s.target == MassTarget::kWeight4Pairs ? s.sums.weighted[1] : s.sums.all;
  std::fprintf(out, "\nmass\n");
  if (all.codes > 0) {
    std::fprintf(out, "sum n!/|Aut C|        = %s\n", ExactText(s.sums.all).c_str());
    if (s.target == MassTarget::kWeight4Pairs)
      std::fprintf(out, "sum A4 n!/|Aut C|     = %s\n", ExactText(s.sums.weighted[1]).c_str());
    if (formula)
      std::fprintf(out, "%s(%d) = %s\n", MassTargetName(s.target), s.length,
                   ExactText(s.target_value).c_str());
  }
  const int cmp = CompareExact(found, s.target_value);
  bool mass_exceeds = false;
  if (!formula) {
    std::fprintf(out, "mass: no formula counts the codes of minimum distance >= %d alone\n",
                 min_distance);
  } else if (all.codes == 0) {
    std::fprintf(out, "mass: no codes to compare\n");
  } else if (s.sums.overflow) {
    std::fprintf(out, "mass: a sum overflowed\n");
  } else if (cmp == 0) {
    std::fprintf(out, "mass: equal\n");
  } else if (cmp < 0) {
    ExactInt missing = s.target_value;
    SubtractExact(missing, found);
    std::fprintf(out, "mass: missing %s\n", ExactText(missing).c_str());
  } else {
    mass_exceeds = formula;
    ExactInt excess = found;
    SubtractExact(excess, s.target_value);
    std::fprintf(out, "mass: exceeds the formula by %s\n", ExactText(excess).c_str());
  }

  std::fprintf(out, "\nmalformed records: %zu\n", list.problems.size());
  std::fprintf(out, "records that are not self-dual codes: %zu\n", s.failed_records);
  std::fprintf(out, "records whose weight counts or |Aut| differ: %zu\n", s.disagreements);
  std::fprintf(out, "differing |Aut|: %zu\n", s.differing_aut);
  std::fprintf(out, "equivalent pairs: %zu\n", s.equivalent_pairs);
  if (min_distance > 0)
    WriteMinDistanceFindings(out, min_distance, s.below_min_distance, s.length);
  const bool invalid = !list.problems.empty() || s.failed_records > 0 || s.disagreements > 0 ||
                       s.equivalent_pairs > 0 || s.mixed_lengths || s.sums.overflow ||
                       mass_exceeds || s.below_min_distance > 0;
  s.verdict = invalid ? Verdict::kInvalid
              : !formula ? Verdict::kFiltered
              : (cmp == 0 && all.codes > 0) ? Verdict::kComplete
                                            : Verdict::kPartial;
  std::fprintf(out, "verdict: %s\n", VerdictText(s.verdict));
  return s;
}

}  // namespace sdcodes
