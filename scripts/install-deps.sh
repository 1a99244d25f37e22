#!/bin/sh
# Installs the Debian packages that building (build) and testing (test) need, when any
# is missing: install-deps.sh build test (the default) for both, install-deps.sh build for
# make install and make deb. As root it runs apt-get; otherwise it prints the command to
# run and fails.
set -eu

build_packages="g++ make cmake pkg-config libncurses-dev libcups2-dev libfontconfig-dev libharfbuzz-dev libdeflate-dev dpkg-dev file"
test_packages="libgtest-dev libgmock-dev libbenchmark-dev tmux cups fonts-dejavu-core fonts-wqy-zenhei poppler-utils ghostscript cups-filters clang libclang-rt-14-dev e2fsprogs procps lintian"

[ $# -eq 0 ] && set -- build test
packages=""
for list in "$@"; do
    case "$list" in
        build) packages="$packages $build_packages" ;;
        test) packages="$packages $test_packages" ;;
        *)
            echo "usage: install-deps.sh [build] [test]" >&2
            exit 2
            ;;
    esac
done

missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q </dev/null
    apt-get install -y -q --no-install-recommends $missing </dev/null
else
    echo "Missing packages:$missing" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get install$missing" >&2
    exit 1
fi
