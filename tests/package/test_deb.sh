#!/bin/sh
# The Debian package made from a build (cpack, as make deb makes it), checked by
# scripts/check-deb.sh: its fields, its files and lintian's verdict.
#   test_deb.sh CPACK BUILD_DIR CHECK_DEB
set -eu
cpack=$1 build=$2 check=$3
out=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-cpack-XXXXXX")
trap 'rm -rf "$out"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    echo "FAIL (package): cpack could not make the package" >&2
    exit 1
}
"$check" "$out"/tavrel_*.deb
