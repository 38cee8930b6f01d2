zorvane_test(tst_recurringscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_recurringscreen.cpp
             LIBS zorvane_ui zorvane_screentestsupport)
