zorvane_test(tst_statistics SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_statistics.cpp LIBS zorvane_store)
