zorvane_test(tst_itemlistscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_itemlistscreen.cpp
             ${CMAKE_CURRENT_LIST_DIR}/itemlistfixture.h LIBS zorvane_ui zorvane_screentestsupport)
zorvane_test(tst_itemlistgestures SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_itemlistgestures.cpp
             ${CMAKE_CURRENT_LIST_DIR}/itemlistfixture.h LIBS zorvane_ui zorvane_screentestsupport)
