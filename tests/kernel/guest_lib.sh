# SPDX-License-Identifier: MIT
# What every job script in the guest shares (sourced as /job/lib.sh). Results are files in
# /results, which the guest's /init hands back to the host.

now() { cut -d' ' -f1 /proc/uptime; }

# Marks the start of a scenario on the console, so the host can time it.
scenario() { echo "@@ scenario $1 $(now)" > /dev/console; }

# Asks the host for an action on QEMU's monitor (unplug ID, replug ID).
host() { echo "@@ host $*" > /dev/console; }

# Runs a command; its output, errors and exit status land in /results/NAME.{out,err,exit}.
run_to() {
    name=$1; shift
    "$@" > "/results/$name.out" 2> "/results/$name.err"
    echo $? > "/results/$name.exit"
}

# Starts a command in the background the same way; its pid is in $!, and in /results/NAME.pid.
start_to() {
    name=$1; shift
    "$@" > "/results/$name.out" 2> "/results/$name.err" &
    echo $! > "/results/$name.pid"
}

# Waits for that command and keeps its exit status and the moment it ended.
finish() {
    wait "$(cat "/results/$1.pid")"
    echo $? > "/results/$1.exit"
    now > "/results/$1.ended"
}

# Waits up to $2 seconds (default 10) by the guest's clock until the test $1 holds; 1 if it
# never did, said on the console. A count of tries would stretch the wait on a slow guest,
# where every test of the condition runs a program.
wait_for() {
    read -r up _ < /proc/uptime
    until=$(( ${up%.*} + ${2:-10} ))
    while ! eval "$1"; do
        read -r up _ < /proc/uptime
        if [ "${up%.*}" -ge "$until" ]; then
            echo "@@ gave up after ${2:-10} s waiting for: $1" > /dev/console
            return 1
        fi
        usleep 50000
    done
}

# The device a by-id link containing $1 points at.
device_of() { readlink -f /dev/serial/by-id/*"$1"*; }
