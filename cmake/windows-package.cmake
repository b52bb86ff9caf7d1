# What varlo.exe carries and how it ships: the version resource, the application manifest and the
# icon, compiled by the toolchain's resource compiler (windres with mingw-w64, rc with Visual
# Studio), and the release zip that CPack makes from the built program (scripts/release).

set(varlo_copyright "Copyright (c) 2026 The Varlo developers")
set(varlo_description "${PROJECT_DESCRIPTION}")
set(varlo_manifest ${PROJECT_SOURCE_DIR}/packaging/windows/varlo.manifest)
set(varlo_icon ${PROJECT_SOURCE_DIR}/packaging/windows/varlo.ico)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/varlo.rc.in
               ${PROJECT_BINARY_DIR}/varlo.rc @ONLY)
target_sources(varlo PRIVATE ${PROJECT_BINARY_DIR}/varlo.rc)
# The resource compiler reads the manifest and the icon; the build must follow their changes.
set_property(SOURCE ${PROJECT_BINARY_DIR}/varlo.rc APPEND PROPERTY OBJECT_DEPENDS ${varlo_manifest}
             ${varlo_icon})
if(MSVC)
  # The manifest comes from the resources; the linker would otherwise add one of its own.
  target_link_options(varlo PRIVATE /MANIFEST:NO)
endif()

# The player's guide and the license, with Windows line ends whatever the checkout has.
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/package/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/package/LICENSE.txt
               @ONLY NEWLINE_STYLE CRLF)

install(TARGETS varlo RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/package/README.txt ${PROJECT_BINARY_DIR}/package/LICENSE.txt
        DESTINATION .)
# Packing takes the program as it was last built (scripts/release builds it first), rather than
# building every test program of the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Varlo)
set(CPACK_PACKAGE_VENDOR "The Varlo developers")
set(CPACK_PACKAGE_FILE_NAME varlo-${PROJECT_VERSION}-windows-x64)
# The files lie at the zip's top: Explorer's "Extract All" already makes a folder for them.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Without its symbols the program is less than half the size; its resources stay.
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
