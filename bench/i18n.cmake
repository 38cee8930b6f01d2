add_executable(bench_i18n ${CMAKE_CURRENT_LIST_DIR}/bench_i18n.cpp)
target_link_libraries(bench_i18n PRIVATE zorvane_i18n Qt6::Core)
target_compile_definitions(bench_i18n PRIVATE ZORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
