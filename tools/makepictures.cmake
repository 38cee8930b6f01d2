# The picture generator is run by hand; its PNG output is committed, so it is
# not part of the default build:  ninja makepictures && ./makepictures <source>/resources
if(NOT TARGET makepictures)
  add_executable(makepictures EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/makepictures.cpp)
  target_link_libraries(makepictures PRIVATE Qt6::Gui)
  add_custom_target(pictures
                    COMMAND makepictures ${CMAKE_SOURCE_DIR}/resources
                    DEPENDS makepictures
                    COMMENT "Drawing the pictures into resources/")
endif()
