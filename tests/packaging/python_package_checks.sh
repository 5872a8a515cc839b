# SPDX-License-Identifier: MIT
# The checks of python3-korvane, for check_deb_package.sh to source and run on the package
# CPack wrote beside korvane: its control fields and files, the package imported by the Debian
# release's own Python from where that Python finds it (the unpacked dist-packages seen in
# /usr/lib/python3/dist-packages, in a mount namespace of its own) with nothing of the build
# tree or the environment on its path, and what lintian says of it. Uses the sourcing script's
# fail, $work, $version and $source.

# check_python_package DEB
check_python_package() {
    local deb=$1 root=$work/python-root field needed
    local abi minor major depends expected actual check_import imported status output
    dpkg-deb -x "$deb" "$root"

    # The extension's ABI tag names the Python it is for: /usr/bin/python3's own.
    abi=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
    minor=$(/usr/bin/python3 -c 'import sys; print(sys.version_info[1])')
    major=$(/usr/bin/python3 -c 'import sys; print(sys.version_info[0])')

    while IFS='=' read -r field expected; do
        actual=$(dpkg-deb -f "$deb" "$field")
        [ "$actual" = "$expected" ] || fail "python3-korvane: control field $field is '$actual', not '$expected'"
    done <<EOF
Package=python3-korvane
Version=$version
Architecture=$(dpkg --print-architecture)
Section=python
EOF
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in "python3 (>= $major.$minor~)" "python3 (<< $major.$((minor + 1)))" libstdc++6; do
        grep -qF "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
    done

    expected=$(sort <<EOF
644 usr/lib/python3/dist-packages/korvane/__init__.py
644 usr/lib/python3/dist-packages/korvane/__init__.pyi
644 usr/lib/python3/dist-packages/korvane/_engine$abi
644 usr/lib/python3/dist-packages/korvane/py.typed
644 usr/share/doc/python3-korvane/changelog.gz
644 usr/share/doc/python3-korvane/copyright
EOF
    )
    actual=$(cd "$root" && find . ! -type d -printf '%m %P\n' | sort)
    [ "$actual" = "$expected" ] || fail "files in python3-korvane differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"

    # -I: no PYTHONPATH, no user site, no current folder; the package is found where Debian's
    # python3 looks, or not at all.
    check_import='
import sys, korvane
assert korvane.__file__ == "/usr/lib/python3/dist-packages/korvane/__init__.py", korvane.__file__
assert isinstance(korvane.ports(), list)
assert korvane.__version__ == sys.argv[1], korvane.__version__
assert "Flash `image` into the board on every port" in korvane.flash.__doc__
print("imported")
'
    set +e
    imported=$(bash "$source/tests/support/private_mounts.sh" \
        --bind "$root/usr/lib/python3/dist-packages" /usr/lib/python3/dist-packages -- \
        /usr/bin/python3 -I -c "$check_import" "$version" 2>&1)
    status=$?
    set -e
    if [ "$status" -eq 77 ]; then
        echo "the import was not checked: $imported"
    elif [ "$imported" != "imported" ]; then
        fail "the installed package does not import in a fresh Python: $imported"
    fi

    if ! output=$(lintian --display-info --fail-on error "$deb" 2>&1); then
        fail "lintian finds errors in python3-korvane:
$output"
    elif grep -qE ': (hardening-[a-z-]+|binary-has-unneeded-section) ' <<<"$output"; then
        fail "the extension is not built or stripped as a Debian package's: $output"
    fi
}
