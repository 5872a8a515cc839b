#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tries the README's test command as a newcomer would: makes a minimal Debian of one release
# (debootstrap --variant=minbase) in a temporary folder, clones this checkout's committed HEAD
# into it and runs `bash scripts/test.sh` there as root, then, when the tests pass, the demo
# command under Xvfb (scripts/check-demo.sh). Afterwards it removes everything it made, mounts
# included, whether the run passed, failed or was interrupted.
# Usage: sudo scripts/check-fresh.sh RELEASE     (12, 13, or a codename such as bookworm)
# The packages come from the mirror this machine's apt uses; KORVANE_FRESH_MIRROR overrides it.
# shellcheck disable=SC2317  # the clean-up runs from a trap
# The braces make bash read the whole file before it runs any of it: a run takes minutes, and
# the checkout may change meanwhile.
{
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: $0 RELEASE    (12, 13, bookworm, trixie or another Debian codename)" >&2
  exit 64
}

codename_of() {
  case $1 in
    12 | bookworm) echo bookworm ;;
    13 | trixie) echo trixie ;;
    [a-z]*) echo "$1" ;;
    *) return 1 ;;
  esac
}

[ $# -eq 1 ] || usage
codename=$(codename_of "$1") || usage

if [ "$(id -u)" -ne 0 ]; then
  echo "check-fresh: debootstrap, chroot and mount need root; run it with sudo." >&2
  exit 1
fi

# The new system runs in namespaces of its own, as on a machine of its own. Its mounts: nothing
# else sees them, and they go away with this script even if it is killed outright. Its
# processes: it sees none of the machine's, so a test that asks who holds a pseudo-terminal
# finds no stranger's /dev/pts/N of the same number.
if [ -z "${KORVANE_FRESH_NAMESPACE:-}" ]; then
  KORVANE_FRESH_NAMESPACE=1 exec unshare --mount --propagation private --pid --fork -- \
    bash "$0" "$@"
fi

# "URI SUITE" for every deb entry apt reads, in both the one-line and the deb822 format.
apt_entries() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" | awk '$1 == "deb" { print $2, $3 }'
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = uris = suites = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/ || $i !~ /^[A-Za-z-]+:/) continue
          key = tolower(substr($i, 1, index($i, ":") - 1)); value = substr($i, index($i, ":") + 1)
          if (key == "types") types = value; else if (key == "uris") uris = value
          else if (key == "suites") suites = value; else if (key == "enabled") enabled = value
        }
        if (types !~ /(^|[ \t])deb([ \t]|$)/ || enabled ~ /no/) next
        nu = split(uris, u, /[ \t]+/); ns = split(suites, s, /[ \t]+/)
        for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) if (u[a] != "" && s[b] != "") print u[a], s[b]
      }' "$file"
  done
}

# The archive: the first entry of a release itself (no -updates, -security, -backports).
# The security archive: the first entry of a -security suite, if the machine has one.
mirror=${KORVANE_FRESH_MIRROR:-$(apt_entries | awk '$2 !~ /-/ { print $1; exit }')}
security=$(apt_entries | awk '$2 ~ /-security$/ { print $1; exit }')
if [ -z "$mirror" ]; then
  echo "check-fresh: no Debian archive found in /etc/apt/sources.list{,.d}; set KORVANE_FRESH_MIRROR." >&2
  exit 1
fi

# debootstrap is for this script only: the project's build, tests and demo never use it, so it
# is not in scripts/setup.sh.
if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi
# A release newer than this debootstrap knows is made like unstable.
bootstrap_script=/usr/share/debootstrap/scripts/$codename
[ -e "$bootstrap_script" ] || bootstrap_script=/usr/share/debootstrap/scripts/sid

work=$(mktemp -d "${TMPDIR:-/var/tmp}/korvane-fresh.XXXXXX")
root=$work/root

# Processes still running inside the system (a stray simulator, Xvfb) would hold its mounts.
stop_processes_inside() {
  local signal pid left
  for signal in TERM KILL; do
    left=0
    for pid in "$root"/proc/[0-9]*; do
      [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] || continue
      kill "-$signal" "${pid##*/}" 2>/dev/null && left=1
    done
    [ "$left" -eq 1 ] || return 0
    sleep 2
  done
}

