zorvane_test(tst_aboutscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_aboutscreen.cpp
             LIBS zorvane_ui zorvane_datafiles zorvane_screentestsupport)
