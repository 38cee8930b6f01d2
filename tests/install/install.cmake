# What `cmake --install` puts into a prefix, checked there: the program is
# installed into a fresh prefix in the build folder first (the fixture), then
# the desktop entry, the metainfo and the man page go through their validators
# and the installed program is started as the desktop menu starts it.
set(ZORVANE_TEST_PREFIX ${CMAKE_BINARY_DIR}/test-prefix)
set(install_scripts ${CMAKE_CURRENT_LIST_DIR}/scripts)

# `cmake --install` and cpack both write install_manifest.txt into the build
# folder, so they never run at the same time.
add_test(NAME install_into_prefix
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${ZORVANE_TEST_PREFIX}
                 -P ${install_scripts}/installfresh.cmake)
set_tests_properties(install_into_prefix PROPERTIES FIXTURES_SETUP installed_prefix
                                                    RESOURCE_LOCK install_manifest)

# zorvane_validator_test(NAME FAIL_ON exit|output|errors [CLEAN line] COMMAND tool args...)
function(zorvane_validator_test name)
  cmake_parse_arguments(V "" "FAIL_ON;CLEAN" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${V_COMMAND}" -DFAIL_ON=${V_FAIL_ON}
                                "-DCLEAN=${V_CLEAN}" -P ${install_scripts}/validate.cmake)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED installed_prefix)
endfunction()

set(share ${ZORVANE_TEST_PREFIX}/share)
zorvane_validator_test(desktop_entry_valid FAIL_ON output
                       COMMAND desktop-file-validate
                               ${share}/applications/${ZORVANE_APP_ID}.desktop)
# --pedantic: the hints as well; only the line of a validation without any is clean.
zorvane_validator_test(metainfo_valid FAIL_ON output CLEAN "✔ Validation was successful."
                       COMMAND appstreamcli validate --no-net --strict --pedantic
                               ${share}/metainfo/${ZORVANE_APP_ID}.metainfo.xml)
zorvane_validator_test(man_page_valid FAIL_ON errors
                       COMMAND man --warnings=w -l ${share}/man/man1/zorvane.1.gz)
zorvane_validator_test(cli_man_page_valid FAIL_ON errors
                       COMMAND man --warnings=w -l ${share}/man/man1/zorvane-cli.1.gz)

zorvane_test(tst_installedprogram SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_installedprogram.cpp)
target_compile_definitions(tst_installedprogram PRIVATE
                           ZORVANE_TEST_PREFIX="${ZORVANE_TEST_PREFIX}"
                           ZORVANE_APP_ID="${ZORVANE_APP_ID}")
set_tests_properties(tst_installedprogram PROPERTIES FIXTURES_REQUIRED installed_prefix)

# The Debian package built from the same install rules: its control fields and
# what it holds (dpkg-deb), without installing it.
add_test(NAME debian_package
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DOUT_DIR=${CMAKE_BINARY_DIR}/test-package -DVERSION=${PROJECT_VERSION}
                 -DAPP_ID=${ZORVANE_APP_ID} -P ${install_scripts}/debianpackage.cmake)
set_tests_properties(debian_package PROPERTIES RESOURCE_LOCK install_manifest)

# lintian on the .deb as scripts/package.sh builds it (Release, hardened), in a
# build folder of its own: no error and no warning. Skipped without lintian.
add_test(NAME debian_package_lintian
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -DOUT_DIR=${CMAKE_BINARY_DIR}/test-package-release -DVERSION=${PROJECT_VERSION}
                 -P ${install_scripts}/lintian.cmake)
set_tests_properties(debian_package_lintian PROPERTIES TIMEOUT 3600
                     SKIP_REGULAR_EXPRESSION "lintian is not installed")
