# PAWNFORGE_VERSION: the application version, read from the one place it is written, the
# `project(pawnforge VERSION …)` line of the top CMakeLists.txt. The separate builds that compile
# the core (the wasm module, the fuzzers) include this file, and reconfigure when that line changes.
get_filename_component(PAWNFORGE_TOP_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(PAWNFORGE_TOP_LISTS ${PAWNFORGE_TOP_DIR}/CMakeLists.txt)
file(STRINGS ${PAWNFORGE_TOP_LISTS} pawnforge_project_line REGEX "^project\\(pawnforge VERSION ")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" PAWNFORGE_VERSION "${pawnforge_project_line}")
if(NOT PAWNFORGE_VERSION)
  message(FATAL_ERROR "No \"project(pawnforge VERSION x.y.z\" line in ${PAWNFORGE_TOP_LISTS}")
endif()
if(NOT CMAKE_SOURCE_DIR STREQUAL PAWNFORGE_TOP_DIR)  # the top project depends on it already
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PAWNFORGE_TOP_LISTS})
endif()
