# zorvane-cli against Taskwarrior and against the limit: a process that only
# appends one line durably. bench/cli.sh installs Taskwarrior and runs it.
add_executable(cli_bare_append ${CMAKE_CURRENT_LIST_DIR}/cli_bare_append.cpp)
add_executable(cli_qtcore_append ${CMAKE_CURRENT_LIST_DIR}/cli_qtcore_append.cpp)
target_link_libraries(cli_qtcore_append PRIVATE Qt6::Core)

add_executable(bench_cli ${CMAKE_CURRENT_LIST_DIR}/bench_cli.cpp)
target_link_libraries(bench_cli PRIVATE Qt6::Core)
add_dependencies(bench_cli zorvane-cli cli_bare_append cli_qtcore_append)
target_compile_definitions(bench_cli PRIVATE
                           ZORVANE_CLI_BINARY="$<TARGET_FILE:zorvane-cli>"
                           BARE_APPEND_BINARY="$<TARGET_FILE:cli_bare_append>"
                           QTCORE_APPEND_BINARY="$<TARGET_FILE:cli_qtcore_append>")
