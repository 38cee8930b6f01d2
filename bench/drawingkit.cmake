add_executable(bench_drawingkit ${CMAKE_CURRENT_LIST_DIR}/bench_drawingkit.cpp)
target_link_libraries(bench_drawingkit PRIVATE zorvane_ui Qt6::Gui)
