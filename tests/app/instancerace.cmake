# Many simultaneous starts of the real program, on an X server of the suite's own when there is Xvfb.
zorvane_test(tst_instancerace SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_instancerace.cpp)
add_dependencies(tst_instancerace zorvane)
target_compile_definitions(tst_instancerace PRIVATE ZORVANE_BINARY="$<TARGET_FILE:zorvane>")
