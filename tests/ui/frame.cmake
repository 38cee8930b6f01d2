zorvane_test(tst_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frame.cpp
             LIBS zorvane_ui zorvane_datafiles zorvane_testsupport)
