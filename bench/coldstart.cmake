# Cold start: three programs, each printing when its first paint ended, and
# the benchmark that starts them in turns with the clock taken before exec.
add_executable(coldstart_label ${CMAKE_CURRENT_LIST_DIR}/coldstart_label.cpp)
target_link_libraries(coldstart_label PRIVATE Qt6::Widgets)
add_executable(coldstart_texts ${CMAKE_CURRENT_LIST_DIR}/coldstart_texts.cpp)
target_link_libraries(coldstart_texts PRIVATE zorvane_uikit Qt6::Widgets)
add_executable(coldstart_zorvane ${CMAKE_CURRENT_LIST_DIR}/coldstart_zorvane.cpp)
target_link_libraries(coldstart_zorvane PRIVATE zorvane_app)
add_executable(bench_coldstart ${CMAKE_CURRENT_LIST_DIR}/bench_coldstart.cpp)
target_link_libraries(bench_coldstart PRIVATE zorvane_core Qt6::Core)
add_dependencies(bench_coldstart coldstart_label coldstart_texts coldstart_zorvane)
