# cmake "-DCOMMAND=tool;args..." -DFAIL_ON=exit|output|errors [-DCLEAN=line] -P validate.cmake
# Runs a validator and fails on a non-zero exit and, beyond that, on anything
# it prints (FAIL_ON=output: a tool that says nothing when all is well, or only
# the CLEAN line) or on anything it prints on standard error (FAIL_ON=errors:
# man, whose standard output is the page itself).
cmake_minimum_required(VERSION 3.25)
list(POP_FRONT COMMAND tool)
find_program(tool_path ${tool})
if(NOT tool_path)
  message(FATAL_ERROR "${tool} is not installed (scripts/setup.sh installs it)")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80
                        ${tool_path} ${COMMAND}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error_output)
if(FAIL_ON STREQUAL "errors")
  set(output "")
endif()
set(reported "${output}${error_output}")
message("${reported}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${tool} failed (${result})")
endif()
string(STRIP "${reported}" reported)
if(NOT FAIL_ON STREQUAL "exit" AND NOT reported STREQUAL "" AND NOT reported STREQUAL "${CLEAN}")
  message(FATAL_ERROR "${tool} reported the lines above")
endif()
