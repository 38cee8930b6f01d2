zorvane_test(tst_statsscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_statsscreen.cpp
             LIBS zorvane_ui zorvane_screentestsupport)
