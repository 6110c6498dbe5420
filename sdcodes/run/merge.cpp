#include "sdcodes/run/merge.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "sdcodes/list_files.h"
#include "sdcodes/lists/list_writers.h"
#include "sdcodes/lists/usable_cpus.h"
#include "sdcodes/run/interval_files.h"
#include "sdcodes/run/interval_sums.h"
#include "sdcodes/run/merge_record.h"
#include "sdcodes/run/run_failure.h"

namespace sdcodes {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSumLabels[5] = {"sum2", "sum4", "sum6", "sum8", "aut sum"};
constexpr const char* kRightLabels[5] = {"mass product right 2", "mass product right 4",
                                         "mass product right 6", "mass product right 8",
                                         "mass without binomial"};

void PrintVerdict(const char* word) {
  std::printf("verdict: %s\n", word);
  std::fflush(stdout);
}

// The sums recomputed from the merged codes agree with the programs' sums.
bool SumsAgree(const MassSums& recomputed, const IntervalSums& programs) {
  if (recomputed.overflow) return false;
  for (int w = 0; w < 4; ++w) {
    if (w == 3 && programs.weight8_none) continue;  // not kept at length 8
    const std::size_t i = static_cast<std::size_t>(w);
    if (CompareExact(recomputed.weighted[i], programs.total.weighted[i]) != 0) return false;
  }
  return CompareExact(recomputed.all, programs.total.all) == 0;
}

void PrintSums(std::size_t codes, const IntervalSums& sums) {
  std::printf("codes: %zu\n", codes);
  for (int w = 0; w < 5; ++w) {
    const bool none = w == 3 && sums.weight8_none;
    const std::string value =
        w < 4 ? (none ? std::string(kMasNone) : ExactText(sums.total.weighted[static_cast<std::size_t>(w)]))
              : ExactText(sums.total.all);
    std::printf("%s: %s   %s: %s\n", kSumLabels[w], value.c_str(), kRightLabels[w],
                sums.last.right[w].c_str());
  }
}

void RecordMerge(const RunOptions& o, const Plan& plan, const FileStamp& intervals_folder,
                 const char* verdict, std::size_t codes) {
  MergeRecord record;
  record.verdict = verdict;
  record.codes = codes;
  record.intervals = plan.intervals;
  record.intervals_folder = intervals_folder;
  bool stamped = StampOf(o.input, record.input);
  for (int f = 0; f < 3; ++f) {
    stamped = stamped && StampOf(MergedFilePath(o.rundir, f), record.merged[f]);
  }
  std::string error;
  if (!stamped || !WriteMergeRecord(o.rundir, record, error)) {
    // The list is whole; only the next call will merge again.
    SayRun("cannot record the merge (" + error + "); the next call merges again");
  }
}

}  // namespace

