/*
 * Turns list files named on a command line into one in-memory list, or into a stream of checked
 * codes, one per equivalence class, in canonical order. The streaming path first tests that the
 * files open, then scans them, packing each sound record into a small entry for an external
 * sorter. Nothing is emitted until the whole scan has passed, because a single bad record refuses
 * the list. The sorted entries are then walked once: the first of each class goes through the
 * filter to the emitter, and the others go to a second sorter that feeds the closing messages.
 */
#include "sdcodes/list_files.h"

#include <cstdio>
#include <filesystem>

#include "run/exit_status.h"
#include "run/input_open.h"
#include "sdcodes/lists/external_sort.h"
#include "sdcodes/lists/list_check.h"
#include "sdcodes/lists/usable_cpus.h"

namespace sdcodes {

int ReadListFiles(const std::vector<std::string>& files, const char* command, CodeList& list) {
  for (const std::string& path : files) {
    std::error_code ec;
    // The error_code overload makes a failed lookup count as "not a regular file" instead of
    // throwing. Malformed text does not fail here: ReadCodeFile still returns true and leaves its
    // findings in list.problems. After a failure, list keeps what the earlier files gave.
    if (!std::filesystem::is_regular_file(path, ec) || !ReadCodeFile(path, list)) {
      std::fprintf(stderr, "sdcodes %s: cannot read \"%s\" (missing, not a file or unreadable)\n",
                   command, path.c_str());
      return kExitInputUnreadable;
    }
  }
  return kExitSuccess;
}

int CheckListFilesOpen(const std::vector<std::string>& files, const char* command) {
  for (const std::string& path : files) {
    std::FILE* file = nullptr;
    int error = 0;
    if (OpenInputFile(path.c_str(), file, error) != InputOpen::kOpened) {
      std::fprintf(stderr, "sdcodes %s: cannot read \"%s\" (missing, not a file or unreadable)\n",
                   command, path.c_str());
      return kExitInputUnreadable;
    }
    std::fclose(file);
  }
  return kExitSuccess;
}

void AddMemoryOptions(CLI::App* sub, ScanOptions& options) {
  // The size is converted before the range check, so the check sees bytes: 4G becomes 4 * 2^30 =
  // 4294967296. Values under 4096 are refused, among them 0, which StreamSortedList takes to mean
  // the default.
  sub->add_option("--memory", options.memory,
                  "memory for the per-code data being sorted, e.g. 4G or 500M; beyond it sorted "
                  "runs spill to --tmpdir (default: a fifth of the physical memory, " +
                      MemoryText(DefaultListMemory()) + " here)")
      ->option_text("SIZE")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::Range(std::size_t{1} << 12, ~std::size_t{0}));
  sub->add_option("--tmpdir", options.tmpdir,
                  "folder for the spilled runs (default: $TMPDIR, or /tmp)")
      ->option_text("DIR")
      ->check(CLI::ExistingDirectory);
}

void AddFilterOptions(CLI::App* sub, ListFilter& filter) {
  // The range starts at 1, so 0 cannot be typed and stays free to mean "no filter".
  sub->add_option("--min-distance", filter.min_distance,
                  "keep only the codes of minimum distance at least D")
      ->option_text("D")
      ->check(CLI::Range(1, kMaxLength));
  sub->add_option("--type", filter.type, "keep only the codes of Type 1 (singly even) or 2 (doubly even)")
      ->check(CLI::IsMember({1, 2}));
}

namespace {

// What the canonical order needs of a code, and what the writers need to
// write it: its class data and its place for messages.
struct ClassEntry {
  ExactInt aut_order;
  std::array<long long, 4> weights{};
  PackedCertificate certificate{};
  RecordPlace place;
  // One byte each keeps the entry small, as one is sorted per record; the values must not exceed
  // 127.
  std::int8_t min_distance = 0;
  std::int8_t type = 0;
  std::int8_t k = 0;
  std::int8_t n = 0;
};

// |Aut| decreasing, the weight counts, the certificate (the order of
// SortByCanonicalKey), then the place: equivalent codes are neighbours and
// the first of a class in file order comes first.
struct CanonicalLess {
  bool operator()(const ClassEntry& a, const ClassEntry& b) const {
    // A positive result means a has the larger group, so order 48 sorts before order 16.
    const int order = CompareExact(a.aut_order, b.aut_order);
    if (order != 0) return order > 0;
    if (a.weights != b.weights) return a.weights < b.weights;
    if (a.certificate != b.certificate) return a.certificate < b.certificate;
    // Ordinals are distinct, so no two entries tie and the result does not depend on how the sort
    // is split among threads.
    return a.place.ordinal < b.place.ordinal;
  }
};

struct DuplicateEntry {
  RecordPlace first, later;
};
// Puts the pairs, found in canonical order, back into the input order of the codes left out.
struct ByLater {
  bool operator()(const DuplicateEntry& a, const DuplicateEntry& b) const {
    return a.later.ordinal < b.later.ordinal;
  }
};

}  // namespace

