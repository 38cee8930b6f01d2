# The changing commands on the disk: syncs (counted by the fault shim, which
# stands in front of the C library's calls only from the program's dynamic
# symbol table), links in a data file's place, a full volume (a tmpfs it
# mounts; skipped unless root).
zorvane_test(tst_clistorage SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clistorage.cpp
             ${CMAKE_CURRENT_LIST_DIR}/clifolder.h ${CMAKE_CURRENT_LIST_DIR}/clifolder.cpp
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
             ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp
             ${CMAKE_SOURCE_DIR}/tests/support/fullvolume.h LIBS zorvane_cli ${CMAKE_DL_LIBS})
set_target_properties(tst_clistorage PROPERTIES ENABLE_EXPORTS ON)
