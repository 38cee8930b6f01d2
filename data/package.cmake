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
include(CPack)
