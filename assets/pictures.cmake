# SPDX-License-Identifier: GPL-3.0-or-later
# Every picture the game loads, rendered from the SVG sources in images/ as the
# list images/pictures.tsv says: plain files at their size in content units,
# "@2x" files at twice that, backgrounds and the thumbnail grid as JPEG.
if(NOT BRIND_ASSETS)
  return()
endif()
find_program(BRIND_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(BRIND_IMAGEMAGICK_CONVERT convert REQUIRED)

set(pic_sources ${CMAKE_CURRENT_SOURCE_DIR}/images)
set(pic_tools ${CMAKE_SOURCE_DIR}/tools/pictures)
set(pic_work ${CMAKE_CURRENT_BINARY_DIR}/pictures)
set(pic_list ${pic_sources}/pictures.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pic_list})

# Lettering uses the game's own fonts only, never a machine's installed ones.
set(BRIND_FONT_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fonts)
set(BRIND_FONT_CACHE_DIR ${CMAKE_CURRENT_BINARY_DIR}/fontconfig/cache)
set(pic_fonts_conf ${CMAKE_CURRENT_BINARY_DIR}/fontconfig/fonts.conf)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/fontconfig/fonts.conf.in ${pic_fonts_conf} @ONLY)
file(GLOB pic_font_files ${BRIND_FONT_SOURCE_DIR}/*.ttf)
set(pic_env ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${pic_fonts_conf})

file(STRINGS ${pic_list} pic_rows)
set(pic_outputs "")
set(grid_rows "")
foreach(row IN LISTS pic_rows)
  if(row MATCHES "^#")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${row}")
  list(GET fields 0 source)
  list(GET fields 1 name)
  list(GET fields 2 rule)
  list(GET fields 3 format)
  list(GET fields 4 width)
  list(GET fields 5 height)
  set(ext png)
  if(format STREQUAL "jpg")
    set(ext jpg)
  endif()
  if(rule STREQUAL "unchanged")
    set(variants "1")
  else()
    set(variants "1;2")
  endif()
  if(rule STREQUAL "grid")
    list(APPEND grid_rows "${name}")
    continue()
  endif()
  foreach(scale IN LISTS variants)
    set(suffix "")
    if(scale EQUAL 2)
      set(suffix "@2x")
    endif()
    math(EXPR w "${width} * ${scale}")
    math(EXPR h "${height} * ${scale}")
    set(out ${BRIND_RESOURCE_DIR}/${name}${suffix}.${ext})
    set(outputs ${out})
    set(keep "")
    if(format STREQUAL "jpg")
      # The rendered PNG stays for pictures composed from it (the thumbnail grid).
      get_filename_component(base ${name} NAME)
      set(keep ${pic_work}/${base}${suffix}.png)
      list(APPEND outputs ${keep})
    endif()
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND ${pic_env} ${pic_tools}/render_picture.sh ${pic_sources}/${source} ${out} ${w} ${h} ${format} ${keep}
      DEPENDS ${pic_sources}/${source} ${pic_tools}/render_picture.sh ${pic_fonts_conf} ${pic_font_files}
      COMMENT "Picture ${name}${suffix}.${ext}"
      VERBATIM)
    list(APPEND pic_outputs ${out})
  endforeach()
endforeach()

foreach(name IN LISTS grid_rows)
  foreach(scale 1 2)
    set(suffix "")
    if(scale EQUAL 2)
      set(suffix "@2x")
    endif()
    set(backgrounds "")
    foreach(style RANGE 1 15)
      list(APPEND backgrounds ${pic_work}/bg${style}${suffix}.png)
    endforeach()
    set(out ${BRIND_RESOURCE_DIR}/${name}${suffix}.jpg)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${pic_tools}/thumbnail_grid.sh ${out} ${scale} ${backgrounds}
      DEPENDS ${backgrounds} ${pic_tools}/thumbnail_grid.sh
      COMMENT "Picture ${name}${suffix}.jpg from the backgrounds"
      VERBATIM)
    list(APPEND pic_outputs ${out})
  endforeach()
endforeach()

add_custom_target(brind_pictures ALL DEPENDS ${pic_outputs})
