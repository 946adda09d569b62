# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build (Emscripten): the libraries come from the folder
# scripts/web-deps filled (BRIND_WEB_PREFIX), each a static .a linked by its
# path, so that none of Emscripten's downloading ports is ever asked for. The
# same target names as the desktop build's find_package results stand for
# them, so the rooms' CMakeLists.txt link them without knowing the platform.
if(NOT BRIND_WEB_PREFIX OR NOT EXISTS ${BRIND_WEB_PREFIX}/.complete)
  message(FATAL_ERROR "BRIND_WEB_PREFIX must name a finished scripts/web-deps folder")
endif()
set(BRIND_TESTS OFF CACHE BOOL "" FORCE)
set(BRIND_BENCH OFF CACHE BOOL "" FORCE)
set(BRIND_ASSETS OFF CACHE BOOL "" FORCE)

set(web_lib ${BRIND_WEB_PREFIX}/lib)
set(web_include ${BRIND_WEB_PREFIX}/include)

function(brind_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(paths "")
  foreach(lib ${ARGN})
    list(APPEND paths ${web_lib}/${lib})
  endforeach()
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${web_include};${web_include}/SDL2"
    INTERFACE_LINK_LIBRARIES "${paths}")
endfunction()

# Order matters for static archives: each before what it uses.
brind_web_library(PkgConfig::SDL2
  libSDL2_ttf.a libSDL2_image.a libSDL2_mixer.a libharfbuzz.a libfreetype.a libSDL2.a)
brind_web_library(PkgConfig::NETTLE libnettle.a)
brind_web_library(SQLite::SQLite3 libsqlite3.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${web_include}")
# One thread: pictures are decoded on the event thread (see the image cache).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The game throws and catches C++ exceptions; without this Emscripten aborts
# at the first throw.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
