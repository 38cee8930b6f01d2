# The Debian package, built by CPack from what the install rules install:
#   cpack -G DEB        (in a build folder; scripts/package.sh does it all)
# Its dependencies are read from the executable by dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VENDOR Wendrix)
set(CPACK_PACKAGE_CONTACT "Zorvane project <zorvane@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "task-list manager for long lists read a page at a time")
# Lines of the long description as dpkg shows them (CPack indents them).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Zorvane keeps named lists (projects) of one-line items. A marker line splits"
       "each list into the backlog and the active part; the list is read a page at"
       "a time in passes from the top, items are struck through when done or"
       "entered again at the end, and every change is kept in a dated history.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/wendrix/zorvane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# Qt's own texts (the buttons of a message box, the names of keys) in the
# program's languages; dpkg-shlibdeps cannot see it, as it is no library.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)

# What Debian asks of every package besides its files: the copyright in the
# machine-readable format and the changelog, compressed without a time stamp
# (the version alone says when it changes; lintian: no-copyright-file,
# no-changelog). The changelog's entry is the version's, dated by its release
# day with the weekday Debian's date format needs (Zeller's congruence).
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" release_date "${ZORVANE_RELEASE_DATE}")
set(year ${CMAKE_MATCH_1})
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
set(zeller_month ${month})
set(zeller_year ${year})
if(month LESS 3)
  math(EXPR zeller_month "${month} + 12")
  math(EXPR zeller_year "${year} - 1")
endif()
math(EXPR weekday "(${day} + (13 * (${zeller_month} + 1)) / 5 + ${zeller_year} % 100 + \
                   (${zeller_year} % 100) / 4 + (${zeller_year} / 100) / 4 + \
                   5 * (${zeller_year} / 100)) % 7")
set(weekday_names "Sat;Sun;Mon;Tue;Wed;Thu;Fri")
list(GET weekday_names ${weekday} weekday_name)
math(EXPR month_index "${month} - 1")
set(month_names "Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec")
list(GET month_names ${month_index} month_name)
set(ZORVANE_CHANGELOG_DATE "${weekday_name}, ${CMAKE_MATCH_3} ${month_name} ${year} 12:00:00 +0000")
set(ZORVANE_PACKAGE_CONTACT "${CPACK_PACKAGE_CONTACT}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT changelog.gz COMMAND ${GZIP} -9nf -k ${CMAKE_CURRENT_BINARY_DIR}/changelog
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog VERBATIM)
add_custom_target(zorvane_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION share/doc/zorvane)
include(CPack)
