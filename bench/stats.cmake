# Statistics over 100 projects of 100,000 history lines each against one
# readAll of those files, side by side in one run.
add_executable(bench_stats ${CMAKE_CURRENT_LIST_DIR}/bench_stats.cpp)
target_link_libraries(bench_stats PRIVATE zorvane_store Qt6::Core)
