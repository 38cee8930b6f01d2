# With the fault shim, which stands in front of the C library's file calls
# only from the program's dynamic symbol table (ENABLE_EXPORTS).
zorvane_test(tst_itemlistscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_itemlistscreen.cpp
             ${CMAKE_CURRENT_LIST_DIR}/itemlistfixture.h
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp
             LIBS zorvane_ui zorvane_screentestsupport ${CMAKE_DL_LIBS})
set_target_properties(tst_itemlistscreen PROPERTIES ENABLE_EXPORTS ON)
zorvane_test(tst_itemlistgestures SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_itemlistgestures.cpp
             ${CMAKE_CURRENT_LIST_DIR}/itemlistfixture.h LIBS zorvane_ui zorvane_screentestsupport)
# The strokes once more on a desktop that scales by two: their thresholds count screen pixels.
add_test(NAME tst_itemlistgestures_scaled COMMAND tst_itemlistgestures strokesActOnlyPastTheirThresholds)
set_tests_properties(tst_itemlistgestures_scaled PROPERTIES
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2" TIMEOUT 600)
zorvane_test(tst_itemlistundo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_itemlistundo.cpp
             ${CMAKE_CURRENT_LIST_DIR}/itemlistfixture.h LIBS zorvane_ui zorvane_screentestsupport)
zorvane_test(tst_itemlistlongitems SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_itemlistlongitems.cpp
             ${CMAKE_CURRENT_LIST_DIR}/itemlistfixture.h LIBS zorvane_ui zorvane_screentestsupport)
