# The packages of both programs (CPack): a .deb installed under /usr, depending
# on the shared libraries the programs link and on nothing else; on Windows a
# .zip of the two .exe files and the README.
set(CPACK_PACKAGE_NAME orbiform)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "lays out spheres, cones and plates over a sphere; exports them as scenes and meshes")
set(CPACK_PACKAGE_DESCRIPTION
    "orbiform asks for a shape (SPHERES, GRIDS or SPIRALS) and writes sphere.vo, byte-exact on every machine; orbiform-export turns it into a POV-Ray scene, a glTF, STL, PLY or OBJ mesh, or a page that shows it in a browser.")
set(CPACK_PACKAGE_CONTACT "ORBIFORM developers <orbiform@localhost>")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME orbiform-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # dpkg-shlibdeps (Debian's dpkg-dev) finds the packages of the libraries linked.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
