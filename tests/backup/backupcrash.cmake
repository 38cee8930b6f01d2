# The crash test of backup and restore: a driver killed at each of their file
# operations in turn; it carries the fault shim (in its dynamic symbol table).
add_executable(backupcrashdriver ${CMAKE_CURRENT_LIST_DIR}/backupcrashdriver.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
               ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp)
target_include_directories(backupcrashdriver PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(backupcrashdriver PRIVATE zorvane_backup ${CMAKE_DL_LIBS})
set_target_properties(backupcrashdriver PROPERTIES ENABLE_EXPORTS ON)
zorvane_test(tst_backupcrash SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backupcrash.cpp LIBS zorvane_backup)
add_dependencies(tst_backupcrash backupcrashdriver)
target_compile_definitions(tst_backupcrash PRIVATE
                           ZORVANE_BACKUP_CRASH_DRIVER="$<TARGET_FILE:backupcrashdriver>")
