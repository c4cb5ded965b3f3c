# The Debian package: cpack -G DEB in the build folder (or the `package`
# target) makes panelset_<version>_<arch>.deb from the install rules of doc/.
set(CPACK_PACKAGE_NAME panelset)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "PANELSET developers")
# A placeholder that reaches nobody and names nothing but the project: the
# reserved .invalid top-level domain can never be a real address.
set(CPACK_PACKAGE_CONTACT "PANELSET developers <panelset@panelset.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "change one node's entry in a Wildcat! 4.x NODEINFO.DAT")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"PANELSET lets a script, a door program or the operator of a multi-node
Wildcat! 4.x bulletin-board system change one node's entry in the host's
node status file NODEINFO.DAT: its baud rate, the user and from texts, the
node operation and the user status, or take the node off the host's node
display. It finds the host through MAKEWILD.DAT and rewrites only the
node's record. It can also list every node, as a table or as JSON for
scripts; the examples include a who's-online web page built from it.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build (cmake/toolchain-arm.cmake) packs for the machine it builds
# for, not for this one.
if(PANELSET_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${PANELSET_DEBIAN_ARCHITECTURE})
endif()
# The who's-online examples turn the JSON node list into a page with jq;
# the programs themselves never need it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS jq)
# Depends comes from what the binary links against, whatever that is.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The control files get Debian's permissions whatever the umask of the
# build (doc/ sets those of the installed directories and files).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack makes some staging directories itself, with the umask's
# permissions: they are set to 0755 before it packs.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_permissions.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
