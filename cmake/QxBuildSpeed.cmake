# The linker the compiler runs, for CI's builds (scripts/run-tests.sh sets
# lld; it links the seventy-odd sanitizer test executables in a fraction of
# the CPU time). Empty, the default, keeps the compiler's own, so the release
# program is linked as before.
set(QX_LINKER "" CACHE STRING "Linker for -fuse-ld= (lld, mold); empty for the compiler's own")

if(QX_LINKER)
  find_program(QX_LINKER_PROGRAM NAMES ld.${QX_LINKER} ${QX_LINKER})
  if(NOT QX_LINKER_PROGRAM)
    message(FATAL_ERROR "QX_LINKER=${QX_LINKER}: no ld.${QX_LINKER} on the path (scripts/setup-deps.sh installs lld)")
  endif()
  add_link_options(-fuse-ld=${QX_LINKER})
endif()
