# SPDX-License-Identifier: MIT
# cmake -DSOURCE=<tree> -DBUILD=<build dir> -DSTAGE=<scratch dir>
#       -P install_manifest.cmake
# Installs the build BUILD under STAGE and checks the list of files: the
# two programs in bin, their man pages in share/man/man1, and every file of
# examples/ in share/doc/velto/examples, nothing else; and the installed
# programs run.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()
file(GLOB_RECURSE got RELATIVE ${STAGE} ${STAGE}/*)
file(GLOB examples RELATIVE ${SOURCE}/examples ${SOURCE}/examples/*)
set(want bin/velto bin/velto-fit share/man/man1/velto.1 share/man/man1/velto-fit.1)
foreach(f ${examples})
  list(APPEND want share/doc/velto/examples/${f})
endforeach()
list(SORT got)
list(SORT want)
if(NOT got STREQUAL want)
  string(REPLACE ";" "\n  " got_text "${got}")
  string(REPLACE ";" "\n  " want_text "${want}")
  message(FATAL_ERROR "installed:\n  ${got_text}\nexpected:\n  ${want_text}")
endif()
# The installed programs run.
foreach(p velto velto-fit)
  execute_process(COMMAND ${STAGE}/bin/${p} --version
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed ${p} --version failed (${status}):\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
