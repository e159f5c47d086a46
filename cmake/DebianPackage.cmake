# The Debian package (cpack -G DEB): vorelin_VERSION_amd64.deb with both programs, the desktop
# entry, icon, MIME type and metainfo, and the manual pages (packaging/). Its dependencies come
# from the libraries the programs link (dpkg-shlibdeps), plus a General MIDI sound font for the
# built-in synthesizer, which finds no sound of its own without one.
include(GNUInstallDirs)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorelin)
set(CPACK_PACKAGE_VENDOR "The VORELIN developers")
set(CPACK_PACKAGE_CONTACT "The VORELIN developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arranger keyboard style to CKF rhythm file converter")
set(CPACK_PACKAGE_DESCRIPTION "VORELIN converts the accompaniment styles of arranger keyboards (*.sty) into
CKF rhythm files for home keyboards, and plays style channels, CKF parts and
sections on a MIDI port or on its built-in General MIDI synthesizer.

The package holds the window, vorelin, and the command-line program,
vorelin-cli.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's condensed font, with which its texts fit their controls.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | sf2-soundfont-gm, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The debugging information stays in the build.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
