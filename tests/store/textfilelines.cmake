zorvane_test(tst_textfilelines SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_textfilelines.cpp
             LIBS zorvane_store)
