# Cold start: two programs, each timing itself from main to its first paint,
# and the benchmark that starts them in turns.
add_executable(coldstart_label ${CMAKE_CURRENT_LIST_DIR}/coldstart_label.cpp)
target_link_libraries(coldstart_label PRIVATE Qt6::Widgets)
add_executable(coldstart_zorvane ${CMAKE_CURRENT_LIST_DIR}/coldstart_zorvane.cpp)
target_link_libraries(coldstart_zorvane PRIVATE zorvane_app)
add_executable(bench_coldstart ${CMAKE_CURRENT_LIST_DIR}/bench_coldstart.cpp)
target_link_libraries(bench_coldstart PRIVATE Qt6::Core)
add_dependencies(bench_coldstart coldstart_label coldstart_zorvane)
