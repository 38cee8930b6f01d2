# The screens following what another program changed in the data folder.
zorvane_test(tst_diskfollow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_diskfollow.cpp
             LIBS zorvane_app zorvane_datafiles zorvane_screentestsupport)
