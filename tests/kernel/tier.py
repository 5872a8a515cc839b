# SPDX-License-Identifier: MIT
"""What every boot script of the kernel tier shares: its command line, the run, the checks and
the report (each check, the time of each scenario in the guest, the boot's whole time)."""
import argparse
import json
import os
import sys
import traceback

from guest import Boot, BootFailed

HERE = os.path.dirname(os.path.abspath(__file__))


class Checks:
    def __init__(self):
        self.failures = []
        self.count = 0

    def true(self, condition, what, detail=""):
        self.count += 1
        if condition:
            print(f"ok: {what}")
        else:
            self.failures.append(what)
            print(f"FAIL: {what}" + (f"\n      {detail}" if detail else ""))
        return bool(condition)

    def equal(self, actual, expected, what):
        return self.true(actual == expected, what, f"got {actual!r}, expected {expected!r}")


# A pulse may run long on a loaded machine (the guest's timer fires late). Read off the host's
# trace, it may also look a few ms short: the request that starts it can wait in the emulated
# controller longer than the one that ends it. The bounds catch a wrong length or unit.
def pulse_within(length_ms, ms):
    return ms - 10 <= length_ms < ms + max(ms, 300)


def image(seed, size=5000):
    """A firmware image whose every byte value appears, different for every seed."""
    state = seed
    data = bytearray()
    for _ in range(size):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        data.append((state >> 16) & 0xFF)
    return bytes(data)


def padded(data):
    return data + bytes(5120 - len(data))


def downloads(report):
    return [d for d in report["downloads"] if d["greeted"]]


def check_flashes(checks, report, data, count, what):
    """count complete downloads of data, each without a fault the simulator saw."""
    done = [d for d in downloads(report) if d["completed"]]
    checks.equal(len(done), count, f"{what}: complete downloads")
    expected = padded(data).hex()
    checks.true(all(d["image"] == expected for d in done), f"{what}: every image byte-exact")
    checks.equal(report["violation_count"], 0, f"{what}: no protocol violation")


def result_json(boot, name):
    try:
        return json.loads(boot.text(name))
    except ValueError:
        return None


def exit_of(boot, name):
    text = boot.text(name + ".exit").strip()
    return int(text) if text else None


def scenario_times(boot):
    """(name, seconds) of each scenario, from the guest's marks."""
    marks = []
    for line in boot.marks():
        words = line.split()
        if words[1] == "scenario":
            marks.append((words[2], float(words[3])))
        elif words[1:3] == ["job", "ends"]:
            marks.append(("end", float(words[4])))
    return [(name, later - at) for (name, at), (_, later) in zip(marks, marks[1:])]


def main(name, build, check_steps):
    """Builds and runs the boot, then each check step on what came back."""
    parser = argparse.ArgumentParser(description=f"the kernel tier's {name} boot")
    parser.add_argument("--bin", required=True, help="the folder of the built programs")
    parser.add_argument("--cache", required=True, help="the tier's cache (kernel.prepare)")
    parser.add_argument("--work", required=True, help="a folder for this boot's files")
    args = parser.parse_args()
    try:
        boot = Boot(name, args)
    except BootFailed as error:
        print(f"FAIL: the {name} boot: {error}")
        return 1
    try:
        with open(os.path.join(HERE, "guest_lib.sh")) as f:
            boot.file("lib.sh", f.read())
        # The face's trace channel is on in the guest as on the host; the test command fails
        # a case on every line the channel wrote, printed below.
        if os.environ.get("KORVANE_TRACE"):
            boot.env["KORVANE_TRACE"] = os.environ["KORVANE_TRACE"]
        script = build(boot)
        boot.run(". /job/lib.sh\n" + script)
    except (BootFailed, OSError) as error:
        print(f"FAIL: the {name} boot: {error}")
        return 1
    finally:
        boot.stop_devsims()
    checks = Checks()
    try:
        checks.equal(boot.text("job.status").strip(), "0", "the job script ran to its end")
        for step in check_steps:
            step(boot, checks)
    except Exception:  # a check that broke is a failure with its trace, not a crash
        traceback.print_exc()
        checks.failures.append("a check raised")
    for line in boot.trace_channel_lines():
        print(line)
    for line in boot.marks():
        if line.startswith("@@ gave up"):
            print(line[3:])
    for scenario, seconds in scenario_times(boot):
        print(f"time: {scenario} {seconds:.2f} s")
    print(f"time: the whole boot {boot.seconds:.1f} s ({boot.accel}, {boot.memory_given_mb} MB "
          f"of memory for an initramfs of {boot.initrd_mb} MB)")
    if checks.failures:
        print(f"{len(checks.failures)} of {checks.count} checks failed; files in {boot.work}")
        print(boot.text("job.log")[-3000:])
        return 1
    boot.tidy()
    print(f"all {checks.count} checks passed")
    return 0


if __name__ == "__main__":
    sys.exit("run a boot script, not this module")
