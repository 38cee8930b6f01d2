zorvane_test(tst_settings SOURCES tst_settings.cpp LIBS zorvane_core)
zorvane_test(tst_log SOURCES tst_log.cpp LIBS zorvane_core)
zorvane_test(tst_fileio SOURCES tst_fileio.cpp LIBS zorvane_core)
zorvane_test(tst_projectrecord SOURCES tst_projectrecord.cpp LIBS zorvane_core)
