// Run-time checks of the engine's invariants.
//
// Configured with -DSDCODES_CHECKS=ON (the sanitizer build of the test
// command uses it), the layers assert what their mathematics promises: the
// partition after every refinement is equitable, every stored generator is
// an automorphism of the incidence, the orbits respect the root cells, a
// random relabelling has the same canonical form, the analysis' selected
// words span the code, every accepted code is self-dual.  A failed check
// names itself and aborts.  Without the option (Release) every check is
// compiled out: SDCODES_CHECK discards its condition at compile time, so
// the checked expressions still compile but cost nothing.  The checker
// functions themselves are always built, so the tests can call them on
// corrupted inputs in every build.
#pragma once

namespace sdcodes {

#if defined(SDCODES_CHECKS) && SDCODES_CHECKS
inline constexpr bool kChecks = true;
#else
inline constexpr bool kChecks = false;
#endif

// Reports the failed check on standard error and aborts.
[[noreturn]] void CheckFailed(const char* what, const char* file, int line);

}  // namespace sdcodes

#define SDCODES_CHECK(condition, what)                                      \
  do {                                                                      \
    if constexpr (::sdcodes::kChecks) {                                     \
      if (!(condition)) ::sdcodes::CheckFailed(what, __FILE__, __LINE__);   \
    }                                                                       \
  } while (false)
