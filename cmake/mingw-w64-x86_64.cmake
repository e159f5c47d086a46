# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread needs), and runs the Windows programs it builds (tests, test discovery) under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORELIN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORELIN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORELIN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VORELIN_MINGW_PREFIX}-windres)
set(CMAKE_STRIP /usr/bin/${VORELIN_MINGW_PREFIX}-strip)

# Libraries and packages come from the Windows tree only, never the build machine's; the
# header-only libraries are brought in by hand (see cmake/WindowsCross.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/${VORELIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A build that runs nothing it builds (Qt's, in scripts/dev/build-windows-qt.sh) gives it empty.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-run.sh)
endif()
