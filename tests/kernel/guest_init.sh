#!/bin/busybox sh
# SPDX-License-Identifier: MIT
# The guest's /init: mounts what a Linux system has, loads the driver groups the job asks for
# (/job/env: MODULES, UDEV), runs /job/run.sh, and hands /results back to the host on the
# console as a base64 tar between two marker lines. Then it powers the guest off.
/bin/busybox --install -s /bin
export PATH=/usr/bin:/bin:/usr/sbin:/sbin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /dev/pts /run /tmp
mount -t devpts devpts /dev/pts
mount -t tmpfs run /run
mkdir -p /run/lock /results
[ -f /job/env ] && . /job/env

for group in $MODULES; do
    while read -r module; do
        insmod "/lib/modules/$(uname -r)/$module" || echo "@@ insmod $module failed"
    done < "/etc/modules/$group"
done

if [ "$UDEV" = 1 ]; then
    udevd --daemon --resolve-names=never
    udevadm trigger --action=add
    udevadm settle --timeout=60
fi

echo "@@ job starts at $(cut -d' ' -f1 /proc/uptime)"
cd /job && sh /job/run.sh > /results/job.log 2>&1
echo "$?" > /results/job.status
echo "@@ job ends at $(cut -d' ' -f1 /proc/uptime)"
dmesg > /results/dmesg.log
echo KORVANE-RESULTS-BEGIN
tar -C /results -cf - . | base64
echo KORVANE-RESULTS-END
poweroff -f
