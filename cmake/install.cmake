# Installation and the Debian package.
#
#   cmake --install build --prefix P    programs in P/bin, man pages in
#                                       P/share/man/man1, README, docs and examples
#                                       in P/share/doc/sdcodes, example
#                                       configuration files and the sample
#                                       input in P/share/sdcodes
#   cd build && cpack -G DEB            sdcodes_<version>_<arch>.deb
#
# Included at the end of the top-level CMakeLists.txt, once every program
# target exists; a program that is not built (the MPI ones without MPI) is
# left out together with its man page.
include(GNUInstallDirs)

set(SDCODES_PROGRAMS sdcodes sdcodes-interactive-d4 sdcodes-interactive-d6
                     sdcodes-mpi-d4 sdcodes-mpi-d6)
set(SDCODES_INSTALLED_PROGRAMS "")
foreach(P ${SDCODES_PROGRAMS})
  if(TARGET ${P})
    list(APPEND SDCODES_INSTALLED_PROGRAMS ${P})
  endif()
endforeach()

# Every program answers --version with the project's version (sdcodes sets
# its own).
foreach(P ${SDCODES_INSTALLED_PROGRAMS})
  if(NOT P STREQUAL "sdcodes")
    target_compile_definitions(${P} PRIVATE SDCODES_VERSION="${PROJECT_VERSION}")
  endif()
endforeach()

install(TARGETS ${SDCODES_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages are written by hand (man/*.1) and installed compressed, as Debian
# does; gzip -n keeps the file free of time stamps, so rebuilding gives the
# same bytes.
find_program(SDCODES_GZIP gzip)
set(SDCODES_MAN_PAGES "")
foreach(P ${SDCODES_INSTALLED_PROGRAMS})
  set(SOURCE ${CMAKE_SOURCE_DIR}/man/${P}.1)
  if(SDCODES_GZIP)
    set(PAGE ${CMAKE_BINARY_DIR}/man/${P}.1.gz)
    add_custom_command(OUTPUT ${PAGE}
      COMMAND ${CMAKE_COMMAND} -E copy ${SOURCE} ${CMAKE_BINARY_DIR}/man/${P}.1
      COMMAND ${SDCODES_GZIP} -n -9 -f ${CMAKE_BINARY_DIR}/man/${P}.1
      DEPENDS ${SOURCE} VERBATIM)
  else()
    set(PAGE ${SOURCE})
  endif()
  list(APPEND SDCODES_MAN_PAGES ${PAGE})
endforeach()
add_custom_target(sdcodes-man-pages ALL DEPENDS ${SDCODES_MAN_PAGES})
install(FILES ${SDCODES_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        USE_SOURCE_PERMISSIONS)
install(FILES ${CMAKE_SOURCE_DIR}/examples/menuMPI4 ${CMAKE_SOURCE_DIR}/examples/menuMPI6
              ${CMAKE_SOURCE_DIR}/data/4_2
        DESTINATION ${CMAKE_INSTALL_DATADIR}/sdcodes)

# The Debian package installs the same tree under /usr.
set(CPACK_PACKAGE_NAME sdcodes)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "sdcodes maintainers <sdcodes@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "classification of binary self-dual codes by canonical augmentation")
set(CPACK_PACKAGE_DESCRIPTION
    "Builds every self-dual extension of the codes of an input file, keeps one\
 representative of every equivalence class (canonical augmentation) and checks\
 completeness by the mass formula in exact arithmetic. Console programs for\
 distance 4 and 6, MPI programs, and the sdcodes tool for resumable batch runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time dependencies from the linked libraries when dpkg-shlibdeps is
# there (dpkg-dev); otherwise the libraries every build links.
find_program(SDCODES_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SDCODES_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  if(TARGET sdcodes-mpi-d6)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libopenmpi3 | libmpich12")
  endif()
endif()
include(CPack)
