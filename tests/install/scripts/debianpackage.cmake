# cmake -DBUILD_DIR=... -DOUT_DIR=... -DVERSION=... -DAPP_ID=... -P debianpackage.cmake
# Builds the Debian package of the build with cpack and checks its control
# fields and the files it holds with dpkg-deb, without installing it.
cmake_minimum_required(VERSION 3.25)
foreach(tool cpack dpkg-deb dpkg-shlibdeps)
  find_program(${tool}_path ${tool})
  if(NOT ${tool}_path)
    message(FATAL_ERROR "${tool} is not installed (scripts/setup.sh installs it)")
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT_DIR})
execute_process(COMMAND ${cpack_path} -G DEB -B ${OUT_DIR} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB package ${OUT_DIR}/zorvane_${VERSION}_*.deb)
if(NOT result EQUAL 0 OR NOT package)
  message(FATAL_ERROR "cpack made no zorvane_${VERSION}_*.deb (${result}):\n${output}")
endif()

function(expect_field field pattern)
  execute_process(COMMAND ${dpkg-deb_path} --field ${package} ${field}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value MATCHES "${pattern}")
    message(SEND_ERROR "${field}: \"${value}\" does not match \"${pattern}\"")
  endif()
endfunction()
expect_field(Package "^zorvane$")
expect_field(Version "^${VERSION}$")
expect_field(Section "^utils$")
expect_field(Maintainer "^Zorvane project <.+@.+>$")
expect_field(Homepage "^https://")
# Found by dpkg-shlibdeps from the executable, not written by hand.
expect_field(Depends "libqt6widgets6 \\(>= 6")
expect_field(Depends "libc6 \\(>= ")
# The single-instance socket is a plain unix socket: Qt Network is no dependency.
execute_process(COMMAND ${dpkg-deb_path} --field ${package} Depends
                OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE)
if(depends MATCHES "libqt6network6")
  message(SEND_ERROR "Depends: \"${depends}\" names libqt6network6")
endif()
# Qt's own texts in the program's languages, which no library dependency brings.
expect_field(Depends "qt6-translations-l10n")
expect_field(Description "^task-list manager .*\n .*backlog")

execute_process(COMMAND ${dpkg-deb_path} --contents ${package} OUTPUT_VARIABLE contents)
foreach(file usr/bin/zorvane usr/bin/zorvane-cli usr/share/man/man1/zorvane-cli.1.gz
        usr/share/zorvane/zorvane.htm usr/share/zorvane/lg_DE.txt
        usr/share/applications/${APP_ID}.desktop usr/share/metainfo/${APP_ID}.metainfo.xml
        usr/share/man/man1/zorvane.1.gz usr/share/icons/hicolor/48x48/apps/${APP_ID}.png
        usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
        usr/share/bash-completion/completions/zorvane-cli usr/share/zsh/vendor-completions/_zorvane-cli
        usr/share/fish/vendor_completions.d/zorvane-cli.fish
        usr/share/doc/zorvane/copyright usr/share/doc/zorvane/changelog.gz)
  if(NOT contents MATCHES " \\./${file}\n")
    message(SEND_ERROR "the package holds no ${file}")
  endif()
endforeach()
