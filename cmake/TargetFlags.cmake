# Compiler warnings and hardening for FRETLOOM's own targets (not for anything found with
# find_package).
#
# Included at the end of the top-level CMakeLists.txt: every target defined so far in this
# project's directories that compiles code gets the flags, so a new target needs no line
# of its own.

# Warnings. FRETLOOM_WERROR turns them into errors; continuous integration builds with it.
option(FRETLOOM_WERROR "Treat compiler warnings as errors" OFF)
set(FRETLOOM_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
  -Wmissing-declarations -Wformat=2 -Wno-format-nonliteral -Wimplicit-fallthrough)
if(FRETLOOM_WERROR)
  list(APPEND FRETLOOM_WARNING_FLAGS -Werror)
endif()

# Hardening of the optimised builds, as Debian builds its packages: checked memory and
# string functions (they need optimisation), a stack protector, and relocations made
# read-only before the program starts (relro, bindnow). The sanitizers and the fuzzer
# bring checks of their own.
option(FRETLOOM_HARDEN "Build optimised programs with fortified functions and full relro" ON)
set(FRETLOOM_HARDEN_COMPILE_FLAGS)
set(FRETLOOM_HARDEN_LINK_FLAGS)
if(FRETLOOM_HARDEN AND NOT FRETLOOM_SANITIZE AND NOT FRETLOOM_TSAN AND NOT FRETLOOM_FUZZ)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  set(FRETLOOM_HARDEN_COMPILE_FLAGS
    "$<${optimised}:-D_FORTIFY_SOURCE=2>" -fstack-protector-strong)
  set(FRETLOOM_HARDEN_LINK_FLAGS "$<${optimised}:LINKER:-z,relro,-z,now>")
endif()

function(fretloom_flag_targets_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE ${FRETLOOM_WARNING_FLAGS}
                             ${FRETLOOM_HARDEN_COMPILE_FLAGS})
    endif()
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      target_link_options(${target} PRIVATE ${FRETLOOM_HARDEN_LINK_FLAGS})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    fretloom_flag_targets_in(${sub})
  endforeach()
endfunction()

fretloom_flag_targets_in(${PROJECT_SOURCE_DIR})
