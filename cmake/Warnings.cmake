# Compiler warnings for FRETLOOM's own targets (not for anything found with find_package).
# FRETLOOM_WERROR turns them into errors; continuous integration builds with it.
#
# Included at the end of the top-level CMakeLists.txt: every target defined so far in this
# project's directories that compiles code gets the flags, so a new target needs no line
# of its own.
option(FRETLOOM_WERROR "Treat compiler warnings as errors" OFF)

set(FRETLOOM_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
  -Wmissing-declarations -Wformat=2 -Wno-format-nonliteral -Wimplicit-fallthrough)
if(FRETLOOM_WERROR)
  list(APPEND FRETLOOM_WARNING_FLAGS -Werror)
endif()

function(fretloom_warn_targets_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE ${FRETLOOM_WARNING_FLAGS})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    fretloom_warn_targets_in(${sub})
  endforeach()
endfunction()

fretloom_warn_targets_in(${PROJECT_SOURCE_DIR})
