// The root cells of a canonical search: the column cells of the equitable
// refinement of the unit partitions, before any coordinate is
// individualised.
//
// What the root cells tell about the search's result.  CanonicalSearch
// refines the unit partitions of its incidence into the root partition
// (level 1) and then only individualises an element of a cell (moved to the
// front of its cell) and refines again, and a refinement splits every cell
// in place into pieces that stay inside the cell's positions.  So every
// partition of the search tree, every leaf among them, holds the elements of
// each root cell exactly at the positions the root cell holds:
// - the canonical labelling (the best leaf, also the partition left by a
//   failed search) lists the root cells in their order, each as one block;
// - an automorphism is stored as the map of one leaf onto another, position
//   by position, so every generator, and the group they generate, maps each
//   root cell onto itself.
// Two coordinates with equal incidence columns are never separated by a
// refinement (a cell splits by the number of incidences of its elements
// with a cell of the other side, which is the same for both), so they lie
// in one root cell.
#pragma once

#include <cstdint>
#include <cstdio>

#include "canon/canon_state.h"

namespace sdcodes {

// root_cell[j] (j = 1..incidence.length) = the first position of the root
// cell of coordinate j, so that cells compare in their order; returns the
// number of root cells.  Works in the level-1 partitions and the refinement
// tables of s, which the next CanonicalSearch rebuilds from scratch and
// CanonicalSearchFromRoot starts from.
int RootColumnCells(const WordIncidence& incidence, CanonState& s,
                    std::int32_t* root_cell, std::FILE* log_file);

}  // namespace sdcodes
