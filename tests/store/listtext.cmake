zorvane_test(tst_listtext SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_listtext.cpp LIBS zorvane_store)
zorvane_test(tst_itemops SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_itemops.cpp LIBS zorvane_store)
zorvane_test(tst_undosteps SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_undosteps.cpp LIBS zorvane_store)
zorvane_test(tst_linescan SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_linescan.cpp LIBS zorvane_store)
