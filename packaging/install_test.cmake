# Installs a finished build into an empty prefix and checks what arrived there: the
# programs run from the prefix, the manual pages and the desktop entry are in place.
#
#   cmake -DBUILD_DIR=<build> -DPREFIX=<empty dir> -DSOURCE_DIR=<source>
#         -DBINDIR=bin -DMANDIR=share/man -DDATADIR=share -DDOCDIR=share/doc/fretloom
#         -DWITH_TAB=ON|OFF [-DCONFIG=<config>] -P install_test.cmake
#
# Prints "SKIPPED: ..." and ends without error when there is nothing to convert.
cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR PREFIX SOURCE_DIR BINDIR MANDIR DATADIR DOCDIR WITH_TAB)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_test.cmake needs -D${var}=...")
  endif()
endforeach()

# check("<if() condition>" "<what failed>"): records a failure when the condition is false.
# The condition is handed over as text, so it is evaluated as code.
set(failures "")
macro(check condition what)
  cmake_language(EVAL CODE "if(${condition})\nset(check_ok TRUE)\nelse()\nset(check_ok FALSE)\nendif()")
  if(NOT check_ok)
    list(APPEND failures "${what}")
    message("FAILED: ${what}")
  endif()
endmacro()

function(require_file path)
  if(EXISTS "${PREFIX}/${path}")
    return()
  endif()
  set(failures "${failures};not installed: ${path}" PARENT_SCOPE)
  message("FAILED: not installed: ${path}")
endfunction()

# A manual page may be installed compressed; either form counts.
function(find_man_page name out)
  foreach(candidate "${MANDIR}/man1/${name}.1.gz" "${MANDIR}/man1/${name}.1")
    if(EXISTS "${PREFIX}/${candidate}")
      set(${out} "${PREFIX}/${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# --- install ---------------------------------------------------------------------------
file(REMOVE_RECURSE "${PREFIX}")
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}" ${config_args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}${err}")
endif()

# Nothing of the install may land outside the prefix: every line of the manifest starts
# with it.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" manifest)
foreach(path IN LISTS manifest)
  string(FIND "${path}" "${PREFIX}/" at)
  check("at EQUAL 0" "installed outside the prefix: ${path}")
endforeach()

set(tabcmd "${PREFIX}/${BINDIR}/tabcmd")
require_file("${BINDIR}/tabcmd")
require_file("${DOCDIR}/README.md")
require_file("${DOCDIR}/tab.schema.json")
require_file("${DOCDIR}/copyright")

# --- manual pages ------------------------------------------------------------------------
set(pages tabcmd)
if(WITH_TAB)
  list(APPEND pages tab)
endif()
find_program(GROFF groff)
find_program(GZIP gzip)
foreach(name IN LISTS pages)
  find_man_page(${name} page)
  check("NOT page STREQUAL \"\"" "no manual page ${name}(1) under ${MANDIR}/man1")
  if(page AND GROFF)
    # groff with every warning on must render the page silently.
    if(page MATCHES "[.]gz$")
      if(NOT GZIP)
        continue()
      endif()
      execute_process(COMMAND "${GZIP}" -dc "${page}" OUTPUT_VARIABLE roff RESULT_VARIABLE rc)
      check("rc EQUAL 0" "${page} is not a valid gzip file")
      set(page "${PREFIX}/${name}.1.check")
      file(WRITE "${page}" "${roff}")
    endif()
    execute_process(COMMAND "${GROFF}" -man -Tutf8 -ww -z "${page}"
      RESULT_VARIABLE rc ERROR_VARIABLE warnings)
    check("rc EQUAL 0 AND warnings STREQUAL \"\"" "groff warns about ${name}(1): ${warnings}")
    file(READ "${page}" roff)
    foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS "\"EXIT STATUS\"" FILES EXAMPLES "\"SEE ALSO\"")
      string(FIND "${roff}" "\n.SH ${section}\n" at)
      check("at GREATER -1" "${name}(1) has no section ${section}")
    endforeach()
  endif()
endforeach()

# --- tabcmd on the example -----------------------------------------------------------------
set(example "${PREFIX}/${DOCDIR}/examples/little-tune.mid")
if(EXISTS "${SOURCE_DIR}/examples/little-tune.mid")
  require_file("${DOCDIR}/examples/little-tune.mid")
