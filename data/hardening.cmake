# The distribution's hardening flags for every optimised build (what Debian's
# dpkg-buildflags gives a package, and what lintian looks for in the .deb):
# fortified libc calls, the strong stack protector, a position-independent
# executable and relocations made read-only at load. A Debug build leaves them
# out (_FORTIFY_SOURCE needs optimisation), and so do the sanitizer and fuzz
# builds, whose instrumentation replaces the checked libc calls.
option(ZORVANE_HARDEN "Build with the distribution's hardening flags (not in Debug builds)" ON)
if(ZORVANE_HARDEN AND NOT ZORVANE_SANITIZE AND NOT ZORVANE_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
