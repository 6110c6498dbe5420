// The root cells of a canonical search (see root_cells.h): the same first
// steps as CanonicalSearch, stopped before the first individualisation.
#include "canon/root_cells.h"

#include "canon/canon.h"
#include "canon/canon_steps.h"

namespace sdcodes {

int RootColumnCells(const WordIncidence& incidence, CanonState& s,
                    std::int32_t* root_cell, std::FILE* log_file) {
  s.log_file = log_file;
  LoadIncidenceBits(s, incidence);
  ColumnPartition& p = ColumnLevel(s, 1);
  RowPartition& r = RowLevel(s, 1);
  InitUnitPartitions(p, r, incidence.count, incidence.length);
  Refine(s, RefineMode::kFromScratch, r, p);
  s.root_refined = &incidence;
  for (int c = 1; c <= p.cell_count; ++c) {
    const int start = p.cell_start[c];
    for (int i = 0; i < p.cell_size[c]; ++i) root_cell[p.elements[start + i]] = start;
  }
  return p.cell_count;
}

}  // namespace sdcodes
