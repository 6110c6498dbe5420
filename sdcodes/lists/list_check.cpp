/*
 * Checks a list of codes record by record, looks for equivalent codes and compares the mass of the
 * list with a formula. CheckSource is the streaming path: ScanList hands records with their
 * analysed facts to a consumer, which notes findings, adds to the tables and feeds a sorter that
 * brings equal certificates together; after the scan the report is printed and MassVerdict
 * decides. CheckList sends a list already in memory down the same path. AnalyseList and
 * EquivalentPairs do the analysis and the pairing on vectors instead.
 */
#include "sdcodes/lists/list_check.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "large/large.h"
#include "large/mass.h"
#include "sdcodes/lists/external_sort.h"
#include "sdcodes/lists/min_distance.h"
#include "sdcodes/lists/usable_cpus.h"

namespace sdcodes {

// Threads claim chunks of records from a shared counter and write facts[i] for their own indices
// only, so the result vector needs no lock and keeps the order of the list. It must have its full
// size before the threads start.
std::vector<CodeFacts> AnalyseList(const CodeList& list, int jobs, bool progress) {
  const std::size_t total = list.records.size();
  std::vector<CodeFacts> facts(total);
  if (jobs <= 0) jobs = UsableCpus();
  jobs = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), std::max<std::size_t>(total, 1)));
  constexpr std::size_t kChunk = 32;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  auto work = [&]() {
    auto scratch = NewAnalysisScratch();
    for (;;) {
      // With 70 records the claims start at 0, 32 and 64, the last one cut to 64..69; the next
      // claim gives 96 and ends its thread.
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

// Records with equal certificates form a group, and a group of m gives m-1 pairs, its lowest index
// with each of the others: equal records 2, 5 and 9 give (2,5) and (2,9). use must have an entry
// for each element of facts; a record marked false takes no part.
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

// Empty text means that the record agrees with the analysis. CheckSource relies on that and also
// searches the text for "|Aut|", so the wording of that part matters.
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
  // Compared as numbers rather than as text; an order that cannot be parsed counts as a
  // disagreement.
  if (!ParseExact(record.aut_order, written) || CompareExact(written, facts.aut_order) != 0) {
    if (!text.empty()) text += ", ";
    text += "|Aut| is " + ExactText(facts.aut_order) + ", the record says " + record.aut_order;
  }
  return text;
}

namespace {

// digits holds one decimal digit per element, the most significant first, so the number passes
// through its decimal text: digits 1, 3, 5 become "135" and then 135.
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

// n!/|Aut C| is the number of distinct codes that coordinate permutations make from C. For n = 2
// and the code {00, 11} both permutations fix the code, so the term is 2!/2 = 1.
void AddToMass(MassSums& sums, const ExactInt& n_factorial, const CodeFacts& facts) {
  ExactInt term;
  if (!DivideExact(n_factorial, facts.aut_order, term)) {
    sums.overflow = true;  // cannot happen for a group of coordinate permutations
    return;
  }
  AddTermToMass(sums, term, facts);
}

// Adds a class size to the plain sum and, times A2, A4, A6 and A8, to the four weighted sums. A
// class of 30 codes with A4 = 6 adds 30 to all and 180 to weighted[1]. Once set, overflow stays
// set, since a sum that lost a term cannot be compared any more.
void AddTermToMass(MassSums& sums, const ExactInt& term, const CodeFacts& facts) {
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

struct Row {
  std::size_t codes = 0;
  MassSums sums;
};

// What the search for equal certificates keeps of a code.
struct CertificateEntry {
  std::uint64_t hash = 0;
  PackedCertificate certificate{};
  RecordPlace place;
};

// By hash, then by the whole certificate (so that only equal certificates
// are neighbours whatever the hashes), then by position in the list.
struct CertificateLess {
  bool operator()(const CertificateEntry& a, const CertificateEntry& b) const {
    if (a.hash != b.hash) return a.hash < b.hash;
    if (a.certificate != b.certificate) return a.certificate < b.certificate;
    return a.place.ordinal < b.place.ordinal;
  }
};

struct PairEntry {
  RecordPlace first, later;
};
struct LaterLess {
  bool operator()(const PairEntry& a, const PairEntry& b) const {
    return a.later.ordinal < b.later.ordinal;
  }
};

}  // namespace

// Keeps the top bits of the hash: with bits = 8, 0xAB00000000000001 becomes 0xAB. Zero bits need
// their own case because a shift by 64 is undefined. A shorter hash only makes more hashes
// collide; the pairs stay the same, as the whole certificate is compared too.
std::uint64_t CutHash(std::uint64_t hash, int bits) {
  if (bits >= 64) return hash;
  if (bits <= 0) return 0;
  return hash >> (64 - bits);
}

// Picks the formula that fits the codes met, compares the exact sums and derives the verdict. out
// and the two result pointers may be null. codes is the number of codes that went into sums, which
// can be less than the number of records read.
Verdict MassVerdict(const MassSums& sums, std::size_t codes, bool weight2, bool distance6,
                    int length, bool invalid, std::FILE* out, MassTarget* target_out,
                    ExactInt* target_value_out, int min_distance) {
  // A list with a code of distance 2 is measured against all codes, one that reaches distance 6
  // but has no distance 2 against the codes without weight 2. Otherwise the sum weighted by A4 is
  // compared, to which a code without words of weight 4 would add nothing.
  MassTarget target =
      weight2 ? MassTarget::kAll : distance6 ? MassTarget::kNoWeight2 : MassTarget::kWeight4Pairs;
  if (codes == 0) target = MassTarget::kAll;
  if (min_distance > 0) target = MinDistanceMassTarget(min_distance);
  const bool formula = min_distance == 0 || MinDistanceHasFormula(min_distance);
  ExactInt target_value;
  // An empty list has no length to put into the formula; the target then stays zero.
  if (codes > 0) target_value = MassFormulaValue(target, length);
  const ExactInt& found = target == MassTarget::kWeight4Pairs ? sums.weighted[1] : sums.all;
  if (out != nullptr) std::fprintf(out, "\nmass\n");
  if (codes > 0 && out != nullptr) {
    std::fprintf(out, "sum n!/|Aut C|        = %s\n", ExactText(sums.all).c_str());
    if (target == MassTarget::kWeight4Pairs)
      std::fprintf(out, "sum A4 n!/|Aut C|     = %s\n", ExactText(sums.weighted[1]).c_str());
    if (formula)
      std::fprintf(out, "%s(%d) = %s\n", MassTargetName(target), length,
                   ExactText(target_value).c_str());
  }
  const int cmp = CompareExact(found, target_value);
  bool mass_exceeds = false;
  std::string line;
  if (!formula) {
    line = "mass: no formula counts the codes of minimum distance >= " +
           std::to_string(min_distance) + " alone";
  } else if (codes == 0) {
    line = "mass: no codes to compare";
  } else if (sums.overflow) {
    line = "mass: a sum overflowed";
  } else if (cmp == 0) {
    line = "mass: equal";
  } else if (cmp < 0) {
    ExactInt missing = target_value;
    SubtractExact(missing, found);
    line = "mass: missing " + ExactText(missing);
  } else {
    mass_exceeds = true;
    ExactInt excess = found;
    SubtractExact(excess, target_value);
    line = "mass: exceeds the formula by " + ExactText(excess);
  }
  if (out != nullptr) std::fprintf(out, "%s\n", line.c_str());
  if (target_out != nullptr) *target_out = target;
  if (target_value_out != nullptr) *target_value_out = target_value;
  // The order counts: an invalid list stays invalid even where no formula applies, and an empty
  // list is partial although its zero sum equals the zero target.
  if (invalid || sums.overflow || mass_exceeds) return Verdict::kInvalid;
  if (!formula) return Verdict::kFiltered;
  return (cmp == 0 && codes > 0) ? Verdict::kComplete : Verdict::kPartial;
}

// The scan fills the tables, the findings and the certificate sorter in one pass; the certificates
// are then read in order to find equivalent codes. A failed read or spill returns early with
// read_failed set, and spill_failed marks the failures of the sorters.
CheckSummary CheckSource(const ListSource& source, const ScanOptions& options, std::FILE* out,
                         std::string& error) {
  CheckSummary s;
  const std::size_t memory = options.memory > 0 ? options.memory : DefaultListMemory();
  const std::string tmpdir = options.tmpdir.empty() ? DefaultTmpdir() : options.tmpdir;
  const int threads = options.jobs > 0 ? options.jobs : UsableCpus();
  // Seven eighths of the memory go to the certificates and one eighth to the pairs found later:
  // 800 MB split into 700 and 100.
  ExternalSorter<CertificateEntry, CertificateLess> certificates(memory - memory / 8, tmpdir,
                                                                 threads);
  // Findings wait here because the report opens with the number of codes, which is known only
  // after the scan.
  TextSpool findings(tmpdir);
  PlaceNames names;
  ListText text;
  std::vector<std::string> paths =
      source.list != nullptr ? source.list->files : source.paths;

  // The table: by minimum distance and type, and by |Aut| in powers of ten.
  bool have_length = false;
  ExactInt n_factorial;
  std::map<std::pair<int, int>, Row> by_class;
  std::map<int, Row> by_order;
  Row all;
  bool weight2 = false, distance6 = false;
  std::uint64_t ordinal = 0;
  // Changes the counters, tables and sorter without a lock, so the calls must come one at a time.
  // ordinal also counts records rejected below, which keeps it a position in the whole list.
  const ScanConsumer consume = [&](const CodeRecord& r, const CodeFacts& f) {
    const std::uint64_t at = ordinal++;
    ++s.codes;
    if (!have_length) {
      have_length = true;
      s.length = r.n;
      n_factorial = ExactFactorial(s.length);
    }
    auto who = [&]() {
      return paths[static_cast<std::size_t>(r.file)] + ":" + std::to_string(r.line) +
             " serial " + r.serial;
    };
    if (r.n != s.length) {
      s.mixed_lengths = true;
      findings.Add("invalid: " + who() + ": length " + std::to_string(r.n) +
                   " in a list of length " + std::to_string(s.length) + "\n");
      // Left out of the tables, the sums and the search for pairs, as its class size belongs to
      // another n!.
      return;
    }
    if (!f.failure.empty()) {
      ++s.failed_records;
      findings.Add("invalid: " + who() + ": " + f.failure + "\n");
      return;
    }
    // A record with wrong counts still goes on: the tables use the analysed values, not the
    // written ones, and the disagreement makes the verdict invalid.
    const std::string differs = RecordDisagreement(r, f);
    if (!differs.empty()) {
      ++s.disagreements;
      if (differs.find("|Aut|") != std::string::npos) ++s.differing_aut;
      findings.Add("differs: " + who() + ": " + differs + "\n");
    }
    if (BelowMinDistance(options.min_distance, f.min_distance)) {
      ++s.below_min_distance;
      findings.Add("invalid: " + who() + ": minimum distance " + std::to_string(f.min_distance) +
                   ", below " + std::to_string(options.min_distance) + "\n");
    }
    CertificateEntry e;
    e.hash = CutHash(f.hash, options.hash_bits);
    e.certificate = PackCertificate(f.certificate, r.k, r.n);
    e.place = names.Keep(r, at);
    // The result can be ignored, as a failed spill stays recorded in the sorter and Finish reports
    // it.
    certificates.Add(e);
    weight2 = weight2 || f.min_distance == 2;
    distance6 = distance6 || f.min_distance >= 6;
    // The number of decimal digits less one: |Aut| = 48 gives 1, for 10^1 .. 10^2, and 100 gives
    // 2.
    const int decade = static_cast<int>(ExactText(f.aut_order).size()) - 1;
    for (Row* row : {&by_class[{f.min_distance, f.type}], &by_order[decade], &all}) {
      ++row->codes;
      AddTermToMass(row->sums, f.class_size, f);  // n!/|Aut C|, divided by the analysis
    }
  };
  if (!ScanList(source, options, "checking", text, consume, error)) {
    s.read_failed = true;
    return s;
  }
  if (!certificates.Finish()) {
    error = certificates.error();
    s.read_failed = s.spill_failed = true;
    return s;
  }

  std::fprintf(out, "sdcodes check: %zu codes of length %d in %zu file%s\n", s.codes, s.length,
               text.files.size(), text.files.size() == 1 ? "" : "s");
  auto place = [&](int file, int line) {
    return text.files[static_cast<std::size_t>(file)] + ":" + std::to_string(line);
  };
  for (const ListProblem& p : text.problems)
    std::fprintf(out, "invalid: %s: %s\n", place(p.file, p.line).c_str(), p.text.c_str());
  for (const ListProblem& p : text.notes)
    std::fprintf(out, "note: %s: %s\n", place(p.file, p.line).c_str(), p.text.c_str());
  findings.CopyTo(out);

  // Equal certificates are neighbours in the sorted stream; a class met m
  // times gives the m-1 pairs of its first record with the others, printed
  // by the position of the later one.
  ExternalSorter<PairEntry, LaterLess> pairs(memory / 8, tmpdir, 1);
  CertificateEntry head, e;
  bool have_head = false;
  while (certificates.Next(e)) {
    if (have_head && e.hash == head.hash && e.certificate == head.certificate) {
      pairs.Add({head.place, e.place});
    } else {
      // A new certificate starts a group; its record has the lowest ordinal because the sort ends
      // on that key.
      head = e;
      have_head = true;
    }
  }
  // Next returns false both at the end and on a read error, so the error text has to be looked at
  // before the pairs are used.
  if (!certificates.error().empty() || !pairs.Finish()) {
    error = !certificates.error().empty() ? certificates.error() : pairs.error();
    s.read_failed = s.spill_failed = true;
    return s;
  }
  PairEntry pair;
  while (pairs.Next(pair)) {
    ++s.equivalent_pairs;
    std::fprintf(out, "equivalent: %s and %s\n", names.Who(text.files, pair.first).c_str(),
                 names.Who(text.files, pair.later).c_str());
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
  const bool invalid = !text.problems.empty() || s.failed_records > 0 || s.disagreements > 0 ||
                       s.equivalent_pairs > 0 || s.mixed_lengths || s.below_min_distance > 0;
  // The mass lines come before the counts; the verdict after them.
  s.verdict = MassVerdict(s.sums, all.codes, weight2, distance6, s.length, invalid, out, &s.target,
                          &s.target_value, options.min_distance);
  std::fprintf(out, "\nmalformed records: %zu\n", text.problems.size());
  std::fprintf(out, "records that are not self-dual codes: %zu\n", s.failed_records);
  std::fprintf(out, "records whose weight counts or |Aut| differ: %zu\n", s.disagreements);
  std::fprintf(out, "differing |Aut|: %zu\n", s.differing_aut);
  std::fprintf(out, "equivalent pairs: %zu\n", s.equivalent_pairs);
  if (options.min_distance > 0)
    WriteMinDistanceFindings(out, options.min_distance, s.below_min_distance, s.length);
  std::fprintf(out, "verdict: %s\n", VerdictText(s.verdict));
  return s;
}

CheckSummary CheckList(const CodeList& list, int jobs, bool progress, std::FILE* out,
                       int min_distance) {
  ListSource source;
  source.list = &list;
  ScanOptions options;
  options.jobs = jobs;
  options.progress = progress;
  options.min_distance = min_distance;
  // Everything in memory: the list is there already.
  options.memory = 8 * (list.records.size() + 1) * sizeof(CertificateEntry);
  std::string error;
  return CheckSource(source, options, out, error);
}

}  // namespace sdcodes
