// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sdl/row_loop.h"

namespace engine {

#ifdef BRIND_ROW_LOOP_DISPATCH
namespace {

bool processorHasAvx2() {
  // Also true only where the system saves the AVX registers (libgcc checks).
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

bool rowLoopsUseAvx2 = processorHasAvx2();
#endif

}  // namespace engine
