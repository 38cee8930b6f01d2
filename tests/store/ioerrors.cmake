# Saves with each of their file operations failing in turn. The fault shim's
# functions must be in the program's dynamic symbol table to stand in front of
# the C library's for Qt too.
zorvane_test(tst_ioerrors SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ioerrors.cpp
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp LIBS zorvane_store ${CMAKE_DL_LIBS})
set_target_properties(tst_ioerrors PROPERTIES ENABLE_EXPORTS ON)
