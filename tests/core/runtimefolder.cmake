zorvane_test(tst_runtimefolder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_runtimefolder.cpp
             LIBS zorvane_core)
