#!/bin/sh
# SPDX-License-Identifier: MIT
# The COM ports of a Wine prefix: the ones given here, and no other.
#
#   WINEPREFIX=DIR bash scripts/wine-ports.sh [COMn=DEVICE]...
#
# At the start of every session Wine gives each /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* of the
# machine the first COM numbers left free (a link dosdevices/comN to the device), the port the
# kernel's console is on among them: a Windows program that opens such a COM port opens the
# machine's own device, and korvane.exe or korvane-cli.exe would send sync bytes into it.
#
# This ends the prefix's Wine session, puts an empty folder in the place of every
# dosdevices/com1 to com256 (the numbers Wine gives; it replaces a link there but gives up on a
# folder, and a program's open of that COM port is refused), maps each COMn given to its DEVICE
# (HKLM\Software\Wine\Ports, which takes COM1 to COM255) and takes the folders of those away, so
# that from the next program on the prefix has those COM ports and no other. Without arguments
# it has none. A prefix not made yet is made first (wineboot --init). The mapping lasts: run it
# again to change it.
set -eu

prefix=${WINEPREFIX:-$HOME/.wine}
export WINEPREFIX="$prefix"
highest_detected=256  # Wine numbers the devices it finds up to COM256
highest_mapped=255    # and takes the registry's from COM1 to COM255

fail() {
    echo "wine-ports: $*" >&2
    exit 1
}

# COMn=DEVICE, checked: the number without leading zeros, the device an absolute path that the
# registry file can carry as it is.
numbers=""
for mapping in "$@"; do
    number=${mapping%%=*}
    number=${number#COM}
    device=${mapping#*=}
    case "$mapping" in
        COM[1-9]*=/*) ;;
        *) fail "$mapping: write COMn=/absolute/path/of/the/device" ;;
    esac
    case "$number" in
        *[!0-9]*) fail "$mapping: COM$number is no COM number" ;;
    esac
    [ "$number" -le $highest_mapped ] || fail "$mapping: Wine maps COM1 to COM$highest_mapped only"
    case "$device" in
        *'"'* | *'\'*) fail "$mapping: a device path with \" or \\ cannot be mapped" ;;
    esac
    case " $numbers " in
        *" $number "*) fail "COM$number is given twice" ;;
    esac
    numbers="$numbers $number"
done

wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
if [ ! -f "$prefix/system.reg" ]; then
    # Wine links the machine's devices while it makes the prefix; nothing opens them before the
    # folders below take their places.
    wineboot --init
    wineserver -w
fi

number=1
while [ $number -le $highest_detected ]; do
    slot="$prefix/dosdevices/com$number"
    if [ -L "$slot" ] || { [ -e "$slot" ] && [ ! -d "$slot" ]; }; then
        rm -f "$slot"
    fi
    [ -d "$slot" ] || mkdir "$slot"
    number=$((number + 1))
done

# Written in a session of its own, which with every number kept out gives none to any device.
map=$(mktemp)
trap 'rm -f "$map"' EXIT
{
    printf 'REGEDIT4\n\n[-HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n'
    for mapping in "$@"; do
        printf '"%s"="%s"\n' "${mapping%%=*}" "${mapping#*=}"
    done
} > "$map"
wine regedit /S "$map"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

for number in $numbers; do
    rmdir "$prefix/dosdevices/com$number"
done
