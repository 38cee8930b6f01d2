# Peak memory: the item list with a long list, weighed against the bare window
# of the cold-start benchmark.
add_executable(memory_itemlist ${CMAKE_CURRENT_LIST_DIR}/memory_itemlist.cpp)
target_link_libraries(memory_itemlist PRIVATE zorvane_ui Qt6::Widgets Qt6::Test)
add_executable(bench_memory ${CMAKE_CURRENT_LIST_DIR}/bench_memory.cpp)
target_link_libraries(bench_memory PRIVATE Qt6::Core)
add_dependencies(bench_memory coldstart_label memory_itemlist)
