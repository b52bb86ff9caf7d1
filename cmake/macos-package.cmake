# The player's guide and the license that scripts/release packs beside the macOS program. The
# license is followed by utf8proc's and Zig's (whose runtime library, compiler_rt, is linked in),
# which scripts/build-mac puts in the dependency folder. A build that finds no such licenses (one
# on a Mac, against the system's packages) makes no release files.
find_file(UTF8PROC_LICENSE LICENSE.md PATHS /share/doc/utf8proc /usr/share/doc/utf8proc)
find_file(ZIG_LICENSE LICENSE PATHS /share/doc/zig NO_DEFAULT_PATH)
if(NOT UTF8PROC_LICENSE OR NOT ZIG_LICENSE)
  return()
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/package/README.txt
               @ONLY NEWLINE_STYLE UNIX)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE varlo_license)
file(READ ${UTF8PROC_LICENSE} utf8proc_license)
file(READ ${ZIG_LICENSE} zig_license)
set(utf8proc_heading "Varlo for macOS contains utf8proc, under these terms:")
set(zig_heading "Varlo for macOS contains Zig's runtime library (compiler_rt), under these terms:")
file(WRITE ${PROJECT_BINARY_DIR}/package/LICENSE.txt
     "${varlo_license}\n\n${utf8proc_heading}\n\n${utf8proc_license}\n\n${zig_heading}\n\n"
     "${zig_license}")
# Written again when any of the licenses changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
             ${UTF8PROC_LICENSE} ${ZIG_LICENSE})