# Deepest first; debootstrap mounts some of its own while it works.
mounts_under_work() {
  awk -v work="$work/" 'index($5, work) == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

clean_up() {
  local status=$? target
  trap - EXIT INT TERM
  stop_processes_inside
  for target in $(mounts_under_work); do
    umount "$target" 2>/dev/null || umount -l "$target" || true
  done
  if [ -n "$(mounts_under_work)" ]; then
    echo "check-fresh: mounts left under $work; not removing it." >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

mount_inside() {
  local target=$root$1
  shift
  [ -e "$target" ] || mkdir -p "$target"
  mount "$@" "$target"
}

minutes() {
  printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
}

make_system() {
  echo "check-fresh: making a minimal Debian $codename from $mirror"
  # git is what a newcomer installs to fetch the project before its own setup runs.
  debootstrap --variant=minbase --include=git "$codename" "$root" "$mirror" "$bootstrap_script" \
    >"$work/debootstrap.log" 2>&1 || {
    tail -n 30 "$work/debootstrap.log" >&2
    echo "check-fresh: debootstrap failed" >&2
    return 1
  }
  {
    echo "deb $mirror $codename main"
    echo "deb $mirror $codename-updates main"
    [ -z "$security" ] || echo "deb $security $codename-security main"
  } >"$root/etc/apt/sources.list"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # A network that reaches the registries through a proxy of its own needs that proxy's
  # certificates: the new system trusts what this one was given locally, as a newcomer's
  # machine on the same network would (Debian's ca-certificates takes them in when it installs).
  if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    install -d "$root/usr/local/share/ca-certificates"
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  fi
  # Packages must not start their services (dbus) inside the folder: nothing would stop them.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
}

# What a booted system has: its kernel's file systems, its own pseudo-terminals (the tests
# open many), shared memory and an empty /run with the lock folder serial programs use.
mount_file_systems() {
  mount_inside /proc -t proc proc
  mount_inside /sys -t sysfs -o ro sysfs
  mount_inside /dev -t devtmpfs devtmpfs
  mount_inside /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts
  mount_inside /dev/ptmx --bind "$root/dev/pts/ptmx"
  mount_inside /dev/shm -t tmpfs -o mode=1777,nosuid,nodev tmpfs
  mount_inside /run -t tmpfs -o mode=755,nosuid,nodev tmpfs
  install -d -m 1777 "$root/run/lock"
  chroot "$root" /bin/sh -c 'exec 3<>/dev/ptmx' || {
    echo "check-fresh: no pseudo-terminal can be opened inside" >&2
    return 1
  }
}

# The committed HEAD only, as a clone from the project's repository would have it.
clone_project() {
  git -C "$here" bundle create "$work/korvane.bundle" HEAD >/dev/null 2>&1
  mv "$work/korvane.bundle" "$root/root/korvane.bundle"
  chroot "$root" git clone -q /root/korvane.bundle /root/korvane
  rm "$root/root/korvane.bundle"
  echo "check-fresh: cloned $(git -C "$here" rev-parse --short HEAD) into the new system"
  if [ -n "$(git -C "$here" status --porcelain --untracked-files=no)" ]; then
    echo "check-fresh: the checkout has uncommitted changes; they are not part of this check"
  fi
}

run_test_command() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
    bash -c 'cd /root/korvane && bash scripts/test.sh' 2>&1 | tee "$work/test.log"
}

# A failed run's evidence outlives the system: ctest's log and what the tiers keep of a failed
# case (the kernel boots' results and consoles, without their initrds) are copied out first.
keep_failure_evidence() {
  local build=$root/root/korvane/build kept
  kept=$(mktemp -d "${TMPDIR:-/var/tmp}/korvane-fresh-$codename-failed.XXXXXX")
  cp "$work/test.log" "$kept/" 2>/dev/null || true
  cp "$build"/Testing/Temporary/LastTest*.log "$kept/" 2>/dev/null || true
  if [ -d "$build/tests/kernel/work" ]; then
    (cd "$build/tests/kernel" && tar -cf - --exclude=initrd --exclude='*.cpio' \
      --exclude=programs work) | tar -C "$kept" -xf - || true
  fi
  echo "check-fresh: the failed run's logs are kept in $kept"
}

# The demo command under a virtual display, until Korvane's window shows and closes again.
run_demo_command() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
    xvfb-run -a -s '-screen 0 1024x768x24' bash /root/korvane/scripts/check-demo.sh
}

started=$SECONDS
make_system
mount_file_systems
clone_project
made=$SECONDS
status=0
run_test_command || status=$?
[ "$status" -eq 0 ] || keep_failure_evidence
tested=$SECONDS
demo_status=0
[ "$status" -ne 0 ] || run_demo_command || demo_status=$?
finished=$SECONDS

outcome() {
  if [ "$1" -eq 0 ]; then echo passed; else echo "FAILED (exit $1)"; fi
}
echo
echo "check-fresh: Debian $codename ($(sed -n 's/^PRETTY_NAME=//p' "$root/etc/os-release" | tr -d '"'))"
echo "check-fresh:   bash scripts/test.sh: $(outcome "$status")"
grep -E 'tests passed|tests failed|Total Test time' "$work/test.log" | sed 's/^/check-fresh:     /' || true
if [ "$status" -eq 0 ]; then
  echo "check-fresh:   bash scripts/demo.sh under Xvfb: $(outcome "$demo_status")"
fi
echo "check-fresh: $(minutes $((finished - started))) in all:" \
  "minimal system $(minutes $((made - started))), bash scripts/test.sh $(minutes $((tested - made)))," \
  "demo $(minutes $((finished - tested)))"
[ "$status" -ne 0 ] || status=$demo_status
exit "$status"
}
