zorvane_test(tst_backupscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backupscreen.cpp
             LIBS zorvane_ui zorvane_screentestsupport)
