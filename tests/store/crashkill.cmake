# The crash test: a driver of the store killed at random moments (see tst_crashkill.cpp).
add_library(zorvane_crashfiles STATIC ${CMAKE_SOURCE_DIR}/tests/support/crashfiles.h
            ${CMAKE_SOURCE_DIR}/tests/support/crashfiles.cpp)
target_include_directories(zorvane_crashfiles PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(zorvane_crashfiles PUBLIC Qt6::Core)
# The driver carries the fault shim, so that it can kill itself at a chosen file operation.
add_executable(crashdriver ${CMAKE_CURRENT_LIST_DIR}/crashdriver.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/faultshim.h
               ${CMAKE_SOURCE_DIR}/tests/support/faultshim.cpp)
target_link_libraries(crashdriver PRIVATE zorvane_store zorvane_crashfiles ${CMAKE_DL_LIBS})
set_target_properties(crashdriver PROPERTIES ENABLE_EXPORTS ON)
zorvane_test(tst_crashkill SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_crashkill.cpp
             LIBS zorvane_store zorvane_crashfiles)
add_dependencies(tst_crashkill crashdriver)
target_compile_definitions(tst_crashkill PRIVATE ZORVANE_CRASH_DRIVER="$<TARGET_FILE:crashdriver>")
