# SPDX-License-Identifier: GPL-3.0-or-later
# Which resource goes in which of the page's packages. A picture with an
# "@2x" name goes only in the "-x2" packages; its plain sibling only in the
# "-plain" ones; a file with one size only (sounds, fonts, the word list, the
# intro's logo) in both. "first-*" holds what the intro and the menu's own
# screen open, "later-*" everything else.
#   brind_web_packages("<files relative to the resources>" OUT)
# sets OUT to the package names and OUT_<name> to each one's files.
set(brind_web_first_patterns
  "^config/"
  "^fonts/"
  "^words\\.db$"
  "^sounds/"
  "^images/(korvanti|logo_mask[0-9]|app-icon|overlay|flower1)\\.png$"
  "^images/(bg1|info|rating|logo-en|logo-ru|logo-for-main-menu|startgame-stroke|settings-stroke|premium-stroke)(@2x)?\\.(png|jpg)$"
  "^modules/redeem-codes/promocode-(en|ru)(@2x)?\\.png$")
# The board music plays only on the boards.
set(brind_web_later_patterns "^sounds/music[2-9]")

function(brind_web_packages files out)
  set(names first-plain first-x2 later-plain later-x2)
  foreach(name ${names})
    set(${name} "")
  endforeach()
  foreach(file ${files})
    set(stage later)
    foreach(pattern ${brind_web_first_patterns})
      if(file MATCHES "${pattern}")
        set(stage first)
      endif()
    endforeach()
    foreach(pattern ${brind_web_later_patterns})
      if(file MATCHES "${pattern}")
        set(stage later)
      endif()
    endforeach()
    string(REGEX REPLACE "@2x(\\.[^./]*)$" "\\1" plain "${file}")
    string(REGEX REPLACE "(\\.[^./]*)$" "@2x\\1" double "${file}")
    if(NOT plain STREQUAL file)
      list(APPEND ${stage}-x2 ${file})
    elseif(double IN_LIST files)
      list(APPEND ${stage}-plain ${file})
    else()
      list(APPEND ${stage}-plain ${file})
      list(APPEND ${stage}-x2 ${file})
    endif()
  endforeach()
  foreach(name ${names})
    set(${out}_${name} "${${name}}" PARENT_SCOPE)
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()
