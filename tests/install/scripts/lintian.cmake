# cmake -DSOURCE_DIR=... -DOUT_DIR=... -DVERSION=... -P lintian.cmake
# Builds the program as scripts/package.sh does (Release, with the
# distribution's hardening flags: a sanitizer or Debug build has none) in a
# folder of its own, makes the .deb and runs lintian on it: any error or
# warning fails. The folder is kept, so a later run builds only what changed.
cmake_minimum_required(VERSION 3.25)
find_program(lintian_path lintian)
if(NOT lintian_path)
  message("lintian is not installed (scripts/setup.sh installs it); skipped")
  return()
endif()
find_program(cpack_path cpack REQUIRED)

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${OUT_DIR} -G Ninja
                        -DCMAKE_BUILD_TYPE=Release -DZORVANE_HARDEN=ON -DZORVANE_TESTS=OFF
                        -DZORVANE_BENCH=OFF
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the package build could not be configured:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${OUT_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the package build failed:\n${output}")
endif()
file(GLOB old_packages ${OUT_DIR}/zorvane_*.deb)
if(old_packages)
  file(REMOVE ${old_packages})
endif()
execute_process(COMMAND ${cpack_path} -G DEB WORKING_DIRECTORY ${OUT_DIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB package ${OUT_DIR}/zorvane_${VERSION}_*.deb)
if(NOT result EQUAL 0 OR NOT package)
  message(FATAL_ERROR "cpack made no zorvane_${VERSION}_*.deb (${result}):\n${output}")
endif()

# No error and no warning; and none of the hardening tags, which lintian gives
# only as information (Debian's compiler makes a PIE anyway), so they are shown
# (--display-info) and looked for here.
execute_process(COMMAND ${lintian_path} --fail-on error,warning --display-info ${package}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(NOT result EQUAL 0 OR output MATCHES "(^|\n)[EW]: " OR output MATCHES " hardening-")
  message(FATAL_ERROR "lintian reported errors, warnings or missing hardening on ${package}")
endif()
