#pragma once
// The loops over whole rows are built twice on x86-64, for the baseline and
// for AVX2 (eight channels of 32 bits to an instruction), and the machine's
// own picks one when the program starts: about three times faster where
// AVX2 is there, the same pixels either way. GCC only: clang cannot build
// templates twice this way (the fuzz targets get the baseline).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(BRIND_NO_TARGET_CLONES)
#define ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define ROW_LOOP
#endif
