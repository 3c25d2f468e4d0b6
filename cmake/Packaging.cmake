# The man page and the Debian package.
#
#   cmake --build build && cd build && cpack -G DEB   # velmora_<version>_<arch>.deb
#
# The package holds what `cmake --install` puts under /usr: the program, the
# help pages, the .desktop entry, the icon and the man page. Its dependencies
# come from the shared libraries the program links (dpkg-shlibdeps), plus the
# Qt platform plugins that the main window needs at run time.

find_program(VELMORA_GZIP gzip REQUIRED)
set(VELMORA_MAN_PAGE ${PROJECT_SOURCE_DIR}/share/man/man1/velmora.1)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/velmora.1.gz
  COMMAND ${VELMORA_GZIP} -9 -n -c ${VELMORA_MAN_PAGE} > ${PROJECT_BINARY_DIR}/velmora.1.gz
  DEPENDS ${VELMORA_MAN_PAGE}
  COMMENT "Compressing the man page")
add_custom_target(velmora_man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/velmora.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/velmora.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copies Microsoft Access databases into DBF tables")
set(CPACK_PACKAGE_DESCRIPTION "Reads .mdb and .accdb files (also password-protected ones) and writes \
dBase III/IV/V/VII, FoxPro 2, Visual FoxPro and HiPer-Six tables with their memo and index files, \
from a Qt desktop window or unattended from the command line with saved sessions.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmora maintainers <maintainers@velmora.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(VELMORA_BUILD_UI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
include(CPack)
