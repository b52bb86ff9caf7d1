# The player's guide and the license that scripts/release packs beside the macOS program. The
# license is followed by utf8proc's, which the program carries; scripts/build-mac puts utf8proc's
# license in the dependency folder with its library. A build that finds no such license (one on a
# Mac, against the system's packages) makes no release files.
find_file(UTF8PROC_LICENSE LICENSE.md PATHS /share/doc/utf8proc /usr/share/doc/utf8proc)
if(NOT UTF8PROC_LICENSE)
  return()
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/package/README.txt
               @ONLY NEWLINE_STYLE UNIX)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE varlo_license)
file(READ ${UTF8PROC_LICENSE} utf8proc_license)
set(utf8proc_heading "Varlo for macOS contains utf8proc, under these terms:")
file(WRITE ${PROJECT_BINARY_DIR}/package/LICENSE.txt
     "${varlo_license}\n\n${utf8proc_heading}\n\n${utf8proc_license}")
# Written again when either license changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
             ${UTF8PROC_LICENSE})
