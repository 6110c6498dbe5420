// Writing a checked list: the deterministic order of a merged list, the
// matrix written for each code, the M, S and Mas files of the programs'
// formats, and the export formats for GAP, Magma, SageMath and JSON.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "sdcodes/lists/code_facts.h"
#include "sdcodes/lists/code_list.h"
#include "sdcodes/lists/list_check.h"

namespace sdcodes {

// One code of an output list.
struct ListedCode {
  const CodeRecord* record = nullptr;
  const CodeFacts* facts = nullptr;
};

// Orders the codes by decreasing |Aut|, then by increasing weight counts
// A2, A4, A6, A8, then by the canonical form: a key of the class alone, so
// the order does not depend on files, ranks, intervals or thread counts.
void SortByCanonicalKey(std::vector<ListedCode>& codes);

// The matrix written for a code: its canonical form with the pivot columns
// moved to the front, the standard form [I | A] (rows 1..k) that the
// programs expect of an input; it depends on the class only.
std::array<Word, kMaxDimension> CanonicalStandardForm(const CodeFacts& facts, int k, int n);

// M, S and Mas files of the console programs' formats for the list in the
// given order, serial numbers 1..N.  Each file is written to a temporary
// name and renamed into place, so a failure never leaves a half-written
// list under the final name.
enum class WriteResult { kWritten, kCannotCreate, kCannotWrite };
WriteResult WriteMergedFiles(const std::vector<ListedCode>& codes, int n,
                             const std::string& prefix, std::string& error);

enum class ExportFormat { kGap, kMagma, kSage, kJson };

// The whole list in one format, serial numbers 1..N in the given order.
void WriteExport(const std::vector<ListedCode>& codes, int n, ExportFormat format,
                 std::FILE* out);

}  // namespace sdcodes