int StreamSortedList(const std::vector<std::string>& files, const ScanOptions& options,
                     const ListFilter& filter, const char* command, const CodeEmitter& emit,
                     SortedListResult& result) {
  const int opened = CheckListFilesOpen(files, command);
  if (opened != kExitSuccess) return opened;
  const std::size_t memory = options.memory > 0 ? options.memory : DefaultListMemory();
  const std::string tmpdir = options.tmpdir.empty() ? DefaultTmpdir() : options.tmpdir;
  const int threads = options.jobs > 0 ? options.jobs : UsableCpus();
  // Both sorters hold data during the final walk, so they share the budget: of 4096 bytes this one
  // gets 3584 and the duplicates 512.
  ExternalSorter<ClassEntry, CanonicalLess> sorter(memory - memory / 8, tmpdir, threads);
  TextSpool failures(tmpdir);
  PlaceNames names;
  ListText text;
  std::size_t records = 0;
  bool bad = false;
  // Takes no lock on the counter, the spool or the sorter, so calls must not overlap. The order of
  // calls becomes the ordinal that decides which code of a class stays.
  const ScanConsumer consume = [&](const CodeRecord& r, const CodeFacts& f) {
    const std::uint64_t ordinal = records++;
    // The first record fixes the length even if it fails its own checks; later ones are measured
    // against it.
    if (ordinal == 0) result.length = r.n;
    std::string why = r.n != result.length ? "length " + std::to_string(r.n) +
                                                 " in a list of length " +
                                                 std::to_string(result.length)
                                           : f.failure;
    if (why.empty()) why = RecordDisagreement(r, f);
    if (!why.empty()) {
      failures.Add("sdcodes " + std::string(command) + ": " + files[static_cast<std::size_t>(r.file)] +
                   ":" + std::to_string(r.line) + " serial " + r.serial + ": " + why + "\n");
      bad = true;
      return;
    }
    if (bad) return;  // nothing will be written: only the messages matter
    ClassEntry e;
    e.aut_order = f.aut_order;
    e.weights = f.weights;
    e.certificate = PackCertificate(f.certificate, r.k, r.n);
    e.place = names.Keep(r, ordinal);
    e.min_distance = static_cast<std::int8_t>(f.min_distance);
    e.type = static_cast<std::int8_t>(f.type);
    e.k = static_cast<std::int8_t>(r.k);
    e.n = static_cast<std::int8_t>(r.n);
    sorter.Add(e);
  };
  std::string error;
  if (!ScanList(ListSource{files, nullptr}, options, command, text, consume, error)) {
    std::fprintf(stderr, "sdcodes %s: %s\n", command, error.c_str());
    return kExitInputUnreadable;
  }
  for (const ListProblem& p : text.problems) {
    std::fprintf(stderr, "sdcodes %s: %s:%d: %s\n", command,
                 text.files[static_cast<std::size_t>(p.file)].c_str(), p.line, p.text.c_str());
    bad = true;
  }
  // Files with only malformed text have set bad by now, so they end as invalid, not as empty.
  if (records == 0 && !bad) {
    std::fprintf(stderr, "sdcodes %s: the files hold no codes\n", command);
    return kExitBadInput;
  }
  failures.CopyTo(stderr);
  if (bad) {
    std::fprintf(stderr, "sdcodes %s: stopped; nothing written\n", command);
    return kExitCheckInvalid;
  }
  if (!sorter.Finish()) {
    std::fprintf(stderr, "sdcodes %s: %s\n", command, sorter.error().c_str());
    return kExitOutputWrite;
  }
  ExternalSorter<DuplicateEntry, ByLater> duplicates(memory / 8, tmpdir, 1);
  ClassEntry head, e;
  bool have_head = false;
  while (sorter.Next(e)) {
    // Comparing with the head alone is enough because equal certificates are adjacent. A class at
    // ordinals 2, 5 and 9 gives the pairs (2,5) and (2,9).
    if (have_head && e.certificate == head.certificate && e.k == head.k) {
      duplicates.Add({head.place, e.place});
      continue;
    }
    // The head is set before the filter runs, so further members of a filtered class still count
    // as duplicates, and filtered counts classes.
    head = e;
    have_head = true;
    if ((filter.min_distance != 0 && e.min_distance < filter.min_distance) ||
        (filter.type != 0 && e.type != filter.type)) {
      ++result.filtered;
      continue;
    }
    // Only the fields set below are filled; an emitter must not rely on class_size, hash or the
    // spanning fields.
    CodeFacts facts;
    facts.weights = e.weights;
    facts.min_distance = e.min_distance;
    facts.type = e.type;
    facts.aut_order = e.aut_order;
    facts.certificate = UnpackCertificate(e.certificate, e.k, e.n);
    ++result.kept;
    emit(facts);
  }
  // Next also returns false on an error, so the end of the loop alone does not prove a full walk.
  // Codes may already have been emitted, so on this status the caller holds a partial list.
  if (!sorter.error().empty() || !duplicates.Finish()) {
    std::fprintf(stderr, "sdcodes %s: %s\n", command,
                 (!sorter.error().empty() ? sorter.error() : duplicates.error()).c_str());
    return kExitOutputWrite;
  }
  DuplicateEntry d;
  while (duplicates.Next(d)) {
    std::fprintf(stderr, "sdcodes %s: %s is equivalent to %s: left out\n", command,
                 names.Who(text.files, d.later).c_str(), names.Who(text.files, d.first).c_str());
    ++result.duplicates;
  }
  return kExitSuccess;
}

}  // namespace sdcodes
