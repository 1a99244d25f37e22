#!/bin/sh
# Runs the unit and end-to-end tests once more as an ordinary user, so that the checks
# root passes by (unreadable directories, read-only files) run too. Run as root: it makes
# the user when missing, gives it a copy of the tree, and builds and tests there.
set -eu
cd "$(dirname "$0")/.."

user=${TEST_USER:-tavrel-test}
jobs=$(nproc 2>/dev/null || echo 2)

if [ "$(id -u)" -ne 0 ]; then
    echo "test-as-user.sh: run as root (it makes the user $user)" >&2
    exit 1
fi
if ! id -u "$user" >/dev/null 2>&1; then
    useradd --create-home --shell /bin/bash "$user"
fi

home=$(getent passwd "$user" | cut -d: -f6)
copy=$(runuser -u "$user" -- mktemp -d "${TMPDIR:-/tmp}/tavrel-as-user-XXXXXX")
trap 'rm -rf "$copy"' EXIT
# The tree without version control data or build directories.
tar --exclude-vcs --exclude='./build*' -cf - . | runuser -u "$user" -- tar -x -C "$copy"

runuser -u "$user" -- env -i HOME="$home" PATH="$PATH" LANG=C.UTF-8 SHELL=/bin/bash sh -c '
    set -eu
    cd "$1"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$2"
    cd build
    ctest --output-on-failure -j "$2"
' sh "$copy" "$jobs" </dev/null
