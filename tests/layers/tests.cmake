# SPDX-License-Identifier: MIT
# The include layering of src/ (tools/check_layers.cmake holds the table),
# and the check itself on a small tree with one fault of each kind: an
# upward include, an include the engine may not make, a sideways one between
# dialogs, a folder in no layer; the allowed includes beside them are not
# reported.
add_test(NAME layers.includes
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}/src -P ${CMAKE_SOURCE_DIR}/tools/check_layers.cmake)
add_test(NAME layers.faults_found
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/upward -P ${CMAKE_SOURCE_DIR}/tools/check_layers.cmake)
set_tests_properties(layers.includes PROPERTIES LABELS layers)
set_tests_properties(layers.faults_found PROPERTIES LABELS layers
  PASS_REGULAR_EXPRESSION "console/screen.cc: #include \"fit/seltrm.h\".*engine/fofx.cc: #include \"state/shared_state.h\".*fit/seltrm.cc: #include \"report/agree.h\".*tools/x.cc: folder tools is in no layer"
  FAIL_REGULAR_EXPRESSION "include \"console/")
