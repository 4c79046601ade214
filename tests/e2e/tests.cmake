# SPDX-License-Identifier: MIT
# Every folder of cases/ and every examples/NAME.answers is a test of its
# own, listed here from the source tree (the glob is checked again at every
# build): the test program runs the one case or example it is given, and
# fails when its files are gone.
file(GLOB e2e_cases LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cases/*)
foreach(dir ${e2e_cases})
  if(IS_DIRECTORY ${dir})
    get_filename_component(name ${dir} NAME)
    add_test(NAME e2e.case.${name} COMMAND e2e_tests --gtest_filter=Runs/*
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(e2e.case.${name} PROPERTIES
      ENVIRONMENT VELTO_E2E_CASE=${name} LABELS e2e)
  endif()
endforeach()
file(GLOB e2e_examples CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.answers)
foreach(answers ${e2e_examples})
  get_filename_component(name ${answers} NAME_WE)
  add_test(NAME e2e.example.${name} COMMAND e2e_tests --gtest_filter=Examples/*
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(e2e.example.${name} PROPERTIES
    ENVIRONMENT VELTO_E2E_EXAMPLE=${name} LABELS e2e)
endforeach()

# A whole run under valgrind's memcheck, in the builds without sanitizers
# (the two do not mix).
if(NOT VELTO_SANITIZE)
  add_test(NAME e2e.valgrind_memcheck
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/valgrind_run.sh $<TARGET_FILE:velto> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e.valgrind_memcheck PROPERTIES LABELS e2e TIMEOUT 300)
endif()
