# recurring, run in process through the same entry as the program's main().
zorvane_test(tst_clirecurring SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clirecurring.cpp
             ${CMAKE_CURRENT_LIST_DIR}/clifolder.h ${CMAKE_CURRENT_LIST_DIR}/clifolder.cpp
             LIBS zorvane_cli)
