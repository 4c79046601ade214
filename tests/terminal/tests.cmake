# SPDX-License-Identifier: MIT
# Terminal tests: the real program driven in a private tmux server.
foreach(script first_question kill_term whole_run signals suspend narrow_terminal
               window_80x24 resize resize_listing paste paste_shell tee utf8 keys dumb_terminal)
  add_test(NAME terminal.${script}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh $<TARGET_FILE:velto>)
  set_tests_properties(terminal.${script} PROPERTIES
    LABELS terminal TIMEOUT 60 SKIP_RETURN_CODE 77)
endforeach()
