# Installing FRETLOOM and building its Debian package.
#
#   cmake --install <build> [--prefix <dir>]     the programs, manual pages, desktop entry,
#                                                icons and documentation
#   cpack -G DEB   (in <build>)                  fretloom_<version>_<arch>.deb
#
# Everything here works with or without the desktop program: a build with
# FRETLOOM_BUILD_GUI=OFF installs and packages tabcmd alone.
include(GNUInstallDirs)

set(FRETLOOM_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Programs. install(TARGETS) strips the build tree's run path, so the installed programs
# find their libraries through the system's usual search only.
install(TARGETS tabcmd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tab)
  install(TARGETS tab RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Manual pages and the changelog, compressed the way Debian ships them when gzip is at hand
# (-n keeps the name and time stamp out, so the package's bytes do not depend on the build
# time).
set(FRETLOOM_MAN_PAGES tabcmd.1)
if(TARGET tab)
  list(APPEND FRETLOOM_MAN_PAGES tab.1)
endif()
find_program(FRETLOOM_GZIP gzip)
# fretloom_install_compressed(<file in packaging/> <destination>)
set(FRETLOOM_COMPRESSED_OUTPUTS)
function(fretloom_install_compressed name destination)
  if(NOT FRETLOOM_GZIP)
    install(FILES ${FRETLOOM_PACKAGING_DIR}/${name} DESTINATION ${destination})
    return()
  endif()
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${FRETLOOM_PACKAGING_DIR}/${name} ${copy}
    COMMAND ${FRETLOOM_GZIP} -9 -n -f ${copy}
    DEPENDS ${FRETLOOM_PACKAGING_DIR}/${name}
    COMMENT "Compressing ${name}"
    VERBATIM)
  install(FILES ${copy}.gz DESTINATION ${destination})
  set(FRETLOOM_COMPRESSED_OUTPUTS ${FRETLOOM_COMPRESSED_OUTPUTS} ${copy}.gz PARENT_SCOPE)
endfunction()
foreach(page IN LISTS FRETLOOM_MAN_PAGES)
  fretloom_install_compressed(${page} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The package's version is its own (no Debian revision), so its changelog is changelog.gz.
fretloom_install_compressed(changelog ${CMAKE_INSTALL_DOCDIR})
if(FRETLOOM_COMPRESSED_OUTPUTS)
  add_custom_target(fretloom_compressed_docs ALL DEPENDS ${FRETLOOM_COMPRESSED_OUTPUTS})
endif()

# Desktop entry and icons belong to the desktop program. The PNG is drawn from the SVG:
#   rsvg-convert -w 48 -h 48 packaging/fretloom-tab.svg -o packaging/fretloom-tab.png
if(TARGET tab)
  install(FILES ${FRETLOOM_PACKAGING_DIR}/fretloom-tab.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${FRETLOOM_PACKAGING_DIR}/fretloom-tab.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${FRETLOOM_PACKAGING_DIR}/fretloom-tab.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
endif()

# Documentation: share/doc/fretloom, where Debian keeps a package's documents.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${FRETLOOM_PACKAGING_DIR}/copyright
  ${PROJECT_SOURCE_DIR}/docs/tab.schema.json
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET tab AND EXISTS ${PROJECT_SOURCE_DIR}/win/resources/help.html)
  install(FILES ${PROJECT_SOURCE_DIR}/win/resources/help.html
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
file(GLOB FRETLOOM_EXAMPLE_FILES
  ${PROJECT_SOURCE_DIR}/examples/*.mid
  ${PROJECT_SOURCE_DIR}/examples/README*
  ${PROJECT_SOURCE_DIR}/examples/make_example.cpp)
if(FRETLOOM_EXAMPLE_FILES)
  install(FILES ${FRETLOOM_EXAMPLE_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

# The install test: install into a fresh prefix and run what was installed.
if(FRETLOOM_BUILD_TESTS)
  if(TARGET tab)
    set(FRETLOOM_INSTALL_TEST_TAB ON)
  else()
    set(FRETLOOM_INSTALL_TEST_TAB OFF)
  endif()
  add_test(NAME install_into_prefix
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -DCONFIG=$<CONFIG>
      -DPREFIX=${PROJECT_BINARY_DIR}/install-test
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DBINDIR=${CMAKE_INSTALL_BINDIR}
      -DMANDIR=${CMAKE_INSTALL_MANDIR}
      -DDATADIR=${CMAKE_INSTALL_DATADIR}
      -DDOCDIR=${CMAKE_INSTALL_DOCDIR}
      -DWITH_TAB=${FRETLOOM_INSTALL_TEST_TAB}
      -P ${FRETLOOM_PACKAGING_DIR}/install_test.cmake)
  set_tests_properties(install_into_prefix PROPERTIES
    LABELS packaging
    SKIP_REGULAR_EXPRESSION "SKIPPED:"
    TIMEOUT 120)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fretloom)
# A project address, no person's; the .invalid domain is reserved and never delivers.
set(FRETLOOM_CONTACT "FRETLOOM developers <fretloom@users.invalid>")
set(CPACK_PACKAGE_VENDOR "FRETLOOM developers")
set(CPACK_PACKAGE_CONTACT "${FRETLOOM_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert MIDI files into guitar tablature")
# The long description is wrapped by hand: dpkg shows its lines as they stand.
if(TARGET tab)
  set(FRETLOOM_PACKAGE_PROGRAMS [[
This package holds two programs that share one engine: tabcmd, for the
command line and scripts, and tab, a desktop program that shows the report
whole or one track at a time, lets it be edited, saved and printed, keeps
the conversion options in options files and shows chord fingerings by name.]])
else()
  set(FRETLOOM_PACKAGE_PROGRAMS [[
This package holds tabcmd, the command-line converter, for use at a
terminal and in scripts.]])
endif()
set(CPACK_PACKAGE_DESCRIPTION "\
FRETLOOM reads every track of a Standard MIDI File, places each note on a
string and fret of a six-string guitar in the chosen tuning, and writes a
plain-text report: the file's details, each track as six-line staves with
bar lines, optional rows for MIDI channels, controller events and chord
names, a summary of the chords found with fingering diagrams, and advice on
how far to transpose the music to fit the guitar.

${FRETLOOM_PACKAGE_PROGRAMS}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY fretloom)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FRETLOOM_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (package dpkg-dev) finds the library packages the programs link against:
# the C++ runtime and, for tab, Qt's Widgets, Gui, PrintSupport and Core.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET tab)
  # tab asks for a fixed-pitch font; any of these provides one.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core | fonts-liberation2")
endif()

# A source package must not carry build trees, the repository's history or the npm
# packages the tests install.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build[^/]*/" "/[.]cache/" "/node_modules/")

include(CPack)
