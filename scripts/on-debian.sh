#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

# Runs a command in this work tree inside a root of another Debian release, so that the program is
# built and tested on the Qt and the desktops that release's users have:
#   scripts/on-debian.sh trixie scripts/dev.sh test     # Debian 13
#   scripts/on-debian.sh forky scripts/dev.sh quick     # Debian's testing release
#   scripts/on-debian.sh bookworm COMMAND...            # Debian 12, as on a fresh machine
#
# The root is made once from Debian's own packages (mmdebstrap, or debootstrap) and kept in
# PAVONNE_DEBIAN_ROOTS (/var/cache/pavonne/debian); each later run only brings its packages up to
# date. The command runs in a private mount, PID and IPC namespace: the work tree is mounted at
# the same path, with build trees of the release's own (.cache/on-debian/RELEASE/) over build/,
# build-asan/ and build-fuzz/, and a fresh /tmp, /run and /dev, so the host's displays, buses and
# processes stay out. When the command ends, however it ends, its processes and mounts end with
# it. The command's exit status is the script's; the script's own failures exit with 1.
set -euo pipefail

fail() {
    echo "on-debian: $*" >&2
    exit 1
}

usage() {
    echo "usage: $0 bookworm|trixie|forky COMMAND..." >&2
    exit 2
}

[ $# -ge 2 ] || usage
release=$1
shift
case "$release" in
bookworm | trixie | forky) ;;
*) usage ;;
esac

[ "$(id -u)" -eq 0 ] || fail "making a root and mounting in it needs root rights: run it as root or with sudo"
for tool in unshare flock chroot mountpoint; do
    command -v "$tool" >/dev/null || fail "$tool is missing (Debian: util-linux, coreutils)"
done
if command -v mmdebstrap >/dev/null; then
    maker=mmdebstrap
elif command -v debootstrap >/dev/null; then
    maker=debootstrap
else
    fail "neither mmdebstrap nor debootstrap is installed (Debian: apt-get install mmdebstrap)"
fi

tree=$(cd "$(dirname "$0")/.." && pwd)
cache=${PAVONNE_DEBIAN_ROOTS:-/var/cache/pavonne/debian}
root=$cache/$release
mirror=${PAVONNE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
mkdir -p "$cache"

# The archive's host on its port, within ten seconds: apt itself would only warn and go on.
archive=${mirror#*://}
archive=${archive%%/*}
port=80
[ "${mirror%%://*}" != https ] || port=443
if [[ "$archive" == *:* ]]; then
    port=${archive##*:}
    archive=${archive%:*}
fi
timeout 10 bash -c "exec 3<>/dev/tcp/$archive/$port" 2>/dev/null \
    || fail "the Debian archive at $mirror cannot be reached (no network?)"

# Testing's Release file here may be past its Valid-Until date; only that root is told to accept it.
aptOptions=()
case "$release" in
bookworm | trixie)
    sources=("deb $mirror $release main" "deb $mirror $release-updates main"
        "deb ${mirror%/debian}/debian-security $release-security main")
    ;;
forky)
    sources=("deb $mirror $release main")
    aptOptions=(--aptopt='Acquire::Check-Valid-Until "false"')
    ;;
esac

# One run at a time makes or updates a root; commands in it may then run side by side, and a run
# that finds the root in use leaves it as the run that holds it found it.
exec 9>"$cache/$release.lock"

makeRoot() {
    local new=$root.new
    rm -rf --one-file-system "$new" "$root"
    echo "on-debian: making a Debian $release root in $root with $maker (a few minutes, once)" >&2
    if [ "$maker" = mmdebstrap ]; then
        mmdebstrap --variant=minbase --include=ca-certificates "${aptOptions[@]}" \
            "$release" "$new" "${sources[@]}" >&2 \
            || fail "$maker could not make the $release root"
    else
        local script=
        # Debian 12's debootstrap has no script of testing's name; unstable's serves.
        [ -e "/usr/share/debootstrap/scripts/$release" ] || script=/usr/share/debootstrap/scripts/sid
        debootstrap --variant=minbase --include=ca-certificates "$release" "$new" "$mirror" \
            $script >&2 || fail "$maker could not make the $release root"
        printf '%s\n' "${sources[@]}" >"$new/etc/apt/sources.list"
        [ "$release" != forky ] \
            || echo 'Acquire::Check-Valid-Until "false";' >"$new/etc/apt/apt.conf.d/99valid-until"
    fi
    mv "$new" "$root"
}

# The namespace's first process: mounts what the command needs in the root, runs the command
# there with a clean environment, and hands back its status. Its mounts are private, so they go
# with the namespace; its children end with it, since it is the namespace's init.
inner='
set -eu
root=$1 tree=$2 release=$3
shift 3
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
done
mkdir -p "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
mount -t tmpfs -o mode=755,nosuid,nodev run "$root/run"
cp /etc/resolv.conf "$root/etc/resolv.conf"
workdir=/
if [ "$1" = --tree ]; then
    workdir=$tree
    shift
    mkdir -p "$root$tree"
    mount --bind "$tree" "$root$tree"
    for build in $(sed -n "s|.*\"binaryDir\": *\"\${sourceDir}/\([^\"]*\)\".*|\1|p" "$tree/CMakePresets.json"); do
        mkdir -p "$tree/.cache/on-debian/$release/$build" "$tree/$build"
        mount --bind "$tree/.cache/on-debian/$release/$build" "$root$tree/$build"
    done
fi
env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI="$CI"} ${PAVONNE_JOBS:+PAVONNE_JOBS="$PAVONNE_JOBS"} \
    chroot "$root" /bin/sh -c "cd \"\$0\" && exec \"\$@\"" "$workdir" "$@" &
child=$!
trap "kill -TERM $child 2>/dev/null" TERM INT HUP
status=0
wait $child || status=$?
# A signal that stopped the wait: wait for the command itself.
while kill -0 $child 2>/dev/null; do wait $child || status=$?; done
exit $status
'

namespace=(unshare --mount --propagation private --pid --ipc --uts --fork --kill-child
    bash -c "$inner" on-debian "$root" "$tree" "$release")

if [ ! -e "$root/etc/debian_version" ]; then
    flock 9
    [ -e "$root/etc/debian_version" ] || makeRoot
fi
if flock -n 9; then
    echo "on-debian: bringing the $release root up to date" >&2
    "${namespace[@]}" sh -c 'apt-get update -qq --error-on=any && DEBIAN_FRONTEND=noninteractive apt-get -y -qq dist-upgrade' >&2 \
        || fail "the $release root's packages could not be brought up to date"
else
    echo "on-debian: the $release root is in use by another run: not brought up to date this time" >&2
fi

# Others may use the root now; an update waits until they are done.
flock -s 9
echo "on-debian: Debian $(cat "$root/etc/debian_version") root: $*" >&2
exec "${namespace[@]}" --tree "$@"
