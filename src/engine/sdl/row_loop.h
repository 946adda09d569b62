// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loops over whole rows are built twice on x86-64, for the baseline and
// for AVX2 (eight channels of 32 bits to an instruction), and the machine's
// own picks one when the program starts: about three times faster where
// AVX2 is there, the same pixels either way. GCC only: clang cannot build
// templates twice this way (the fuzz targets get the baseline).
//
// On Linux the loader picks (target_clones, through an ifunc). Windows has no
// ifunc: there each loop is inlined into a baseline and an AVX2 caller, and
// runRowLoop takes the AVX2 one when the processor reports AVX2 (cpuid).
// Call the loops through runRowLoop<loop>(...) either way.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(BRIND_NO_TARGET_CLONES)
#ifdef _WIN32
#define BRIND_ROW_LOOP_DISPATCH 1
#define ROW_LOOP __attribute__((always_inline)) inline
#else
#define ROW_LOOP __attribute__((target_clones("avx2", "default")))
#endif
#else
#define ROW_LOOP
#endif

namespace engine {

#ifdef BRIND_ROW_LOOP_DISPATCH
// Whether the row loops take their AVX2 copy: set from cpuid at start-up; a
// test may turn it off to compare the two.
extern bool rowLoopsUseAvx2;

template <auto Loop, typename... Args>
__attribute__((target("avx2"))) void runRowLoopWithAvx2(Args... args) {
  Loop(args...);
}
#endif

template <auto Loop, typename... Args>
inline void runRowLoop(Args... args) {
#ifdef BRIND_ROW_LOOP_DISPATCH
  if (rowLoopsUseAvx2) return runRowLoopWithAvx2<Loop>(args...);
#endif
  Loop(args...);
}

}  // namespace engine
