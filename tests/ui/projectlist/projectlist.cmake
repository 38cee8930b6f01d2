zorvane_test(tst_projectlist SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_projectlist.cpp
             LIBS zorvane_app zorvane_datafiles zorvane_screentestsupport)
