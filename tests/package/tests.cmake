# SPDX-License-Identifier: MIT
# What a distribution's build gets. configure_packager: a fresh configure
# as a packager runs it (build type None, the tests off) with GoogleTest and
# expat made unfindable succeeds, compiles no test, and turns the bounds
# checks off. install_manifest: this build installs exactly the programs,
# their man pages and the examples, under the GNU directories.
add_test(NAME package.configure_packager
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/packager
    -DCC=${CMAKE_C_COMPILER} -DCXX=${CMAKE_CXX_COMPILER}
    -P ${CMAKE_CURRENT_LIST_DIR}/configure_packager.cmake)
add_test(NAME package.install_manifest
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE=${CMAKE_SOURCE_DIR} -DBUILD=${CMAKE_BINARY_DIR}
    -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/stage
    -P ${CMAKE_CURRENT_LIST_DIR}/install_manifest.cmake)
set_tests_properties(package.configure_packager package.install_manifest
  PROPERTIES LABELS package TIMEOUT 120)
