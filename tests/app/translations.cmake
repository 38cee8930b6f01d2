# Qt's own texts (a message box's buttons, the key names in a tooltip) in the
# interface language, from Qt's installed translations.
zorvane_test(tst_translations SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_translations.cpp
             LIBS zorvane_app zorvane_screentestsupport)
