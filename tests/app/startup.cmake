zorvane_test(tst_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_startup.cpp
             LIBS zorvane_app zorvane_datafiles)
# The single-instance rule and the command line are tried on the real program.
add_dependencies(tst_startup zorvane)
target_compile_definitions(tst_startup PRIVATE ZORVANE_BINARY="$<TARGET_FILE:zorvane>")
