# The Debian package: `cmake --build <dir> --target package` makes tollmere_<version>_amd64.deb.
# Linux only; Windows ships a zip (scripts/package-windows).
include(GNUInstallDirs)

# No licence has been chosen yet: these stand in until one is.
set(TOLLMERE_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX identifier of the program's licence")
set(TOLLMERE_LICENSE_FILE "" CACHE FILEPATH "Text of the program's licence (empty: none yet)")
set(TOLLMERE_COPYRIGHT "2026 Quorvane Tollmere developers" CACHE STRING "Copyright holders, as in the package's copyright file")
set(TOLLMERE_PACKAGE_MAINTAINER "Quorvane Tollmere developers <tollmere@localhost>"
  CACHE STRING "Maintainer field of the Debian package")

# Debian's machine-readable copyright file, with the licence text as a continuation block.
if(TOLLMERE_LICENSE_FILE)
  file(READ ${TOLLMERE_LICENSE_FILE} text)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOLLMERE_LICENSE_FILE})
else()
  set(text "No licence has been granted for this program yet.")
endif()
# Each line indented by one space, an empty one written as " .".
string(REGEX REPLACE "\n+$" "" text "${text}")
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " TOLLMERE_LICENSE_TEXT " ${text}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/package/copyright @ONLY)
# share/doc/<package name>, not GNUInstallDirs' DOCDIR, which takes the project's capitalised name.
install(FILES ${CMAKE_BINARY_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tollmere)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tollmere)
set(CPACK_PACKAGE_VENDOR "Quorvane Tollmere")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "switch the CD-ROM drives of Windows computers on or off")
set(CPACK_PACKAGE_DESCRIPTION
  "A tool for Windows network administrators: it turns the CD-ROM drives of\nother computers on the network on or off through their remote registry, and\ncan restart them so the change takes effect. tollmere is the desktop\nprogram, tollmere-cli the same change from a script, on one computer or many.")
set(CPACK_PACKAGE_CONTACT "${TOLLMERE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from the libraries the programs link (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Debian keeps man pages gzipped; a plain `cmake --install` leaves them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackagingManPages.cmake)
include(CPack)
