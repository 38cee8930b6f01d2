# Backup and restore with each of their file operations failing in turn (the
# fault shim must be in the program's dynamic symbol table, see ioerrors.cmake).
zorvane_test(tst_backupioerrors SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backupioerrors.cpp
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp LIBS zorvane_backup ${CMAKE_DL_LIBS})
set_target_properties(tst_backupioerrors PROPERTIES ENABLE_EXPORTS ON)
