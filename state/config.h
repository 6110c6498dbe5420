// Build-time choice of the search variant.
//
// The search and the layers above it are compiled twice: once with
// SDCODES_DISTANCE=4 (every input code [n,k] is extended once to [n+4,k+2]
// by a weight-4 word on four new coordinates) and once with
// SDCODES_DISTANCE=6 (codes grow by [n+2,k+1] steps up to a chosen target
// dimension).  The layers below the search (state/, large/, canon/,
// analysis/) are compiled once, without SDCODES_DISTANCE: this header
// cannot be included there, and what differs by distance is handed to them
// (the analysis' SearchVariant, canon's log texts).
#pragma once

#include "state/types.h"

namespace sdcodes {

#ifndef SDCODES_DISTANCE
#error "SDCODES_DISTANCE must be defined as 4 or 6"
#endif

#if SDCODES_DISTANCE != 4 && SDCODES_DISTANCE != 6
#error "SDCODES_DISTANCE must be 4 or 6"
#endif

inline constexpr int kDistance = SDCODES_DISTANCE;
inline constexpr bool kDistance4 = (SDCODES_DISTANCE == 4);
inline constexpr bool kDistance6 = (SDCODES_DISTANCE == 6);
inline constexpr SearchVariant kSearchVariant =
    kDistance4 ? SearchVariant::kDistance4 : SearchVariant::kDistance6;

// The dimension one step adds, and so the largest dimension of an input
// code that a step still extends within the largest target dimension
// (state/types.h).
inline constexpr int kStepDimension = kDistance4 ? 2 : 1;
inline constexpr int kMaxInputDimension = kMaxTargetDimension - kStepDimension;

}  // namespace sdcodes
