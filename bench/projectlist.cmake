add_executable(bench_projectlist ${CMAKE_CURRENT_LIST_DIR}/bench_projectlist.cpp)
target_link_libraries(bench_projectlist PRIVATE zorvane_ui zorvane_datafiles Qt6::Widgets)
