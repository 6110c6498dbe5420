// What the subcommands share: reading the FILE... arguments into one list,
// and for merge and export the checked, de-duplicated, filtered list in its
// canonical order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "sdcodes/lists/code_facts.h"
#include "sdcodes/lists/code_list.h"
#include "sdcodes/lists/list_scan.h"
#include "sdcodes/lists/list_writers.h"

namespace sdcodes {

// Reads every file into list; a file that is missing, not a regular file or
// unreadable is reported on standard error ("sdcodes <command>: ...") and
// gives kExitInputUnreadable, otherwise kExitSuccess.
int ReadListFiles(const std::vector<std::string>& files, const char* command, CodeList& list);

// Every file is an existing regular file that can be opened (plain or
// compressed); otherwise the message of ReadListFiles and
// kExitInputUnreadable.  A long check then never stops on a typing error
// at its end.
int CheckListFilesOpen(const std::vector<std::string>& files, const char* command);

// --memory SIZE and --tmpdir DIR of the commands that read lists of any size.
void AddMemoryOptions(CLI::App* sub, ScanOptions& options);

// --min-distance D and --type 1|2 (0: no filter).
struct ListFilter {
  int min_distance = 0;
  int type = 0;
};
void AddFilterOptions(CLI::App* sub, ListFilter& filter);

// The list of merge, export and the merge of sdcodes run: read and
// analysed on all threads; any record that fails its checks (or malformed
// text, or codes of another length) is reported on standard error and stops
// with kExitCheckInvalid.  The list is read as it is analysed, the
// per-code data (|Aut|, weight counts, certificate, place) is sorted in the
// canonical order within options.memory (spilling to options.tmpdir), and
// emit receives the kept codes one by one in that order, serials 1..N.
// Equivalent duplicates are reported after the codes are emitted and left
// out (the first of a class in file order stays).
struct SortedListResult {
  int length = 0;
  std::size_t kept = 0;
  std::size_t duplicates = 0;
  std::size_t filtered = 0;
};
using CodeEmitter = std::function<void(const CodeFacts&)>;
int StreamSortedList(const std::vector<std::string>& files, const ScanOptions& options,
                     const ListFilter& filter, const char* command, const CodeEmitter& emit,
                     SortedListResult& result);

}  // namespace sdcodes
