# SPDX-License-Identifier: MIT
"""Makes the kernel tier's guest ready and caches it in the build tree: the stock Debian kernel
(whatever ABI linux-image-amd64 currently depends on, fetched with apt-get download, never
installed on the host), the modules of the drivers under test, and a busybox initramfs with udev.
Nothing here needs the project's own programs: each boot adds those in a member of its own.

Exit 0 when the guest is ready, 77 with the reason when it cannot be (no QEMU, no kernel to be
had), 1 when something that should work failed. The scenarios read the reason from the cache
and skip with it."""
import argparse
import hashlib
import lzma
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import guest_cache

# The drivers under test and what the guest needs to reach them. usb_f_acm is requested by
# g_serial through the kernel's module helper; loading it first keeps that helper out of it.
MODULE_GROUPS = {
    "usb-serial": ["xhci_pci", "ftdi_sio"],
    "acm": ["dummy_hcd", "usb_f_acm", "g_serial", "cdc_acm"],
}

UDEV_RULES = ["60-serial.rules"]


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs)


def kernel_package():
    """The image package linux-image-amd64 depends on now, e.g. linux-image-6.1.0-59-amd64."""
    try:
        out = run(["apt-cache", "depends", "linux-image-amd64"]).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    found = re.findall(r"Depends:\s+(linux-image-\S+-amd64)", out)
    return found[0] if found else None


def download(package, into):
    """apt-get download, once more after apt-get update when the lists name a version the
    archive has dropped."""
    for attempt in range(2):
        result = subprocess.run(["apt-get", "download", "-q", package], cwd=into,
                                capture_output=True, text=True)
        debs = [n for n in os.listdir(into) if n.endswith(".deb")]
        if result.returncode == 0 and debs:
            return os.path.join(into, debs[0])
        if attempt == 0 and os.geteuid() == 0:
            subprocess.run(["apt-get", "update", "-qq"], capture_output=True)
    return None


def decompress_file(path):
    """A module or payload as plain bytes, whatever the release compressed it with."""
    if path.endswith(".xz"):
        with lzma.open(path) as f:
            return f.read()
    if path.endswith(".zst"):
        return subprocess.run(["zstd", "-dc", path], check=True, capture_output=True).stdout
    if path.endswith(".gz"):
        import gzip
        with gzip.open(path) as f:
            return f.read()
    with open(path, "rb") as f:
        return f.read()


def decompress_payload(data):
    """The kernel inside bzImage's payload, XZ (Debian 12) or zstd (Debian 13); None else.
    Whatever follows the payload in bzImage is not part of it: a decompressor that complains
    about it after the kernel has still given the whole kernel."""
    start = data.find(b"\xfd7zXZ\x00")
    if start >= 0:
        try:
            return lzma.LZMADecompressor(format=lzma.FORMAT_XZ).decompress(data[start:])
        except lzma.LZMAError:
            return None
    start = data.find(b"\x28\xb5\x2f\xfd")
    if start >= 0 and shutil.which("zstd"):
        return subprocess.run(["zstd", "-dcq"], input=data[start:], capture_output=True).stdout
    return None


def extract_vmlinux(bzimage, target):
    """The uncompressed kernel inside bzImage. QEMU boots it through its PVH entry, which skips
    the decompressor: seconds under TCG. False when the payload cannot be had or the kernel has
    no PVH note; the guest then boots bzImage."""
    with open(bzimage, "rb") as f:
        elf = decompress_payload(f.read())
    if not elf or not elf.startswith(b"\x7fELF"):
        return False
    with open(target, "wb") as f:
        f.write(elf)
    notes = subprocess.run(["readelf", "-n", target], capture_output=True, text=True).stdout
    if "0x00000012" not in notes and "XEN_ELFNOTE_PHYS32_ENTRY" not in notes:
        os.unlink(target)
        return False
    return True


