add_executable(bench_viewers ${CMAKE_CURRENT_LIST_DIR}/bench_viewers.cpp)
target_link_libraries(bench_viewers PRIVATE zorvane_ui Qt6::Widgets Qt6::Test)