int MergeRun(const RunOptions& o, const Plan& plan) {
  FileStamp intervals_folder;
  StampOf((fs::path(o.rundir) / "intervals").string(), intervals_folder);
  std::vector<std::string> m_files;
  std::vector<std::string> mas_files;
  for (int i = 1; i <= plan.intervals; ++i) {
    const std::string d = CompleteFolder(o.rundir, i);
    for (const std::string& f : KindFiles(d, plan.distance, i, "M")) m_files.push_back(f);
    // The MPI master's Mas file holds the sums of all its workers: either it
    // alone (MPI) or the one console file counts.
    const std::vector<std::string> mas = KindFiles(d, plan.distance, i, "Mas");
    if (!mas.empty()) mas_files.push_back(mas.front());
  }
  IntervalSums sums;
  std::string bad;
  if (!AddIntervalSums(mas_files, sums, bad)) {
    PrintVerdict("invalid");
    FailRun(kExitCheckInvalid, bad + " cannot be read as a Mas file");
  }
  ScanOptions scan = o.merge_scan;
  scan.jobs = o.jobs > 0 ? o.jobs : UsableCpus();
  SayRun("checking the codes of " + std::to_string(plan.intervals) + " intervals on " +
         std::to_string(scan.jobs) + (scan.jobs == 1 ? " thread" : " threads"));
  // The codes are checked, sorted within bounded memory (an external sort)
  // and written as they come; the writer opens with the first code, and
  // nothing appears under the final names before Commit.
  MergedFilesWriter writer;
  std::string error;
  bool opened = false, open_failed = false;
  SortedListResult result;
  const std::string prefix = (fs::path(o.rundir) / "").string();
  const CodeEmitter emit = [&](const CodeFacts& facts) {
    if (!opened && !open_failed) {
      opened = writer.Open(prefix, result.length, o.compress, error);
      open_failed = !opened;
    }
    if (opened) writer.Add(facts);
  };
  const int checked = StreamSortedList(m_files, scan, ListFilter{}, "run", emit, result);
  if (checked == kExitOutputWrite) {
    // The sort could not spill to --tmpdir: the codes were not judged.
    PrintVerdict("failed");
    FailRun(checked, "the codes could not be sorted (see above); no merged list is written");
  }
  if (checked != kExitSuccess) {
    PrintVerdict("invalid");
    FailRun(checked, "a code of the intervals failed its check; no merged list is written");
  }
  PrintSums(result.kept, sums);
  if (!opened && !open_failed) {  // no code at all: empty files
    opened = writer.Open(prefix, result.length, o.compress, error);
    open_failed = !opened;
  }
  const WriteResult written = open_failed ? WriteResult::kCannotCreate : writer.Commit(error);
  if (written != WriteResult::kWritten) {
    std::printf("merged list not written: %s\n", error.c_str());
    PrintVerdict("failed");
    FailRun(written == WriteResult::kCannotCreate ? kExitOutputCreate : kExitOutputWrite,
            "the merged list: " + error);
  }
  const MassSums& recomputed = writer.sums();

  const int n = 2 * plan.target;
  const bool d4 = plan.distance == 4;
  // A run filtered by minimum distance D: N>=4(n) counts its codes for
  // D = 4, no formula for D >= 6 (search/search.h).
  const bool filtered = plan.min_distance > 2;
  const bool no_formula = plan.min_distance > 4;
  const MassTarget target = d4         ? MassTarget::kWeight4Pairs
                            : filtered ? MassTarget::kNoWeight2
                                       : MassTarget::kAll;
  const ExactInt expected = MassFormulaValue(target, n);
  const ExactInt& found = d4 ? sums.total.weighted[1] : sums.total.all;
  if (filtered) std::printf("filter: minimum distance >= %d\n", plan.min_distance);
  if (no_formula) {
    std::printf("mass check: none, no mass formula counts the codes of minimum distance >= %d "
                "alone\nfound mass: %s\n",
                plan.min_distance, ExactText(found).c_str());
  } else {
    std::printf("mass check: %s over the codes found against %s(%d)\n",
                d4 ? "sum of A_4 n!/|Aut|" : "sum of n!/|Aut|",
                d4 ? "M4" : filtered ? "N>=4" : "N", n);
    std::printf("found mass: %s\nexpected mass: %s\n", ExactText(found).c_str(),
                ExactText(expected).c_str());
  }
  // Two codes of the intervals that are equivalent, or sums that the
  // independent recomputation does not confirm, make the run's list wrong.
  const bool agree = SumsAgree(recomputed, sums);
  if (result.duplicates > 0 || !agree) {
    SayRun("the intervals hold " + std::to_string(result.duplicates) +
           " equivalent duplicates" +
           (agree ? "" : ", and the sums recomputed from the codes differ from the programs' sums") +
           "; the list of the run is wrong");
    PrintVerdict("invalid");
    return kExitCheckInvalid;
  }
  const bool complete = CompareExact(found, expected) == 0;
  const char* verdict = no_formula ? "filtered" : complete ? "complete" : "partial";
  RecordMerge(o, plan, intervals_folder, verdict, result.kept);
  PrintVerdict(verdict);
  return complete || no_formula ? kExitSuccess : kExitCheckPartial;
}

}  // namespace sdcodes
