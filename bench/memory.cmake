# Peak memory: the program itself with a long list opened, weighed against the
# bare window of the cold-start benchmark; and the item list alone beside it.
add_executable(memory_itemlist ${CMAKE_CURRENT_LIST_DIR}/memory_itemlist.cpp)
target_link_libraries(memory_itemlist PRIVATE zorvane_ui Qt6::Widgets Qt6::Test)
add_executable(memory_zorvane ${CMAKE_CURRENT_LIST_DIR}/memory_zorvane.cpp)
target_link_libraries(memory_zorvane PRIVATE zorvane_app Qt6::Widgets Qt6::Test)
add_executable(bench_memory ${CMAKE_CURRENT_LIST_DIR}/bench_memory.cpp)
target_link_libraries(bench_memory PRIVATE zorvane_core Qt6::Core)
add_dependencies(bench_memory coldstart_label memory_itemlist memory_zorvane)
