zorvane_test(tst_drawingkit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_drawingkit.cpp LIBS zorvane_ui)

# The picture generator lives in tools/; the root adds no tools folder, so it is declared here.
include(${CMAKE_SOURCE_DIR}/tools/makepictures.cmake)
