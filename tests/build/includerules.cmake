# The include rules are read from the source tree; Qt's include folder tells which
# module a header of an angle include belongs to.
cmake_path(ABSOLUTE_PATH QT6_INSTALL_HEADERS BASE_DIRECTORY "${QT6_INSTALL_PREFIX}"
           OUTPUT_VARIABLE ZORVANE_QT_HEADERS)
zorvane_test(tst_includerules SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_includerules.cpp)
target_compile_definitions(tst_includerules PRIVATE ZORVANE_QT_HEADERS="${ZORVANE_QT_HEADERS}")
