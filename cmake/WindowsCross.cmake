# What the cross build for Windows takes from the build machine: the header-only libraries,
# GoogleTest built from Debian's source package with the cross compiler, and for the window the Qt
# that scripts/dev/build-windows-qt.sh builds with the host's Qt tools. Included before the project's
# warning options, which GoogleTest's own code is not written for.

# CLI11 and nlohmann-json are headers only, but their packages point at /usr/include, where the
# build machine's C library lives too. A folder of links to just their headers keeps that out.
set(VORELIN_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${VORELIN_HOST_HEADERS}")
foreach(library CLI nlohmann)
  find_path(VORELIN_${library}_PARENT NAMES ${library} PATHS /usr/include NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(CREATE_LINK "${VORELIN_${library}_PARENT}/${library}" "${VORELIN_HOST_HEADERS}/${library}" SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${VORELIN_HOST_HEADERS}")

if(VORELIN_BUILD_TESTS)
  set(VORELIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's googletest package)")
  if(NOT EXISTS "${VORELIN_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest's sources are not in ${VORELIN_GOOGLETEST_SOURCE}: install Debian's googletest package")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory("${VORELIN_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()

if(VORELIN_BUILD_GUI)
  if(NOT EXISTS "${VORELIN_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake")
    message(FATAL_ERROR "The window for Windows needs Qt built for it: VORELIN_WINDOWS_QT is "
                        "'${VORELIN_WINDOWS_QT}' (scripts/dev/build-windows-qt.sh prints the folder)")
  endif()
  # Qt's packages are searched in its folder as in the Windows tree; moc, rcc and uic are the host's.
  list(APPEND CMAKE_FIND_ROOT_PATH "${VORELIN_WINDOWS_QT}")
  file(GLOB VORELIN_HOST_QT_INFO /usr/lib/*/cmake/Qt6HostInfo)
  if(NOT VORELIN_HOST_QT_INFO)
    message(FATAL_ERROR "The host's Qt tools are missing: install Debian's qt6-base-dev")
  endif()
  list(GET VORELIN_HOST_QT_INFO 0 VORELIN_HOST_QT_INFO)
  set(QT_HOST_PATH /usr)
  get_filename_component(QT_HOST_PATH_CMAKE_DIR "${VORELIN_HOST_QT_INFO}" DIRECTORY)
endif()
