zorvane_test(tst_search SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_search.cpp LIBS zorvane_store)
