zorvane_test(tst_viewerpaging SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_viewerpaging.cpp
             LIBS zorvane_ui)
