# The screens read over a real accessibility bus (AT-SPI) with pyatspi, the
# window on an X server of its own; skipped (77) only where no bus can be had.
add_test(NAME atspi_screens
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/atspi_bus.sh $<TARGET_FILE:zorvane>
                 $<TARGET_FILE:zorvane-cli>)
set_tests_properties(atspi_screens PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
