zorvane_test(tst_textsfit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_textsfit.cpp
             LIBS zorvane_app zorvane_datafiles zorvane_screentestsupport)
