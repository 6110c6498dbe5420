// What the subcommands share: reading the FILE... arguments into one list,
// and for merge and export the checked, de-duplicated, filtered list in its
// canonical order.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "sdcodes/lists/code_facts.h"
#include "sdcodes/lists/code_list.h"
#include "sdcodes/lists/list_writers.h"

namespace sdcodes {

// Reads every file into list; a file that is missing, not a regular file or
// unreadable is reported on standard error ("sdcodes <command>: ...") and
// gives kExitInputUnreadable, otherwise kExitSuccess.
int ReadListFiles(const std::vector<std::string>& files, const char* command, CodeList& list);

// --min-distance D and --type 1|2 (0: no filter).
struct ListFilter {
  int min_distance = 0;
  int type = 0;
};
void AddFilterOptions(CLI::App* sub, ListFilter& filter);

struct PreparedList {
  CodeList list;
  std::vector<CodeFacts> facts;   // one per record
  std::vector<ListedCode> codes;  // kept codes, in canonical order
  int length = 0;
  std::size_t duplicates = 0;     // equivalent to an earlier record, left out
  std::size_t filtered = 0;       // left out by the filter
};

// Reads and analyses the files; any record that fails its checks (or
// malformed text, or codes of another length) is reported on standard error
// and stops with kExitCheckInvalid.  Equivalent duplicates are reported and
// left out (the first of a class in file order stays).
int PrepareList(const std::vector<std::string>& files, int jobs, const ListFilter& filter,
                const char* command, PreparedList& out);

}  // namespace sdcodes
