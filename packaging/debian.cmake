# What Debian asks of the files that a package installs, as lintian checks
# them (the package.lintian test): the license as a machine-readable
# copyright file, a changelog, and manual pages compressed with gzip -9n,
# which keeps no name and no time, so that two builds make the same bytes.
# Included by the top CMakeLists.txt on every system but Windows.

# The copyright file, from LICENSE: its first line gives the holders, the
# rest is the license's text.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "^Copyright \\(c\\) ([^\n]+)\n\n(Permission to use, copy, modify, and distribute[^\n]*\npurpose with or without fee is hereby granted.*)$")
  message(FATAL_ERROR "LICENSE is no longer one line of copyright and the ISC license: "
    "make packaging/debian.cmake name what it is")
endif()
set(license_holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" license_text)
# A field's further lines begin with a blank, and an empty line is a dot.
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text "${license_text}")
set(debian_copyright ${PROJECT_BINARY_DIR}/packaging/copyright)
file(WRITE ${debian_copyright}.new
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${license_holders}
License: ISC
 ${license_text}
")
file(COPY_FILE ${debian_copyright}.new ${debian_copyright} ONLY_IF_DIFFERENT)
file(REMOVE ${debian_copyright}.new)

# debian_gzip(TARGET IN OUT): OUT made from IN by gzip -9n, as part of TARGET.
function(debian_gzip target in out)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/packaging/gzip.cmake
    DEPENDS ${in} ${PROJECT_SOURCE_DIR}/packaging/gzip.cmake)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

set(debian_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
debian_gzip(changelog_gz ${PROJECT_SOURCE_DIR}/packaging/changelog ${debian_changelog})
set(debian_manual ${PROJECT_BINARY_DIR}/man/feregtool.1.gz)
debian_gzip(manual_gz ${PROJECT_SOURCE_DIR}/man/feregtool.1 ${debian_manual})
