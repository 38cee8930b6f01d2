# The one-writer lock under kills: a driver that takes, holds and lets go of it
# as zorvane-cli and the window do, killed before a chosen file operation by the
# fault shim it carries; the real programs are started after it.
add_executable(lockdriver ${CMAKE_CURRENT_LIST_DIR}/lockdriver.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
               ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp)
target_include_directories(lockdriver PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(lockdriver PRIVATE zorvane_app zorvane_cli ${CMAKE_DL_LIBS})
# The shim's functions stand in front of the C library's only from the dynamic symbol table.
set_target_properties(lockdriver PROPERTIES ENABLE_EXPORTS ON)
# The suite reaches the window with Qt's own local socket, which the program
# itself does not link.
find_package(Qt6 REQUIRED COMPONENTS Network)
zorvane_test(tst_clilocks SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clilocks.cpp
             ${CMAKE_CURRENT_LIST_DIR}/clifolder.h ${CMAKE_CURRENT_LIST_DIR}/clifolder.cpp
             LIBS zorvane_cli Qt6::Network)
add_dependencies(tst_clilocks lockdriver zorvane zorvane-cli)
target_compile_definitions(tst_clilocks PRIVATE ZORVANE_LOCK_DRIVER="$<TARGET_FILE:lockdriver>"
                           ZORVANE_BINARY="$<TARGET_FILE:zorvane>"
                           ZORVANE_CLI_BINARY="$<TARGET_FILE:zorvane-cli>")
