zorvane_test(tst_backuptarget SOURCES tst_backuptarget.cpp LIBS zorvane_backup)
zorvane_test(tst_backupengine SOURCES tst_backupengine.cpp LIBS zorvane_backup)
zorvane_test(tst_dailybackup SOURCES tst_dailybackup.cpp LIBS zorvane_backup)
zorvane_test(tst_backupcard SOURCES tst_backupcard.cpp LIBS zorvane_backup)
