#!/bin/sh
# Checks a Debian package of the program: its control fields (the libraries the program
# loads at run time and a font among the Depends, beside the ones it links), its files
# (the program stripped, the manual page, the README with its pictures, the copyright and
# the changelog, and nothing else), and lintian's verdict (no error). With --install it is
# also installed with apt-get, the program run (tavrel --version) and the package removed
# again, unless it was installed before.
#   check-deb.sh [--install] PACKAGE.deb
set -eu

install=no
if [ "${1:-}" = --install ]; then
    install=yes
    shift
fi
[ $# -eq 1 ] || { echo "usage: check-deb.sh [--install] PACKAGE.deb" >&2; exit 2; }
deb=$(readlink -f "$1")
fail() { echo "FAIL (check-deb): $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrel-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tavrel ] || fail "Package: $(field Package)"
# A field names PACKAGE as one of its alternatives: "a, b | PACKAGE (>= 1), c".
names() { field "$1" | tr ',|' '\n\n' | sed 's/(.*//; s/^ *//; s/ *$//'; }
for p in libcups2 libfontconfig1 libharfbuzz0b libharfbuzz-subset0 libdeflate0 \
    fonts-dejavu-core libc6 libstdc++6 libncursesw6 libtinfo6; do
    names Depends | grep -qx "$p" || fail "Depends does not name $p: $(field Depends)"
done
names Recommends | grep -qx fonts-wqy-zenhei || fail "Recommends no TrueType CJK font: $(field Recommends)"

dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort > "$work/files"
cat > "$work/expected" <<'EOF'
./usr/bin/tavrel
./usr/share/doc/tavrel/README.md
./usr/share/doc/tavrel/changelog.gz
./usr/share/doc/tavrel/copyright
./usr/share/doc/tavrel/doc/sample-page.png
./usr/share/doc/tavrel/doc/screenshot.svg
./usr/share/man/man1/tavrel.1.gz
EOF
diff -u "$work/expected" "$work/files" >&2 || fail "the package holds other files than these"

dpkg-deb --extract "$deb" "$work/root"
program="$work/root/usr/bin/tavrel"
readelf -S "$program" | grep -qE '\.symtab|\.debug_' && fail "the program is not stripped"
version=$("$program" --version </dev/null) || fail "tavrel --version failed"
[ "$version" = "tavrel $(field Version)" ] ||
    fail "tavrel --version says '$version', the package $(field Version)"
gzip -t "$work/root/usr/share/man/man1/tavrel.1.gz" || fail "the manual page is not gzip"

lintian_status=0
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian" >&2 || true
[ "$lintian_status" = 0 ] || fail "lintian reports an error"

if [ "$install" = yes ]; then
    was_installed=no
    dpkg-query -W -f='${Status}' tavrel 2>/dev/null | grep -q "install ok installed" &&
        was_installed=yes
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" </dev/null >&2 ||
        fail "apt-get could not install the package"
    [ "$(tavrel --version </dev/null)" = "$version" ] || fail "the installed tavrel --version"
    tavrel --help </dev/null | grep -q "^Usage: tavrel" || fail "the installed tavrel --help"
    man -w tavrel >/dev/null 2>&1 || [ ! -x /usr/bin/man ] || fail "man does not find tavrel(1)"
    if [ "$was_installed" = no ]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -q --purge tavrel </dev/null >&2
    fi
fi
echo "PASS (check-deb): $deb"
