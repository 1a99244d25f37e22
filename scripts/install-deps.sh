#!/bin/sh
# Installs the Debian packages that building and testing need, when any is missing.
# As root it runs apt-get; otherwise it prints the command to run and fails.
set -eu

packages="g++ make cmake pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux cups libcups2-dev libfontconfig-dev libharfbuzz-dev libdeflate-dev fonts-dejavu-core poppler-utils ghostscript cups-filters clang libclang-rt-14-dev e2fsprogs procps"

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
