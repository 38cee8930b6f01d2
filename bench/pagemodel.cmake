add_executable(bench_pagemodel ${CMAKE_CURRENT_LIST_DIR}/bench_pagemodel.cpp)
target_link_libraries(bench_pagemodel PRIVATE zorvane_pagemodel zorvane_store Qt6::Core)
