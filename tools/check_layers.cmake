# SPDX-License-Identifier: MIT
# The layers of the source tree: every #include "folder/file.h" of a source
# file under ROOT (src/ by default) must name its own folder or one that the
# table below lets it use. Fails, naming each file and include, on an include
# that points up the layers or sideways, and on a folder the table does not
# know (a new folder takes its place here first).
#
#   cmake -DROOT=<dir> -P tools/check_layers.cmake
#
# The folders bottom up, each with the folders it may include; "." is the
# top of src/ (main.cc, the interactive program).
cmake_minimum_required(VERSION 3.25)

set(layers
  state
  platform
  engine
  format
  codegen
  plot
  console
  input
  model
  fit
  report
  driver
  batch
  .)
set(may_use_state    "")
set(may_use_platform state)
set(may_use_engine   "")
set(may_use_format   "")
set(may_use_codegen  engine format)
set(may_use_plot     engine format codegen)
set(may_use_console  state platform engine format)
set(may_use_input    state platform engine format console)
set(may_use_model    state platform engine format console input)
set(may_use_fit      state platform engine format console input)
set(may_use_report   state platform engine format console input codegen)
set(may_use_driver   state platform engine format console input model fit report)
set(may_use_batch    engine format input codegen plot)
set(may_use_.        console driver batch)

if(NOT DEFINED ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/../src" ABSOLUTE)
endif()

file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cc")
list(SORT files)
set(faults "")
set(checked 0)
foreach(f ${files})
  get_filename_component(dir "${f}" DIRECTORY)
  if(dir STREQUAL "")
    set(dir .)
  endif()
  if(NOT dir IN_LIST layers)
    string(APPEND faults "  ${f}: folder ${dir} is in no layer\n")
    continue()
  endif()
  file(STRINGS "${ROOT}/${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
    math(EXPR checked "${checked} + 1")
    get_filename_component(to "${target}" DIRECTORY)
    if(to STREQUAL "")
      set(to .)
    endif()
    if(to STREQUAL dir)
      continue()
    endif()
    if(NOT to IN_LIST may_use_${dir})
      string(APPEND faults "  ${f}: #include \"${target}\" (${dir} may not use ${to})\n")
    endif()
  endforeach()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "includes against the layers:\n${faults}")
endif()
message(STATUS "${checked} includes of ${ROOT} keep to the layers")
