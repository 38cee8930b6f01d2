zorvane_test(tst_drawingkit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_drawingkit.cpp 
             LIBS zorvane_uikit zorvane_screentestsupport)
zorvane_test(tst_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frame.cpp
             LIBS zorvane_app zorvane_datafiles)
zorvane_test(tst_rowview SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rowview.cpp
             LIBS zorvane_uikit)
