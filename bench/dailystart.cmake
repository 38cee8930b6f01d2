# The first start of a day (which makes the daily backup) against a later one:
# a program that times its own first paint to idle, and the benchmark that
# starts it in turns on a data folder of 100 projects.
add_executable(dailystart_zorvane ${CMAKE_CURRENT_LIST_DIR}/dailystart_zorvane.cpp)
target_link_libraries(dailystart_zorvane PRIVATE zorvane_app)
add_executable(bench_dailystart ${CMAKE_CURRENT_LIST_DIR}/bench_dailystart.cpp)
target_link_libraries(bench_dailystart PRIVATE zorvane_core Qt6::Core)
add_dependencies(bench_dailystart dailystart_zorvane)
