# Runs clang-format over the C++ files of src, tests, bench and tools: in a git
# checkout the files git tracks there (and, when formatting, the new files not
# yet added), every .cpp and .h there otherwise.
#   cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<source root> [-DCHECK=ON] -P clangformat.cmake
# CHECK=ON changes nothing and fails when a file is not formatted; otherwise the
# files are formatted in place.
set(folders src tests bench tools)
set(files)
find_program(GIT git)
set(untracked --others --exclude-standard)
if(CHECK)
  set(untracked)
endif()
if(GIT)
  execute_process(COMMAND ${GIT} ls-files --cached ${untracked} -- ${folders} WORKING_DIRECTORY ${SOURCE_DIR}
                  RESULT_VARIABLE git_result OUTPUT_VARIABLE tracked ERROR_QUIET)
endif()
if(GIT AND git_result EQUAL 0)
  string(REPLACE "\n" ";" tracked "${tracked}")
  foreach(file ${tracked})
    if(file MATCHES "\\.(cpp|h)$" AND EXISTS ${SOURCE_DIR}/${file})
      list(APPEND files ${file})
    endif()
  endforeach()
else()
  foreach(folder ${folders})
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp
         ${SOURCE_DIR}/${folder}/*.h)
    list(APPEND files ${found})
  endforeach()
endif()
if(NOT files)
  message(FATAL_ERROR "No C++ files found under ${SOURCE_DIR}")
endif()

if(CHECK)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Files above are not formatted: run the format target (ninja format)")
  endif()
else()
  execute_process(COMMAND ${CLANG_FORMAT} -i ${files} WORKING_DIRECTORY ${SOURCE_DIR}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
