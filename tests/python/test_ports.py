# SPDX-License-Identifier: MIT
# korvane.ports() is the tool's own listing.
import subprocess

import korvane
from conftest import program


def test_ports_is_the_listing_of_ports_json(monkeypatch, silent_port):
    # A port only a variable names is listed too, so the list is never empty here.
    monkeypatch.setenv("KORVANE_COM7", silent_port)
    import json
    tool = json.loads(subprocess.run([program("korvane-cli"), "ports", "--json"],
                                     capture_output=True, text=True, check=True).stdout)
    listed = korvane.ports()
    assert listed == tool
    assert any(p["device"] == silent_port and p["com"] == "COM7" for p in listed)
