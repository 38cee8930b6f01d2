# Every tracked C++ file is as clang-format leaves it (only where clang-format is found).
if(CLANG_FORMAT)
  add_test(NAME format COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${CLANG_FORMAT}
                               -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCHECK=ON
                               -P ${CMAKE_SOURCE_DIR}/tools/clangformat.cmake)
endif()
