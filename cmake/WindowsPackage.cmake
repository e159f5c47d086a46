# The Windows zip (cpack): vorelin.exe, the window (where the build has it), beside vorelin-cli.exe,
# both linked statically so that nothing needs installing beside them; a README with a screenshot
# of the window, the manual, the licence, and the licences of what is linked into the programs.
install(TARGETS vorelin-cli RUNTIME DESTINATION .)
if(TARGET vorelin)
  install(TARGETS vorelin RUNTIME DESTINATION .)
  install(FILES packaging/windows/README.html packaging/windows/screenshot.png DESTINATION .)
  install(FILES README.md DESTINATION . RENAME MANUAL.txt)
else()
  install(FILES README.md DESTINATION . RENAME README.txt)
endif()
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
# The rest of the manual, which the README links to.
install(DIRECTORY docs/ DESTINATION docs)

# What the programs carry of others' code, each with its licence as Debian ships it: the command
# line and JSON libraries, and mingw-w64's C++ runtime, C runtime and threads.
set(VORELIN_THIRD_PARTY
  "CLI11=/usr/share/doc/libcli11-dev/copyright"
  "nlohmann-json=/usr/share/doc/nlohmann-json3-dev/copyright"
  "gcc-runtime=/usr/share/doc/gcc-mingw-w64-base/copyright"
  "mingw-w64=/usr/share/doc/mingw-w64-x86-64-dev/copyright")
foreach(entry IN LISTS VORELIN_THIRD_PARTY)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  if(EXISTS "${file}")
    install(FILES "${file}" DESTINATION third-party RENAME "${name}.txt")
  elseif(VORELIN_WINDOWS_CROSS)
    message(FATAL_ERROR "The licence of ${name} is not at ${file}")
  endif()
endforeach()
# Qt, in the window: its licences, Debian's copyright file of its source with those of the
# libraries bundled in it, and where that source is and how it was configured
# (scripts/dev/build-windows-qt.sh writes them beside the Qt it builds).
if(TARGET vorelin AND VORELIN_WINDOWS_CROSS)
  if(NOT EXISTS "${VORELIN_WINDOWS_QT}/licenses/SOURCE.txt")
    message(FATAL_ERROR "Qt's licences are not in ${VORELIN_WINDOWS_QT}/licenses")
  endif()
  install(DIRECTORY "${VORELIN_WINDOWS_QT}/licenses/" DESTINATION third-party/qt)
endif()

set(CPACK_GENERATOR ZIP)
# The debugging information stays in the build; the programs in the zip are what users run.
set(CPACK_STRIP_FILES ON)
if(TARGET vorelin)
  set(CPACK_PACKAGE_NAME vorelin)
else()
  set(CPACK_PACKAGE_NAME vorelin-cli)
endif()
set(CPACK_PACKAGE_VENDOR "The VORELIN developers")
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