def modules_folder(root):
    """Where the unpacked package keeps its modules: lib/modules, or usr/lib/modules on a
    release with a merged /usr. depmod and modprobe -d then find them under lib/ alike."""
    if not os.path.isdir(os.path.join(root, "lib/modules")):
        os.makedirs(os.path.join(root, "lib"), exist_ok=True)
        os.symlink("../usr/lib/modules", os.path.join(root, "lib/modules"))
    return os.path.join(root, "lib/modules")


def module_paths(root, abi, names):
    """The module files to load for names, dependencies first, each once."""
    ordered = []
    for name in names:
        out = run(["modprobe", "-d", root, "-S", abi, "--show-depends", name]).stdout
        for line in out.splitlines():
            words = line.split()
            if words and words[0] == "insmod" and words[1] not in ordered:
                ordered.append(words[1])
    return ordered


def stage_modules(root, abi, stage):
    """Copies the modules each group needs into the initramfs tree, uncompressed (busybox
    loads plain .ko only), with a load list per group in /etc/modules/."""
    os.makedirs(os.path.join(stage, "etc/modules"))
    moddir = os.path.join(stage, "lib/modules", abi)
    for group, names in MODULE_GROUPS.items():
        listed = []
        for path in module_paths(root, abi, names):
            name = os.path.basename(path).split(".ko")[0] + ".ko"
            target = os.path.join(moddir, name)
            if not os.path.exists(target):
                os.makedirs(moddir, exist_ok=True)
                with open(target, "wb") as f:
                    f.write(decompress_file(path))
            listed.append(name)
        with open(os.path.join(stage, "etc/modules", group), "w") as f:
            f.write("\n".join(listed) + "\n")


def stage_udev(stage):
    udevd = next((p for p in ("/usr/lib/systemd/systemd-udevd", "/lib/systemd/systemd-udevd")
                  if os.path.exists(p)), None)
    udevadm = shutil.which("udevadm")
    if not udevd or not udevadm:
        return False
    guest_cache.copy_with_libraries(os.path.realpath(udevd), stage)
    guest_cache.copy_with_libraries(os.path.realpath(udevadm), stage)
    os.makedirs(os.path.join(stage, "sbin"), exist_ok=True)
    os.symlink(os.path.realpath(udevd), os.path.join(stage, "sbin/udevd"))
    os.symlink(os.path.realpath(udevadm), os.path.join(stage, "sbin/udevadm"))
    # /etc/udev/rules.d: the one folder every udev reads, merged /usr or not.
    rules = os.path.join(stage, "etc/udev/rules.d")
    os.makedirs(rules)
    for name in UDEV_RULES:
        for folder in ("/usr/lib/udev/rules.d", "/lib/udev/rules.d"):
            if os.path.exists(os.path.join(folder, name)):
                shutil.copy(os.path.join(folder, name), rules)
                break
    return True


def write_base_initramfs(root, abi, init_script, target):
    with tempfile.TemporaryDirectory() as stage:
        for folder in ("bin", "sbin", "proc", "sys", "dev", "run", "tmp", "job", "results"):
            os.makedirs(os.path.join(stage, folder), exist_ok=True)
        busybox = shutil.which("busybox", path="/usr/bin:/bin")
        shutil.copy(busybox, os.path.join(stage, "bin/busybox"))
        shutil.copy(init_script, os.path.join(stage, "init"))
        os.chmod(os.path.join(stage, "init"), 0o755)
        stage_modules(root, abi, stage)
        if not stage_udev(stage):
            raise RuntimeError("udevd or udevadm is missing (package udev)")
        guest_cache.write_cpio(stage, target)


