# SPDX-License-Identifier: MIT
# cmake -DSOURCE=<tree> -DWORK=<scratch dir> -DCC=<c compiler>
#       -DCXX=<c++ compiler> -P configure_packager.cmake
# Configures SOURCE in WORK as a packager does, with GoogleTest and expat
# made unfindable (a required package that is disabled fails the
# configure), and checks the compile commands: no test source, no bounds
# checks. WORK is removed at the end.
file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}
    -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_EXPAT=ON
    -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the packager's configure failed:\n${out}")
endif()
file(READ ${WORK}/compile_commands.json commands)
file(REMOVE_RECURSE ${WORK})
if(commands MATCHES "VELTO_CHECK_BOUNDS")
  message(FATAL_ERROR "the packager's build compiles with the bounds checks on")
endif()
foreach(folder tests fuzz bench)
  string(FIND "${commands}" "${SOURCE}/${folder}/" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the packager's build compiles a file of ${folder}/")
  endif()
endforeach()
foreach(program src/main.cc src/velto_fit.cc)
  string(FIND "${commands}" "${SOURCE}/${program}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the packager's build does not compile ${program}")
  endif()
endforeach()
