# A whole run under valgrind's memcheck, in the builds without sanitizers
# (the two do not mix).
if(NOT VELTO_SANITIZE)
  add_test(NAME e2e.valgrind_memcheck
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/valgrind_run.sh $<TARGET_FILE:velto> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e.valgrind_memcheck PROPERTIES LABELS e2e TIMEOUT 300)
endif()
