zorvane_test(tst_recurring SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_recurring.cpp LIBS zorvane_backup zorvane_store)
