# Find at 3 million lines: the first search against a readAll of the files,
# the keystrokes after it, and the memory while open and after closing.
add_executable(bench_find ${CMAKE_CURRENT_LIST_DIR}/bench_find.cpp)
target_link_libraries(bench_find PRIVATE zorvane_store Qt6::Core)
