zorvane_test(tst_settingsscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingsscreen.cpp
             LIBS zorvane_ui zorvane_screentestsupport)
