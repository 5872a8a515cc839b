#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a build tree, unpacks it into a temporary folder and checks
# what a user would get: the control fields and dependencies, the files and their modes, the
# icons' sizes, the menu entry, the manual pages, the shell completion in a real bash and zsh,
# the copyright file against LICENSE, the changelog, and what lintian says of the package (the
# programs' hardening and stripping among it); then python3-korvane (python_package_checks.sh).
# Usage: check_deb_package.sh CPACK BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
# shellcheck source=tests/packaging/python_package_checks.sh
source "$(dirname "$0")/python_package_checks.sh"
cpack=$1
build=$2
version=$3
source=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# For what leaves nothing to check.
abort() {
    echo "FAIL: $*" >&2
    exit 1
}

require_tools() {
    local tool package
    for tool in dpkg-deb:dpkg desktop-file-validate:desktop-file-utils groff:groff-base \
        lexgrog:man-db dpkg-parsechangelog:dpkg-dev lintian:lintian zsh:zsh python3:python3; do
        package=${tool#*:}
        tool=${tool%%:*}
        command -v "$tool" >/dev/null || abort "$tool missing (package $package)"
    done
    [ -f /usr/share/bash-completion/bash_completion ] ||
        abort "bash-completion missing (package bash-completion)"
}

build_and_unpack() {
    if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" \
        >"$work/cpack.log" 2>&1; then
        cat "$work/cpack.log" >&2
        abort "cpack could not build the package"
    fi
    deb=$work/out/korvane_${version}_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || abort "no $(basename "$deb"); cpack wrote: $(ls "$work/out")"
    dpkg-deb -x "$deb" "$root"
}

check_control() {
    local field expected actual
    while IFS='=' read -r field expected; do
        actual=$(dpkg-deb -f "$deb" "$field")
        [ "$actual" = "$expected" ] || fail "control field $field is '$actual', not '$expected'"
    done <<EOF
Package=korvane
Version=$version
Architecture=$(dpkg --print-architecture)
Maintainer=Korvane developers <korvane@example.com>
Section=electronics
EOF
}

# Package names only: "libqt6core6 (>= 6.4.0), qt6-qpa-plugins" gives one name a line.
# Debian 13 renamed libraries for its 64-bit time_t (libqt6core6t64): the library is the same.
depended_packages() {
    dpkg-deb -f "$deb" Depends | tr ',|' '\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' |
        sed -e '/^$/d' -e 's/t64$//'
}

check_depends() {
    local needed
    local -a names
    mapfile -t names < <(depended_packages)
    for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins qt6-translations-l10n \
        fonts-wqy-microhei; do
        printf '%s\n' "${names[@]}" | grep -qx "$needed" || fail "Depends lacks $needed"
    done
}

# Every file in the package with its mode; nothing more, nothing less.
check_file_list() {
    local expected actual
    expected=$(sort <<'EOF'
755 usr/bin/korvane
755 usr/bin/korvane-cli
755 usr/bin/korvane-devsim
644 usr/share/applications/korvane.desktop
644 usr/share/bash-completion/completions/korvane-cli
644 usr/share/doc/korvane/changelog.gz
644 usr/share/doc/korvane/copyright
644 usr/share/icons/hicolor/16x16/apps/korvane.png
644 usr/share/icons/hicolor/32x32/apps/korvane.png
644 usr/share/icons/hicolor/48x48/apps/korvane.png
644 usr/share/man/man1/korvane-cli.1.gz
644 usr/share/man/man1/korvane-devsim.1.gz
644 usr/share/man/man1/korvane.1.gz
644 usr/share/zsh/vendor-completions/_korvane-cli
EOF
    )
    actual=$(cd "$root" && find . ! -type d -printf '%m %P\n' | sort)
    [ "$actual" = "$expected" ] || fail "files in the package differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"
    if dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep -q .; then
        fail "entries not owned by root: $(dpkg-deb -c "$deb" | awk '$2 != "root/root"')"
    fi
}

# A PNG's width and height, big-endian, at bytes 16 to 23 after the 8-byte signature.
png_size() {
    local signature
    signature=$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')
    [ "$signature" = "89504e470d0a1a0a" ] || { echo "not-a-png"; return; }
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d\n", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

check_icons() {
    local size file actual
    for size in 16 32 48; do
        file=$root/usr/share/icons/hicolor/${size}x${size}/apps/korvane.png
        [ -f "$file" ] || continue  # already reported by the file list
        actual=$(png_size "$file")
        [ "$actual" = "${size}x${size}" ] || fail "icon for ${size}x${size} is $actual"
    done
}

desktop_key() {
    sed -n "s/^$1=//p" "$root/usr/share/applications/korvane.desktop"
}

check_desktop_entry() {
    local entry=$root/usr/share/applications/korvane.desktop output command icon
    [ -f "$entry" ] || return 0
    # Hints count too: an entry the menus only file under "Other" is no good either.
    output=$(desktop-file-validate "$entry" 2>&1) || true
    [ -z "$output" ] || fail "desktop-file-validate: $output"
    command=$(desktop_key Exec | awk '{ print $1 }')
    [ -x "$root/usr/bin/$command" ] || fail "Exec '$command' is not a program of the package"
    icon=$(desktop_key Icon)
    [ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] ||
        fail "Icon '$icon' is not in the hicolor theme"
    [ -n "$(desktop_key 'Name\[zh_CN\]')" ] || fail "no Name[zh_CN]"
    [ -n "$(desktop_key 'Comment\[zh_CN\]')" ] || fail "no Comment[zh_CN]"
}

check_man_page() {
    local page=$root/usr/share/man/man1/$1.1.gz text warnings
    [ -f "$page" ] || return 0
    gzip -t "$page" || { fail "$1.1.gz is not gzip"; return 0; }
    text=$(zcat "$page")
    if grep -q '@[A-Z_]*@' <<<"$text"; then fail "$1.1 has placeholders left"; fi
    warnings=$(groff -k -man -Tutf8 -ww -z <<<"$text" 2>&1) || true
    [ -z "$warnings" ] || fail "groff warns on $1.1: $warnings"
    lexgrog "$page" >/dev/null || fail "lexgrog finds no NAME line in $1.1"
}

# Lines that follow a .TP in one section of a page: the tags of its entries, dashes unescaped.
man_section_tags() {
    man_section_tag_lines "$1" "$2" | awk '{ print $2 }'
}

# The whole tag lines, for entries that name several options ("-p, --port").
man_section_tag_lines() {
    zcat "$1" | awk -v section="$2" '
        /^\.SH/ { sub(/^\.SH[ \t]+/, ""); gsub(/"/, ""); inside = ($0 == section); next }
        inside && after_tp { print; after_tp = 0; next }
        inside && /^\.TP/ { after_tp = 1 }' | sed 's/\\-/-/g'
}

# The simulator's page must list exactly the flags and exit codes its --help gives.
check_devsim_page_matches_help() {
    local page=$root/usr/share/man/man1/korvane-devsim.1.gz help
    [ -f "$page" ] || return 0
    help=$("$root/usr/bin/korvane-devsim" --help)
    compare_lists "korvane-devsim's flags" \
        <(grep -E '^  -' <<<"$help" | grep -oE -- '--[a-z-]+' | sort -u) \
        <(man_section_tag_lines "$page" OPTIONS | grep -oE -- '--[a-z-]+' | sort -u)
    compare_lists "korvane-devsim's exit codes" \
        <(sed -n '/^Exit status:/,$p' <<<"$help" | grep -oE '^  [0-9]+' | tr -d ' ') \
        <(man_section_tags "$page" "EXIT STATUS")
}

# korvane-cli's page must list exactly the long options and exit codes of its --help.
check_cli_page_matches_help() {
    local page=$root/usr/share/man/man1/korvane-cli.1.gz help
    [ -f "$page" ] || return 0
    help=$("$root/usr/bin/korvane-cli" --help; "$root/usr/bin/korvane-cli" flash --help
        "$root/usr/bin/korvane-cli" station --help; "$root/usr/bin/korvane-cli" report --help
        "$root/usr/bin/korvane-cli" db init --help; "$root/usr/bin/korvane-cli" db pool --help
        "$root/usr/bin/korvane-cli" upload --help)
    compare_lists "korvane-cli's options" \
        <(grep -E '^  -' <<<"$help" | grep -oE -- '--[a-z-]+' | sort -u) \
        <(man_section_tag_lines "$page" OPTIONS | grep -oE -- '--[a-z-]+' | sort -u)
    compare_lists "korvane-cli's exit codes" \
        <(sed -n '/^Exit status/,/^$/p' <<<"$help" | grep -oE '^  [0-9]+' | tr -d ' ' | sort -u) \
        <(man_section_tags "$page" "EXIT STATUS")
}

# korvane-cli's completion in a real bash and zsh, typed into as a user does.
check_completions() {
    local output
    if ! output=$(python3 "$source/tests/packaging/check_completions.py" "$root" 2>&1); then
        fail "shell completion:
$output"
    else
        echo "$output"
    fi
}

compare_lists() {
    local what=$1 from_help from_page
    from_help=$(sort <"$2")
    from_page=$(sort <"$3")
    [ -n "$from_help" ] || fail "no $what found in --help"
    [ "$from_help" = "$from_page" ] ||
        fail "$what of --help (<) and of the page (>) differ:
$(diff <(echo "$from_help") <(echo "$from_page") || true)"
}

# The value of one field of a paragraph of the copyright file: its first line and the lines
# that continue it, unindented, with " ." as an empty line.
copyright_field() {
    awk -v paragraph="$1" -v field="$2" '
        /^$/ { number++; inside = 0; next }
        number + 1 == paragraph && index($0, field ":") == 1 {
            inside = 1; value = substr($0, length(field) + 2); sub(/^ /, "", value)
            print value; next }
        inside && /^[ \t]/ { sub(/^[ \t]/, ""); print ($0 == "." ? "" : $0); next }
        { inside = 0 }' "$root/usr/share/doc/korvane/copyright"
}

# Debian's machine-readable format, saying what LICENSE says: the holder and the same terms.
check_copyright() {
    local holder terms
    [ -f "$root/usr/share/doc/korvane/copyright" ] || return 0
    [ "$(copyright_field 1 Format)" = \
        "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
        fail "copyright: the first paragraph does not name the machine-readable format"
    [ "$(copyright_field 2 Files)" = "*" ] || fail "copyright: the second paragraph is not Files: *"
    holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
    [ "$(copyright_field 2 Copyright)" = "$holder" ] ||
        fail "copyright: Copyright is '$(copyright_field 2 Copyright)', LICENSE says '$holder'"
    terms=$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE")
    [ "$(copyright_field 2 License)" = "Expat
$terms" ] || fail "copyright: License is not Expat with the terms of LICENSE:
$(diff <(echo "Expat"; echo "$terms") <(copyright_field 2 License) || true)"
}

# The newest entry must be of the version packaged: a new version needs a new entry.
check_changelog() {
    local changelog=$root/usr/share/doc/korvane/changelog.gz field expected actual
    [ -f "$changelog" ] || return 0
    gzip -t "$changelog" || { fail "changelog.gz is not gzip"; return 0; }
    zcat "$changelog" >"$work/changelog"
    while IFS='=' read -r field expected; do
        actual=$(dpkg-parsechangelog -l "$work/changelog" -S "$field" 2>&1) || true
        [ "$actual" = "$expected" ] || fail "changelog: $field is '$actual', not '$expected'"
    done <<EOF
Source=korvane
Version=$version
Maintainer=$(dpkg-deb -f "$deb" Maintainer)
EOF
}

# Errors fail, and so do the informational tags of a binary built or stripped otherwise than a
# Debian package is (its hardening flags, dh_strip's cut); lintian's other warnings and notes
# are shown for whoever reads the log.
check_lintian() {
    local output unhardened
    if ! output=$(lintian --display-info --fail-on error "$deb" 2>&1); then
        fail "lintian finds errors in the package:
$output"
        return 0
    fi
    unhardened=$(grep -E ': (hardening-[a-z-]+|binary-has-unneeded-section) ' <<<"$output" || true)
    [ -z "$unhardened" ] || fail "the programs are not built or stripped as a Debian package's:
$unhardened"
    if grep -v 'running with root privileges' <<<"$output" | grep -q .; then
        echo "lintian says: $output"
    fi
}

require_tools
build_and_unpack
check_control
check_depends
check_file_list
check_icons
check_desktop_entry
check_man_page korvane
check_man_page korvane-devsim
check_man_page korvane-cli
check_devsim_page_matches_help
check_cli_page_matches_help
check_completions
check_copyright
check_changelog
check_lintian

# Beside it, from the same run of CPack, the Python package when the build has one.
if [ -d "$build/python/korvane" ]; then
    python_deb=$work/out/python3-korvane_${version}_$(dpkg --print-architecture).deb
    if [ ! -f "$python_deb" ]; then
        fail "no $(basename "$python_deb"); cpack wrote: $(ls "$work/out")"
    else
        check_python_package "$python_deb"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) of $(basename "$deb") failed" >&2
    exit 1
fi
echo "$(basename "$deb"): all checks passed"
