# SPDX-License-Identifier: MIT
# Debian's hardening flags for everything built, as a Debian package is built: what
# dpkg-buildflags gives with hardening=+all (stack protector, fortified libc calls, format
# checks, RELRO with immediate binding, PIE). Its -g, -O and -ffile-prefix-map are left to the
# build type. Off for the sanitized builds, whose instrumentation the fortified calls would go
# around, and when cross-compiling (the Windows build).
option(KORVANE_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(NOT KORVANE_HARDENING OR KORVANE_SANITIZE OR CMAKE_CROSSCOMPILING)
  return()
endif()
find_program(KORVANE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT KORVANE_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found (package dpkg-dev): built without Debian's "
                 "hardening flags")
  return()
endif()

# One of dpkg-buildflags' variables as a list, without what belongs to the build type.
function(korvane_debian_flags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${KORVANE_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(value UNIX_COMMAND "${value}")
  list(FILTER value EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
  # Fortified calls need the optimizer: a Debug build would warn in every file.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(FILTER value EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
  endif()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

korvane_debian_flags(CPPFLAGS korvane_cppflags)
korvane_debian_flags(CFLAGS korvane_cflags)
korvane_debian_flags(CXXFLAGS korvane_cxxflags)
korvane_debian_flags(LDFLAGS korvane_ldflags)
foreach(flag IN LISTS korvane_cppflags korvane_cflags)
  add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
endforeach()
foreach(flag IN LISTS korvane_cppflags korvane_cxxflags)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
endforeach()
add_link_options(${korvane_ldflags})
list(JOIN korvane_cppflags " " korvane_shown_cpp)
list(JOIN korvane_cxxflags " " korvane_shown_cxx)
list(JOIN korvane_ldflags " " korvane_shown_ld)
message(STATUS "Debian's hardening flags: ${korvane_shown_cpp} ${korvane_shown_cxx} "
               "${korvane_shown_ld}")
