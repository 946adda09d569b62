# SPDX-License-Identifier: GPL-3.0-or-later
# The shipped service settings, laid out where the game looks for them.
configure_file(${CMAKE_CURRENT_LIST_DIR}/config/services.ini
               ${BRIND_RESOURCE_DIR}/config/services.ini COPYONLY)
