zorvane_test(tst_folderwatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_folderwatch.cpp
             LIBS zorvane_store)
