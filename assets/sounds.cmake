# SPDX-License-Identifier: GPL-3.0-or-later
# Every sound of the game, made from its description in sounds/: the
# synthesiser renders a WAV (kept in the build tree, where the sound tests read
# it) and lame encodes the MP3 the game loads from "sounds/".
if(NOT BRIND_ASSETS)
  return()
endif()
find_program(BRIND_LAME lame REQUIRED)

set(BRIND_SOUND_NAMES
    click error fanfare_2 glass1 glass2 touch
    music1-splash music2 music3 music4)
set(BRIND_SOUND_WAV_DIR ${CMAKE_BINARY_DIR}/assets/sounds)
file(MAKE_DIRECTORY ${BRIND_SOUND_WAV_DIR} ${BRIND_RESOURCE_DIR}/sounds)
# The sound tests check these very files.
set_property(GLOBAL PROPERTY BRIND_SOUND_WAV_DIR ${BRIND_SOUND_WAV_DIR})

set(sound_outputs)
foreach(name IN LISTS BRIND_SOUND_NAMES)
  set(description ${CMAKE_CURRENT_LIST_DIR}/sounds/${name}.txt)
  set(wav ${BRIND_SOUND_WAV_DIR}/${name}.wav)
  set(mp3 ${BRIND_RESOURCE_DIR}/sounds/${name}.mp3)
  add_custom_command(OUTPUT ${wav}
    COMMAND synth ${description} ${wav}
    DEPENDS synth ${description}
    COMMENT "Rendering sound ${name}"
    VERBATIM)
  add_custom_command(OUTPUT ${mp3}
    COMMAND ${BRIND_LAME} --quiet -V 4 ${wav} ${mp3}
    DEPENDS ${wav}
    COMMENT "Encoding sounds/${name}.mp3"
    VERBATIM)
  list(APPEND sound_outputs ${mp3})
endforeach()
add_custom_target(brind_sounds ALL DEPENDS ${sound_outputs})
