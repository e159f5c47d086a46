#!/usr/bin/env bash
# Fails when a source that is built on Windows too includes a POSIX header: those belong in the
# POSIX file of each pair (*Posix.cpp). The window (app/) cannot be built for Windows here, so
# this is what keeps it buildable there. tests/posix, tests/midi and fuzz/ are built on POSIX
# systems only; a *Windows.cpp file may include the Windows C runtime's <fcntl.h> and <io.h>.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

posix='^\s*#\s*include\s*<(unistd|fcntl|signal|sched|pthread|dlfcn|poll|dirent|termios|pwd|grp|spawn|syslog)\.h>|^\s*#\s*include\s*<(sys|arpa|netinet)/'
mapfile -t sources < <(git ls-files -- app core midi cli demo bench tests/core tests/cli tests/support tests/gui tests/windows |
    grep -E '\.(cpp|h)$' | grep -Ev '(Posix|Windows)\.cpp$')

if grep -EnH "$posix" -- "${sources[@]}"; then
    echo "check-portable: the files above include POSIX headers; they belong in a *Posix.cpp file" >&2
    exit 1
fi
echo "check-portable: no POSIX header in the ${#sources[@]} sources that Windows builds"