def probe_kvm(cache, qemu):
    """Whether a guest boots under KVM here. /dev/kvm can be there and still hang a guest, so
    only a guest that reached /init within a few seconds counts."""
    if not os.access("/dev/kvm", os.R_OK | os.W_OK):
        return "tcg", "no usable /dev/kvm"
    with tempfile.TemporaryDirectory() as work:
        job = os.path.join(work, "job.cpio")
        job_stage = os.path.join(work, "stage/job")
        os.makedirs(job_stage)
        with open(os.path.join(job_stage, "run.sh"), "w") as f:
            f.write("true\n")
        guest_cache.write_cpio(os.path.join(work, "stage"), job)
        initrd = guest_cache.join_initrd(cache, [job], os.path.join(work, "initrd"))
        command = guest_cache.qemu_base_command(qemu, cache, "kvm", initrd) + [
            "-serial", "stdio"]
        try:
            out = subprocess.run(command, capture_output=True, text=True, timeout=6).stdout
        except subprocess.TimeoutExpired:
            return "tcg", "a KVM guest did not reach /init within 6 s"
    if "@@ job ends" in out:
        return "kvm", "a KVM guest booted"
    return "tcg", "a KVM guest did not boot"


def recipe(here):
    """What the cache is made by: this script and the guest's /init (a digest of both)."""
    digest = hashlib.sha256()
    for name in ("prepare_guest.py", "guest_init.sh"):
        with open(os.path.join(here, name), "rb") as f:
            digest.update(f.read())
    return digest.hexdigest()[:16]


def prepare(cache_root, here):
    qemu = shutil.which("qemu-system-x86_64")
    if not qemu:
        return guest_cache.mark_skip(cache_root, "qemu-system-x86_64 is not installed")
    package = kernel_package()
    cache = guest_cache.find_ready(cache_root, package, recipe(here))
    if cache and not package:
        print(f"apt names no kernel package; using the cached {cache}")
    if not cache:
        if not package:
            return guest_cache.mark_skip(cache_root, "apt names no linux-image-amd64 kernel")
        started = time.monotonic()
        cache = build_cache(cache_root, package, here)
        if not cache:
            return guest_cache.mark_skip(cache_root, f"apt-get download {package} failed")
        print(f"prepared {package} in {time.monotonic() - started:.1f} s")
    host_kernel = os.uname().release
    accel = guest_cache.read_value(cache, "accel-" + host_kernel)
    if not accel:
        accel, why = probe_kvm(cache, qemu)
        guest_cache.write_value(cache, "accel-" + host_kernel, accel)
        print(f"accelerator: {accel} ({why})")
    guest_cache.mark_ready(cache_root, cache, accel)
    print(f"guest ready: {os.path.basename(cache)}, {accel}")
    return 0


def build_cache(cache_root, package, here):
    """Fetches and unpacks the kernel into cache_root/<package>, replacing any other ABI."""
    for name in os.listdir(cache_root) if os.path.isdir(cache_root) else []:
        if name.startswith("linux-image-"):
            shutil.rmtree(os.path.join(cache_root, name))
    cache = os.path.join(cache_root, package)
    os.makedirs(cache)
    with tempfile.TemporaryDirectory(dir=cache_root) as work:
        deb = download(package, work)
        if not deb:
            shutil.rmtree(cache)
            return None
        root = os.path.join(work, "root")
        run(["dpkg-deb", "-x", deb, root])
        abi = os.listdir(modules_folder(root))[0]
        run(["depmod", "-b", root, abi])
        bzimage = os.path.join(root, "boot", "vmlinuz-" + abi)
        shutil.copy(bzimage, os.path.join(cache, "vmlinuz"))
        if extract_vmlinux(bzimage, os.path.join(cache, "vmlinux")):
            print("booting the uncompressed kernel through its PVH entry")
        write_base_initramfs(root, abi, os.path.join(here, "guest_init.sh"),
                             os.path.join(cache, "base.cpio"))
    guest_cache.write_value(cache, "abi", abi)
    guest_cache.write_value(cache, "complete", recipe(here))
    return cache


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cache", required=True, help="the tier's cache folder")
    args = parser.parse_args()
    os.makedirs(args.cache, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        return prepare(args.cache, here)
    except (OSError, subprocess.CalledProcessError, RuntimeError) as error:
        detail = getattr(error, "stderr", "") or ""
        print(f"preparing the guest failed: {error} {detail}", file=sys.stderr)
        guest_cache.mark_failed(args.cache, str(error))
        return 1


if __name__ == "__main__":
    sys.exit(main())