endif()
if(EXISTS "${tabcmd}" AND EXISTS "${example}")
  set(workdir "${PREFIX}/run")
  file(MAKE_DIRECTORY "${workdir}")

  execute_process(COMMAND "${tabcmd}" -l -s -h -a "${example}"
    WORKING_DIRECTORY "${workdir}" INPUT_FILE /dev/null
    RESULT_VARIABLE rc OUTPUT_VARIABLE report)
  check("rc EQUAL 1" "installed tabcmd on the example: exit status ${rc}, not 1")
  foreach(expected "FRETLOOM Version 1.7" "Filename:     ${example}" "Track 2:" "Chords:"
                   "Suggest option:")
    string(FIND "${report}" "${expected}" at)
    check("at GREATER -1" "installed tabcmd's report lacks \"${expected}\"")
  endforeach()

  execute_process(COMMAND "${tabcmd}" -v
    WORKING_DIRECTORY "${workdir}" INPUT_FILE /dev/null
    RESULT_VARIABLE rc OUTPUT_VARIABLE version)
  check("rc EQUAL 0" "installed tabcmd -v: exit status ${rc}, not 0")
  string(FIND "${version}" "This is version 1.7 of FRETLOOM" at)
  check("at GREATER -1" "installed tabcmd -v printed: ${version}")
elseif(EXISTS "${tabcmd}")
  message("SKIPPED: no example MIDI file was installed, so the installed tabcmd was not run")
endif()

# --- the desktop program ----------------------------------------------------------------------
if(WITH_TAB)
  set(desktop "${DATADIR}/applications/fretloom-tab.desktop")
  require_file("${BINDIR}/tab")
  require_file("${desktop}")
  require_file("${DATADIR}/icons/hicolor/scalable/apps/fretloom-tab.svg")
  require_file("${DATADIR}/icons/hicolor/48x48/apps/fretloom-tab.png")
  if(EXISTS "${SOURCE_DIR}/win/resources/help.html")
    require_file("${DOCDIR}/help.html")
  endif()

  if(EXISTS "${PREFIX}/${desktop}")
    file(STRINGS "${PREFIX}/${desktop}" entry)
    foreach(line "Exec=tab %f" "Icon=fretloom-tab" "Terminal=false"
                 "MimeType=audio/midi;audio/x-midi;")
      list(FIND entry "${line}" at)
      check("at GREATER -1" "the desktop entry lacks the line ${line}")
    endforeach()
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
    if(DESKTOP_FILE_VALIDATE)
      execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/${desktop}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      check("rc EQUAL 0 AND out STREQUAL \"\"" "desktop-file-validate: ${out}${err}")
    endif()
  endif()

  # The installed tab must start and convert the file it is given: it keeps running (the
  # time limit ends it) and has written the temporary tab file into its directory.
  if(EXISTS "${PREFIX}/${BINDIR}/tab" AND EXISTS "${example}")
    set(workdir "${PREFIX}/run-tab")
    file(MAKE_DIRECTORY "${workdir}/xdg")
    file(CHMOD "${workdir}/xdg" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(ENV{QT_QPA_PLATFORM} offscreen)
    set(ENV{XDG_RUNTIME_DIR} "${workdir}/xdg")
    execute_process(COMMAND "${PREFIX}/${BINDIR}/tab" "${example}"
      WORKING_DIRECTORY "${workdir}" INPUT_FILE /dev/null TIMEOUT 5
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    check("rc MATCHES \"timeout\"" "installed tab ended early (${rc}): ${out}${err}")
    set(tab_file "${workdir}/floomxx.tmp")
    if(EXISTS "${tab_file}")
      file(READ "${tab_file}" report)
      string(FIND "${report}" "FRETLOOM Version 1.8" at)
      check("at GREATER -1" "installed tab's report lacks \"FRETLOOM Version 1.8\"")
    else()
      check("FALSE" "installed tab wrote no floomxx.tmp for the example")
    endif()
  endif()
endif()

if(failures)
  list(LENGTH failures count)
  message(FATAL_ERROR "${count} install check(s) failed")
endif()
message("installed into ${PREFIX}: all checks passed")
