zorvane_test(tst_strings SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_strings.cpp LIBS zorvane_i18n)
zorvane_test(tst_languagefiles SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_languagefiles.cpp
             LIBS zorvane_i18n)
zorvane_test(tst_refusalreasons SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_refusalreasons.cpp
             LIBS zorvane_i18n)
zorvane_test(tst_backuptexts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backuptexts.cpp
             LIBS zorvane_i18n)
zorvane_test(tst_messagetexts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_messagetexts.cpp
             LIBS zorvane_i18n)
zorvane_test(tst_undotexts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_undotexts.cpp LIBS zorvane_i18n)
