# The Debian package (cpack -G DEB): vorelin_VERSION_amd64.deb with both programs, the desktop
# entry, icon, MIME type and metainfo, and the manual pages (packaging/). Its dependencies come
# from the libraries the programs link (dpkg-shlibdeps), plus a General MIDI sound font for the
# built-in synthesizer, which finds no sound of its own without one.
include(GNUInstallDirs)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# Debian wants a name and an address for the package's maintainer.
set(VORELIN_PACKAGE_MAINTAINER "The VORELIN developers <developers@vorelin.org>" CACHE STRING
    "The Debian package's maintainer, as Name <address>")

# vorelin_rfc2822_date(OUT DATE): the day DATE (YYYY-MM-DD) at midnight UTC as a changelog dates
# it, "Fri, 25 Dec 2026 00:00:00 +0000"; its day of the week by Sakamoto's method.
function(vorelin_rfc2822_date out date)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "Not a YYYY-MM-DD date: ${date}")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "${CMAKE_MATCH_2}")
  set(day ${CMAKE_MATCH_3})
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(day_names Sun Mon Tue Wed Thu Fri Sat)
  math(EXPR index "${month} - 1")
  list(GET month_offsets ${index} offset)
  list(GET month_names ${index} month_name)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  list(GET day_names ${weekday} day_name)
  set(${out} "${day_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# The changelog every Debian package has: this release's entry, compressed as Debian keeps it.
vorelin_rfc2822_date(VORELIN_RELEASE_DATE_RFC2822 "${VORELIN_RELEASE_DATE}")
set(changelog "${CMAKE_BINARY_DIR}/packaging/changelog")
configure_file(packaging/changelog.in "${changelog}" @ONLY)
add_custom_command(OUTPUT "${changelog}.gz" COMMAND "${VORELIN_GZIP}" -9nkf "${changelog}"
  DEPENDS "${changelog}" VERBATIM)
add_custom_target(vorelin_changelog ALL DEPENDS "${changelog}.gz")
install(FILES "${changelog}.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorelin)
set(CPACK_PACKAGE_VENDOR "The VORELIN developers")
set(CPACK_PACKAGE_CONTACT "${VORELIN_PACKAGE_MAINTAINER}")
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
