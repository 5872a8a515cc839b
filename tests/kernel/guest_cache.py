# SPDX-License-Identifier: MIT
"""The kernel tier's cache in the build tree: one folder per kernel package (vmlinuz, vmlinux
when it has a PVH entry, base.cpio) and a state file saying whether the guest is ready, and if
not, why. Also what every boot shares: cpio members, the initrd they make, QEMU's base line."""
import os
import re
import shutil
import subprocess

STATE = "state"


def write_value(folder, key, value):
    with open(os.path.join(folder, key), "w") as f:
        f.write(value + "\n")


def read_value(folder, key):
    try:
        with open(os.path.join(folder, key)) as f:
            return f.read().strip()
    except OSError:
        return None


def _write_state(cache_root, **fields):
    text = "".join(f"{key}={value}\n" for key, value in fields.items())
    with open(os.path.join(cache_root, STATE + ".new"), "w") as f:
        f.write(text)
    os.replace(os.path.join(cache_root, STATE + ".new"), os.path.join(cache_root, STATE))


def mark_skip(cache_root, reason):
    _write_state(cache_root, status="skip", reason=reason)
    print(f"SKIP: {reason}")
    return 77


def mark_failed(cache_root, reason):
    _write_state(cache_root, status="failed", reason=reason)


def mark_ready(cache_root, cache, accel):
    _write_state(cache_root, status="ready", cache=cache, accel=accel)


def read_state(cache_root):
    fields = {}
    try:
        with open(os.path.join(cache_root, STATE)) as f:
            for line in f:
                key, _, value = line.rstrip("\n").partition("=")
                fields[key] = value
    except OSError:
        fields = {"status": "failed", "reason": "the guest was not prepared (kernel.prepare)"}
    return fields


def find_ready(cache_root, package, recipe):
    """The complete cache of package, or of any kernel when apt names none (no lists), made by
    this recipe: a cache made by an earlier version of the preparation is made again."""
    if not os.path.isdir(cache_root):
        return None
    names = [package] if package else sorted(os.listdir(cache_root))
    for name in names:
        folder = os.path.join(cache_root, name)
        if name.startswith("linux-image-") and read_value(folder, "complete") == recipe:
            return folder
    return None


def copy_with_libraries(program, stage, folder=None):
    """A dynamically linked program (into folder, else at its own path) and every library ldd
    names, at the same paths."""
    listing = subprocess.run(["ldd", program], check=True, capture_output=True, text=True).stdout
    libraries = re.findall(r"(?:=>\s*|^\s*)(/\S+)", listing, re.M)
    for path in [program] + libraries:
        target = stage + path
        if path == program and folder:
            target = os.path.join(stage + folder, os.path.basename(program))
        if not os.path.exists(target):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.path.realpath(path), target)


def write_cpio(stage, target):
    """The tree at stage as an uncompressed newc archive owned by root: the guest unpacks it
    faster than it would decompress it."""
    names = subprocess.run(["find", "."], cwd=stage, check=True, capture_output=True).stdout
    with open(target, "wb") as out:
        subprocess.run(["cpio", "--quiet", "-o", "-H", "newc", "-R", "0:0"], cwd=stage,
                       input=names, stdout=out, check=True)


def join_initrd(cache, members, target):
    """The base archive and the boot's own members, one after the other: the kernel unpacks
    concatenated archives in order, later files over earlier ones."""
    with open(target, "wb") as out:
        for path in [os.path.join(cache, "base.cpio")] + members:
            with open(path, "rb") as f:
                shutil.copyfileobj(f, out)
    return target


def kernel_image(cache):
    vmlinux = os.path.join(cache, "vmlinux")
    return vmlinux if os.path.exists(vmlinux) else os.path.join(cache, "vmlinuz")


def qemu_base_command(qemu, cache, accel, initrd, append="", memory_mb=192):
    """A guest with nothing but what a boot adds: no network, no display, no disk."""
    accel_option = "kvm" if accel == "kvm" else "tcg,tb-size=32"
    return [qemu, "-nodefaults", "-no-user-config", "-display", "none", "-no-reboot",
            "-m", str(memory_mb), "-accel", accel_option,
            "-kernel", kernel_image(cache), "-initrd", initrd,
            "-append", f"console=ttyS0 quiet loglevel=1 panic=-1 {append}".strip()]
