zorvane_test(tst_drawingkit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_drawingkit.cpp LIBS zorvane_ui)
