# SPDX-License-Identifier: MIT
"""`korvane-cli flash IMAGE --quiet --port P...` as korvane-cli-bench gives it, done through
the korvane Python package: exit status 0 when every board confirmed, 6 otherwise. `--version`
alone measures Python's start and the package's import.

Usage: flash.py --package DIR (flash IMAGE --quiet --port PORT... | --version)
"""
import sys

arguments = sys.argv[1:]
if arguments[:1] == ["--package"]:
    sys.path.insert(0, arguments[1])
    arguments = arguments[2:]

import korvane  # noqa: E402  (from the folder given)

if arguments == ["--version"]:
    print(korvane.__version__)
    sys.exit(0)
if arguments[:1] != ["flash"] or len(arguments) < 2:
    sys.exit(__doc__)
ports = [arguments[i + 1] for i, word in enumerate(arguments[:-1]) if word == "--port"]
results = korvane.flash(arguments[1], ports)
sys.exit(0 if all(result["outcome"] == "confirmed" for result in results) else 6)
