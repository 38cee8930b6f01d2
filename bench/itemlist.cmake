add_executable(bench_itemlist ${CMAKE_CURRENT_LIST_DIR}/bench_itemlist.cpp)
target_link_libraries(bench_itemlist PRIVATE zorvane_ui Qt6::Widgets Qt6::Test)
