/*
 * Turns the file arguments of the subcommands into one list and, for export, into a checked
 * selection in canonical order. PrepareList reads through ReadListFiles, analyses every record,
 * stops if any is bad, then drops duplicates, applies the filter and sorts. Faults are printed
 * here, so callers only pass on the returned status.
 */
#include "sdcodes/list_files.h"

#include <cstdio>
#include <filesystem>

#include "run/exit_status.h"
#include "sdcodes/lists/list_check.h"

namespace sdcodes {

// Stops at the first file that fails; records of earlier files stay in list. The error_code
// overload makes a failed lookup return false instead of throwing.
int ReadListFiles(const std::vector<std::string>& files, const char* command, CodeList& list) {
  for (const std::string& path : files) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !ReadCodeFile(path, list)) {
      std::fprintf(stderr, "sdcodes %s: cannot read \"%s\" (missing, not a file or unreadable)\n",
                   command, path.c_str());
      return kExitInputUnreadable;
    }
  }
  return kExitSuccess;
}

// The filter is bound by reference and must live until parsing is over. The range starts at 1, so
// 0 cannot be typed and keeps its meaning of no filter.
void AddFilterOptions(CLI::App* sub, ListFilter& filter) {
  sub->add_option("--min-distance", filter.min_distance,
                  "keep only the codes of minimum distance at least D")
      ->option_text("D")
      ->check(CLI::Range(1, kMaxLength));
  sub->add_option("--type", filter.type, "keep only the codes of Type 1 (singly even) or 2 (doubly even)")
      ->check(CLI::IsMember({1, 2}));
}

namespace {

std::string Who(const CodeList& list, const CodeRecord& r) {
  return Place(list, r.file, r.line) + " serial " + r.serial;
}

}  // namespace

// Expects a fresh out, because codes are appended and the counters only go up.
int PrepareList(const std::vector<std::string>& files, int jobs, const ListFilter& filter,
                const char* command, PreparedList& out) {
  const int status = ReadListFiles(files, command, out.list);
  if (status != kExitSuccess) return status;
  const CodeList& list = out.list;
  // Faults are collected rather than returned at once, so one run reports them all before
  // stopping.
  bool bad = false;
  for (const ListProblem& p : list.problems) {
    std::fprintf(stderr, "sdcodes %s: %s: %s\n", command, Place(list, p.file, p.line).c_str(),
                 p.text.c_str());
    bad = true;
  }
  // An empty list counts as bad input only when no problem was reported; otherwise the exit
  // further down gives kExitCheckInvalid.
  if (list.records.empty() && !bad) {
    std::fprintf(stderr, "sdcodes %s: the files hold no codes\n", command);
    return kExitBadInput;
  }
  out.facts = AnalyseList(list, jobs, list.records.size() >= 20000);
  out.length = list.records.empty() ? 0 : list.records.front().n;
  for (std::size_t i = 0; i < list.records.size(); ++i) {
    const CodeRecord& r = list.records[i];
    // The first record sets the length: after 42, a record of 40 is reported. Only the first
    // reason found is printed, and the stored values are compared only when length and analysis
    // passed.
    std::string why = r.n != out.length ? "length " + std::to_string(r.n) + " in a list of length " +
                                              std::to_string(out.length)
                                        : out.facts[i].failure;
    if (why.empty()) why = RecordDisagreement(r, out.facts[i]);
    if (!why.empty()) {
      std::fprintf(stderr, "sdcodes %s: %s: %s\n", command, Who(list, r).c_str(), why.c_str());
      bad = true;
    }
  }
  if (bad) {
    std::fprintf(stderr, "sdcodes %s: stopped; nothing written\n", command);
    return kExitCheckInvalid;
  }
  std::vector<bool> kept(list.records.size(), true);
  for (const auto& [first, later] : EquivalentPairs(out.facts, kept)) {
    std::fprintf(stderr, "sdcodes %s: %s is equivalent to %s: left out\n", command,
                 Who(list, list.records[later]).c_str(), Who(list, list.records[first]).c_str());
    kept[later] = false;
    ++out.duplicates;
  }
  // Duplicates are skipped before the filter, so they do not count as filtered. A minimum distance
  // of 4 drops 2 and keeps 4 and 6.
  for (std::size_t i = 0; i < list.records.size(); ++i) {
    if (!kept[i]) continue;
    const CodeFacts& f = out.facts[i];
    if ((filter.min_distance != 0 && f.min_distance < filter.min_distance) ||
        (filter.type != 0 && f.type != filter.type)) {
      ++out.filtered;
      continue;
    }
    // These are pointers into out.list.records and out.facts, so neither vector may grow
    // afterwards, and a copy of out would still point into the original.
    out.codes.push_back({&list.records[i], &out.facts[i]});
  }
  SortByCanonicalKey(out.codes);
  return kExitSuccess;
}

}  // namespace sdcodes
