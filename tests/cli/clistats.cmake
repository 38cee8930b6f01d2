# stats, run in process through the same entry as the program's main().
zorvane_test(tst_clistats SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clistats.cpp
             ${CMAKE_CURRENT_LIST_DIR}/clifolder.h ${CMAKE_CURRENT_LIST_DIR}/clifolder.cpp
             LIBS zorvane_cli)
