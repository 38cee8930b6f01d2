zorvane_test(tst_textcut SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_textcut.cpp LIBS zorvane_core)
