# Ways to build the same sources in less CPU time, for CI's builds
# (scripts/run-tests.sh turns them on; an ordinary build leaves them off, so
# the release program is compiled and linked exactly as before).
#
#   QX_PCH     precompiles the headers nearly every source reads (Boost's
#              pointers and functions, the standard containers; GoogleTest
#              for the tests) once per library and test executable.
#   QX_LINKER  the linker the compiler runs (-fuse-ld=; mold or lld), empty
#              for the compiler's own.
option(QX_PCH "Precompile the common headers of each library and test executable" OFF)
set(QX_LINKER "" CACHE STRING "Linker for -fuse-ld= (mold, lld); empty for the compiler's own")

if(QX_LINKER)
  find_program(QX_LINKER_PROGRAM NAMES ld.${QX_LINKER} ${QX_LINKER})
  if(NOT QX_LINKER_PROGRAM)
    message(FATAL_ERROR "QX_LINKER=${QX_LINKER}: no ld.${QX_LINKER} on the path (scripts/setup-deps.sh installs mold)")
  endif()
  add_link_options(-fuse-ld=${QX_LINKER})
endif()

set(QX_PCH_HEADERS
  <algorithm> <cmath> <cstdint> <cstring> <limits> <map> <memory> <string> <vector>
  <boost/function.hpp> <boost/make_shared.hpp> <boost/shared_ptr.hpp>)
set(QX_PCH_TEST_HEADERS ${QX_PCH_HEADERS} <gtest/gtest.h>)

# qx_build_speed(<target> LIBRARY|TEST)
function(qx_build_speed target kind)
  if(QX_PCH)
    if(kind STREQUAL "TEST")
      target_precompile_headers(${target} PRIVATE ${QX_PCH_TEST_HEADERS})
    else()
      target_precompile_headers(${target} PRIVATE ${QX_PCH_HEADERS})
    endif()
  endif()
endfunction()
