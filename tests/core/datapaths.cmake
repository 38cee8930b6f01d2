zorvane_test(tst_datapaths SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_datapaths.cpp LIBS zorvane_core)
