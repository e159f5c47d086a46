# The Windows zip (cpack): vorelin-cli.exe, linked statically so that nothing needs installing
# beside it, the README, the licence, and the licences of what is linked into the program.
install(TARGETS vorelin-cli RUNTIME DESTINATION .)
install(FILES README.md DESTINATION . RENAME README.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

# What the program carries of others' code, each with its licence as Debian ships it: the command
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

set(CPACK_GENERATOR ZIP)
# The debugging information stays in the build; the program in the zip is what users run.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME vorelin-cli)
set(CPACK_PACKAGE_VENDOR "The VORELIN developers")
set(CPACK_PACKAGE_FILE_NAME "vorelin-cli-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
