add_executable(bench_listtext ${CMAKE_CURRENT_LIST_DIR}/bench_listtext.cpp)
target_link_libraries(bench_listtext PRIVATE zorvane_pagemodel zorvane_store Qt6::Core)
