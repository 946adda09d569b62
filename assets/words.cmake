# SPDX-License-Identifier: GPL-3.0-or-later
# words.db is built from the readable sources in assets/words/ by the wordsdb
# tool, measured with the tile face; a bad line or a failed check stops the build.
file(GLOB word_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/words/*.txt)
set(words_db ${BRIND_RESOURCE_DIR}/words.db)
set(words_font ${CMAKE_CURRENT_SOURCE_DIR}/fonts/Neucha-Regular.ttf)
add_custom_command(OUTPUT ${words_db}
  COMMAND wordsdb build --font ${words_font} ${CMAKE_CURRENT_SOURCE_DIR}/words ${words_db}
  DEPENDS wordsdb ${word_sources} ${words_font}
  COMMENT "Building words.db from the word sources"
  VERBATIM)
add_custom_target(brind_words ALL DEPENDS ${words_db})
