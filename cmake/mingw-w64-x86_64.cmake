# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's mingw-w64. The -posix
# compilers: the default ones use the win32 thread model, which has no
# std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The libraries built for Windows (scripts/windows-deps) and the compiler's
# own; nothing of the build machine's.
set(BRIND_WINDOWS_DEPS "" CACHE PATH "Where scripts/windows-deps installed the libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRIND_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${BRIND_WINDOWS_DEPS})
set(CMAKE_PREFIX_PATH ${BRIND_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${BRIND_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The C and C++ runtimes linked in, so the game is one .exe with no DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Cross-built programs (test discovery, CTest) run under Wine.
find_program(BRIND_WINE wine)
if(BRIND_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIND_WINE})
endif()
