zorvane_test(tst_findscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_findscreen.cpp
             LIBS zorvane_app zorvane_datafiles zorvane_screentestsupport)
