# The list a screen shows and the file a change reaches belong to the project
# opened, whatever became of another list's write: the whole window, in process.
zorvane_test(tst_listowner SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_listowner.cpp
             LIBS zorvane_app zorvane_datafiles zorvane_screentestsupport)
