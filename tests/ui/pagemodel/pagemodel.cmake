zorvane_test(tst_pagemodel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pagemodel.cpp
             LIBS zorvane_pagemodel)
zorvane_test(tst_pagemodelundo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pagemodelundo.cpp
             LIBS zorvane_pagemodel)
