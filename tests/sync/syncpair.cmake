# Two machines sharing the data folder through a real Syncthing pair on
# loopback (syncthing from scripts/setup.sh), the programs as the actors:
# zorvane-cli on the files and the window, in process, offscreen.
find_package(Qt6 REQUIRED COMPONENTS Network)
zorvane_test(tst_syncpair SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_syncpair.cpp
             ${CMAKE_CURRENT_LIST_DIR}/syncpair.h ${CMAKE_CURRENT_LIST_DIR}/syncpair.cpp
             LIBS zorvane_app zorvane_datafiles zorvane_screentestsupport Qt6::Network)
add_dependencies(tst_syncpair zorvane zorvane-cli)
target_compile_definitions(tst_syncpair PRIVATE ZORVANE_CLI_BINARY="$<TARGET_FILE:zorvane-cli>"
                           ZORVANE_BINARY="$<TARGET_FILE:zorvane>")
set_tests_properties(tst_syncpair PROPERTIES TIMEOUT 900)
