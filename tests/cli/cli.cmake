# The commands, run in process through the same entry as the program's main().
# The fault shim stands in front of the C library's file calls only from the
# program's dynamic symbol table (ENABLE_EXPORTS).
zorvane_test(tst_clicommands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clicommands.cpp
             ${CMAKE_CURRENT_LIST_DIR}/clifolder.h ${CMAKE_CURRENT_LIST_DIR}/clifolder.cpp
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp LIBS zorvane_cli ${CMAKE_DL_LIBS})
set_target_properties(tst_clicommands PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(tst_clicommands zorvane-cli)
target_compile_definitions(tst_clicommands PRIVATE ZORVANE_CLI_BINARY="$<TARGET_FILE:zorvane-cli>")

# The fault shim as a library of its own, put in front of the real window with
# LD_PRELOAD to kill it at a chosen moment (tests/support/faultshim.h).
add_library(faultshim_preload MODULE ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
            ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp)
target_include_directories(faultshim_preload PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(faultshim_preload PRIVATE Qt6::Core ${CMAKE_DL_LIBS})

# zorvane-cli beside a running window: in this process, and as the real programs.
zorvane_test(tst_cliwindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cliwindow.cpp
             ${CMAKE_CURRENT_LIST_DIR}/clifolder.h ${CMAKE_CURRENT_LIST_DIR}/clifolder.cpp
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp
             LIBS zorvane_app zorvane_cli zorvane_datafiles ${CMAKE_DL_LIBS})
set_target_properties(tst_cliwindow PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(tst_cliwindow zorvane zorvane-cli faultshim_preload)
target_compile_definitions(tst_cliwindow PRIVATE ZORVANE_CLI_BINARY="$<TARGET_FILE:zorvane-cli>"
                           ZORVANE_BINARY="$<TARGET_FILE:zorvane>"
                           ZORVANE_FAULTSHIM_PRELOAD="$<TARGET_FILE:faultshim_preload>")
