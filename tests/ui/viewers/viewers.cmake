zorvane_test(tst_viewerpaging SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_viewerpaging.cpp
             LIBS zorvane_ui)
zorvane_test(tst_viewerscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_viewerscreen.cpp
             ${CMAKE_CURRENT_LIST_DIR}/viewerfixture.h LIBS zorvane_ui zorvane_screentestsupport)
zorvane_test(tst_vieweropening SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_vieweropening.cpp
             ${CMAKE_CURRENT_LIST_DIR}/viewerfixture.h
             LIBS zorvane_app zorvane_datafiles zorvane_screentestsupport)
