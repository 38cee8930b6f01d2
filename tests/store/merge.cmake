zorvane_test(tst_merge SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_merge.cpp LIBS zorvane_store)
zorvane_test(tst_diskchanges SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_diskchanges.cpp LIBS zorvane_store)
zorvane_test(tst_replicas SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_replicas.cpp LIBS zorvane_store)
