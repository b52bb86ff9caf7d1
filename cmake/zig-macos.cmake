# Cross-compiles the mac kind for macOS 11 or newer with Zig (scripts/build-mac fetches it), one
# architecture per build folder: VARLO_MAC_ARCH is arm64 or x86_64. Zig brings macOS's C headers,
# its own libc++ (linked statically) and a Mach-O linker that signs arm64 programs ad hoc.
#
# VARLO_MAC_DEPS is the folder of what the program links beyond the C and C++ libraries: include/
# with libcurl's headers and utf8proc.h, lib/ with libcurl.tbd (a stub naming macOS's own libcurl)
# and a static libutf8proc.a built for the same architecture. Only it is searched for libraries,
# headers and packages, never the host's /usr.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_VERSION 20.0) # Darwin 20 is macOS 11

set(VARLO_MAC_ARCH arm64 CACHE STRING "Architecture of the macOS build: arm64 or x86_64")
if(VARLO_MAC_ARCH STREQUAL "arm64")
  set(zig_arch aarch64)
elseif(VARLO_MAC_ARCH STREQUAL "x86_64")
  set(zig_arch x86_64)
else()
  message(FATAL_ERROR "VARLO_MAC_ARCH must be arm64 or x86_64, not '${VARLO_MAC_ARCH}'")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${VARLO_MAC_ARCH})

# Both default to the folders scripts/build-mac fills.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(varlo_user_cache $ENV{XDG_CACHE_HOME}/varlo)
else()
  set(varlo_user_cache $ENV{HOME}/.cache/varlo)
endif()
set(VARLO_ZIG ${varlo_user_cache}/zig-0.11.0/zig CACHE FILEPATH "The zig program")
set(VARLO_ZIG_CACHE ${varlo_user_cache}/zig-cache CACHE PATH
    "Zig's own cache: its libc++ is built once per architecture and kept there")
set(VARLO_MAC_DEPS ${CMAKE_SOURCE_DIR}/build-mac/deps/${VARLO_MAC_ARCH} CACHE PATH
    "Headers and libraries the macOS build links, besides the C and C++ libraries")
# Configuration checks build throw-away projects that include this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARLO_MAC_ARCH VARLO_ZIG VARLO_ZIG_CACHE
     VARLO_MAC_DEPS)

# The compilers must be single programs, so each zig command gets a small script. CMake's check
# of the linker adds -Wl,-v, which zig's linker refuses: the scripts leave it out.
set(zig_target ${zig_arch}-macos.11.0-none)
if(NOT DEFINED VARLO_ZIG_SCRIPTS)
  set(VARLO_ZIG_SCRIPTS ${CMAKE_BINARY_DIR}/zig)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARLO_ZIG_SCRIPTS)
foreach(command cc c++ ar ranlib)
  if(command MATCHES "^c")
    set(target_option "-target ${zig_target} ")
  else()
    set(target_option "")
  endif()
  file(CONFIGURE OUTPUT ${VARLO_ZIG_SCRIPTS}/zig-${command} @ONLY CONTENT [[#!/bin/sh
export ZIG_GLOBAL_CACHE_DIR='@VARLO_ZIG_CACHE@'
for argument; do
  shift
  [ "$argument" = -Wl,-v ] || set -- "$@" "$argument"
done
exec '@VARLO_ZIG@' @command@ @target_option@"$@"
]])
  file(CHMOD ${VARLO_ZIG_SCRIPTS}/zig-${command} FILE_PERMISSIONS OWNER_READ OWNER_WRITE
       OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CMAKE_C_COMPILER ${VARLO_ZIG_SCRIPTS}/zig-cc)
set(CMAKE_CXX_COMPILER ${VARLO_ZIG_SCRIPTS}/zig-c++)
# zig's linker reads only archives in the format that zig ar writes, not GNU ar's.
set(CMAKE_AR ${VARLO_ZIG_SCRIPTS}/zig-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${VARLO_ZIG_SCRIPTS}/zig-ranlib CACHE FILEPATH "Archive indexer")
# zig keeps what it compiles in its cache, and finds it there again in a new build folder, but not
# when asked to write a dependency file: CMake finds the headers itself instead.
set(CMAKE_DEPENDS_USE_COMPILER FALSE)
# Linking a check program would build zig's libc++ at every configuration check.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_FIND_ROOT_PATH ${VARLO_MAC_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config would answer with the host's libcurl.
set(CMAKE_DISABLE_FIND_PACKAGE_PkgConfig ON)

set(VARLO_OS mac CACHE STRING "OS kind built into the program: windows, mac, linux or none")
