# Compiler flags, ccache, fast linker, sanitizers.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers need these sloppiness settings to be cacheable. Without NOHASHDIR
  # ccache keys debug builds on the working folder, so parallel checkouts would never share.
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_NOHASHDIR=1
      CCACHE_MAXSIZE=20G
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(MOLD_PROGRAM mold)
  if(MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
  endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  find_program(LLD_PROGRAM ld.lld)
  if(LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The test build links every library into some eighty test programs: with full debug
# information it needs over 40 GB of disk. Line tables keep sanitizer reports and backtraces
# readable at under half the size; ORCHELIN_FULL_DEBUG_INFO=ON restores -g for a debugger.
option(ORCHELIN_FULL_DEBUG_INFO "Full debug information in Debug builds" OFF)
if(NOT ORCHELIN_FULL_DEBUG_INFO)
  set(CMAKE_C_FLAGS_DEBUG "-g1" CACHE STRING "" FORCE)
  set(CMAKE_CXX_FLAGS_DEBUG "-g1" CACHE STRING "" FORCE)
else()
  set(CMAKE_C_FLAGS_DEBUG "-g" CACHE STRING "" FORCE)
  set(CMAKE_CXX_FLAGS_DEBUG "-g" CACHE STRING "" FORCE)
endif()

# Warnings apply to the project's own code only (see orchelin_target_defaults).
set(ORCHELIN_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

if(ORCHELIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ORCHELIN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(ORCHELIN_FUZZ)
  # Every library of the fuzz build carries coverage counters, so that libFuzzer sees into them.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
