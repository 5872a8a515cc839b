#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the web page for the browser tier's checks, as a user does: scripts/web.sh FOLDER.
# Skipped (77) where emscripten is not installed.
#   build_page.sh SOURCE-TREE FOLDER
if ! command -v em++ >/dev/null 2>&1; then
    echo "SKIPPED: emscripten is not installed (Debian's emscripten builds the page)"
    exit 77
fi
exec bash "$1/scripts/web.sh" "$2"
