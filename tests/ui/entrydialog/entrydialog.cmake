zorvane_test(tst_entrydialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_entrydialog.cpp 
             LIBS zorvane_ui zorvane_screentestsupport)
