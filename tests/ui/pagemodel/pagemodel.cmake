zorvane_test(tst_pagemodel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pagemodel.cpp
             LIBS zorvane_pagemodel)
