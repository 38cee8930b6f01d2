# The store's writes on a real full volume (a tmpfs it mounts; skipped unless root).
zorvane_test(tst_fullvolume SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fullvolume.cpp
             ${CMAKE_SOURCE_DIR}/tests/support/fullvolume.h LIBS zorvane_store)
