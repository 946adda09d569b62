# SPDX-License-Identifier: GPL-3.0-or-later
# brind_library(NAME [EXCLUDE FILE...] LIBS...)
# A static library made of every .cpp in DIR but the EXCLUDE'd ones (which a
# library of their own holds); headers are included as "engine/display.h",
# "app/settings_store.h" and so on, relative to src/.
function(brind_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A tool's main.cpp belongs to its executable, not to its library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# brind_test_suite(NAME [ROOMS DIR...] LIBS...)
# One test executable made of every *_test.cpp in the calling folder and in
# its ROOMS sub-folders, its cases registered with CTest one by one.
function(brind_test_suite name)
  cmake_parse_arguments(ARG "" "" "LIBS;ROOMS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  foreach(room IN LISTS ARG_ROOMS)
    file(GLOB room_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*_test.cpp)
    list(APPEND sources ${room_sources})
  endforeach()
  if(WIN32)
    foreach(file IN LISTS BRIND_TESTS_NOT_ON_WINDOWS)
      list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/tests/${file})
    endforeach()
  endif()
  add_executable(${name} ${sources})
  if(WIN32)
    target_compile_options(${name} PRIVATE
      -include ${CMAKE_SOURCE_DIR}/tests/support/windows_posix.h)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    BRIND_RESOURCE_DIR="${BRIND_RESOURCE_DIR}"
    BRIND_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    BRIND_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # A cross-built suite lists its cases when CTest runs (under the emulator),
  # not while it is built.
  set(discovery "")
  if(CMAKE_CROSSCOMPILING)
    set(discovery DISCOVERY_MODE PRE_TEST)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${discovery}
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()
