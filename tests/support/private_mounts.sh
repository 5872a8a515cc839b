#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a command in a mount namespace of its own, made private before anything is mounted in it,
# with files bound over others and tmpfs folders mounted there. Nothing of it is seen outside,
# and it all goes when the command ends.
#
#   private_mounts.sh [--bind SOURCE TARGET]... [--tmpfs SIZE FOLDER]... -- COMMAND [ARG]...
#
#   --bind SOURCE TARGET  SOURCE seen at TARGET: a pseudo-terminal over a serial device node, a
#                         file over a file, a folder over a folder. TARGET must exist and be of
#                         SOURCE's kind (a character device takes a character device); nothing
#                         is ever created in its place.
#   --tmpfs SIZE FOLDER   an empty tmpfs of SIZE (mount's size=, as 64k) on FOLDER
#
# The status is the command's. Without the rights to make the namespace (no util-linux unshare,
# or neither root nor a user namespace that may mount) it is 77, the skip status of the tests,
# with the reason on standard error. A mount that fails, or a namespace that is not private,
# ends it with 70. Either way the command does not run: it never meets the real TARGET.
#
# Root gets a plain mount namespace; another user one inside a user namespace of its own, where
# it runs as root.
set -u

SKIP=77
FAILED=70

fail() {
    echo "private_mounts: $*" >&2
    exit $FAILED
}

kind() {
    if [ -c "$1" ]; then echo "a character device"
    elif [ -b "$1" ]; then echo "a block device"
    elif [ -d "$1" ]; then echo "a folder"
    elif [ -f "$1" ]; then echo "a file"
    else echo "nothing"
    fi
}

identity() {
    stat -L -c '%d:%i' "$1" 2>/dev/null
}

# Inside the namespace: check that it is private, mount, check each mount, run the command.
if [ "${1:-}" = "--in-private-namespace" ]; then
    shift
    # A mount made while any mount is still shared with the host would reach the host too.
    if grep -q ' shared:' /proc/self/mountinfo; then
        fail "the namespace still shares mounts with the host; nothing was mounted"
    fi
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        case "$1" in
            --bind)
                mount --bind "$2" "$3" || fail "cannot bind $2 over $3"
                [ "$(identity "$3")" = "$(identity "$2")" ] || fail "$3 is not $2 after the bind"
                shift 3 ;;
            --tmpfs)
                mount -t tmpfs -o "size=$2" korvane-test "$3" ||
                    fail "cannot mount a tmpfs of $2 on $3"
                shift 3 ;;
        esac
    done
    shift
    exec "$@"
fi

# Outside: every argument checked before anything is made.
check_arguments() {
    while [ $# -gt 0 ]; do
        case "$1" in
            --bind)
                [ $# -ge 3 ] || fail "--bind needs a SOURCE and a TARGET"
                [ -e "$3" ] || fail "$3 does not exist: only an existing file is replaced"
                [ "$(kind "$2")" = "$(kind "$3")" ] ||
                    fail "$2 is $(kind "$2") and $3 $(kind "$3"): a bind replaces like with like"
                shift 3 ;;
            --tmpfs)
                [ $# -ge 3 ] && [ -d "$3" ] || fail "--tmpfs needs a SIZE and an existing FOLDER"
                shift 3 ;;
            --)
                [ $# -ge 2 ] || fail "no command after --"
                return 0 ;;
            *)
                fail "unknown option $1 (usage: private_mounts.sh [--bind SOURCE TARGET]..." \
                     "[--tmpfs SIZE FOLDER]... -- COMMAND [ARG]...)" ;;
        esac
    done
    fail "no -- before the command"
}
check_arguments "$@"

if ! command -v unshare >/dev/null 2>&1; then
    echo "private_mounts: SKIPPED: util-linux's unshare is not installed" >&2
    exit $SKIP
fi
if [ "$(id -u)" = 0 ]; then
    namespace="--mount --propagation private"
else
    namespace="--user --map-root-user --mount --propagation private"
fi
# shellcheck disable=SC2086  # the options are words
if ! reason=$(unshare $namespace true 2>&1); then
    echo "private_mounts: SKIPPED: cannot make a private mount namespace here" \
         "(unshare $namespace: $reason)" >&2
    exit $SKIP
fi
# shellcheck disable=SC2086
exec unshare $namespace -- /bin/sh "$0" --in-private-namespace "$@"
