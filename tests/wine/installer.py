# SPDX-License-Identifier: MIT
"""The installer on Wine. It speaks the user's UI language, English or Chinese (English for any
other): its first two pages, walked by Enter and left by Esc, are captioned so for an English,
a Chinese and a German UI, and kept as pictures. A silent install (/S) with a Chinese UI puts
korvane.exe, korvane-cli.exe and the uninstaller under Program Files, a Start-menu folder with
the program and the uninstaller (its link named in Chinese), an entry under Apps & features
that carries the program's version, and the folder on the system's PATH, so that a console
finds korvane-cli; the installed program starts and Esc ends it; a silent uninstall with an
English UI takes all of that away again."""
import glob
import os
import re
import subprocess

from wine_case import MAIN_TITLE, check, check_equal, main
from xsession import wait_until

# The UI language Wine gives its programs comes from the Unix locale variables. Wine writes file
# names in the locale's character set, ASCII for a locale the system lacks: the two that install
# and uninstall a link named in Chinese are built for the case (localedef, package locales).
UI_LANGUAGES = {"English": "en_US.UTF-8", "Chinese": "zh_CN.UTF-8", "German": "de_DE.UTF-8"}
BUILT_LOCALES = {"English": ("en_US", "UTF-8"), "Chinese": ("zh_CN", "UTF-8")}
SETUP_CAPTIONS = {"English": "Korvane {} Setup", "Chinese": "Korvane {} 安装"}

INSTALL_DIR = r"C:\Program Files\Korvane"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane"
ENVIRONMENT_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"


def installed_files(context):
    drive = os.path.join(context.prefix.path, "drive_c")
    return {
        "program": os.path.join(drive, "Program Files", "Korvane", "korvane.exe"),
        "command-line tool": os.path.join(drive, "Program Files", "Korvane", "korvane-cli.exe"),
        "uninstaller": os.path.join(drive, "Program Files", "Korvane", "uninstall.exe"),
        "menu entry": os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu",
                                   "Programs", "Korvane", "Korvane.lnk"),
        "menu uninstaller": os.path.join(drive, "ProgramData", "Microsoft", "Windows",
                                         "Start Menu", "Programs", "Korvane",
                                         "卸载 Korvane.lnk"),  # installed with a Chinese UI
    }


def uninstall_entry(context):
    """The values of the Apps & features entry, or None when there is none."""
    result = context.prefix.wine(context.session.env, "reg", "query", UNINSTALL_KEY,
                                 check=False)
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.decode(errors="replace").splitlines():
        parts = re.split(r"\s{2,}|\t", line.strip(), maxsplit=2)
        if len(parts) == 3:
            values[parts[0]] = parts[2]
    return values


def system_path(context):
    """The folders of the system's PATH, as the registry holds them."""
    result = context.prefix.wine(context.session.env, "reg", "query", ENVIRONMENT_KEY, "/v",
                                 "Path")
    for line in result.stdout.decode(errors="replace").splitlines():
        parts = re.split(r"\s{2,}|\t", line.strip(), maxsplit=2)
        if len(parts) == 3 and parts[0].lower() == "path":
            return [folder for folder in parts[2].split(";") if folder]
    return []


def in_language(context, language):
    """The session's environment with the UI language of `language` for Wine programs."""
    locale = UI_LANGUAGES[language]
    env = dict(context.session.env, LANG=locale, LC_ALL=locale)
    if language in BUILT_LOCALES:
        folder = os.path.join(context.session.dir, "locales")
        if not os.path.isdir(os.path.join(folder, locale)):
            source, charset = BUILT_LOCALES[language]
            os.makedirs(folder, exist_ok=True)
            built = subprocess.run(["localedef", "-i", source, "-f", charset,
                                    os.path.join(folder, locale)], capture_output=True,
                                   text=True, timeout=120)
            check(built.returncode == 0, f"localedef {locale}: {built.stderr.strip()}")
        env["LOCPATH"] = folder
    return env


def setup_window(context, caption):
    """The installer's window: Wine ends its caption with a blank."""
    def find():
        return context.windows.titled(caption + " ") + context.windows.titled(caption)
    return wait_until(find, 30, f"the installer's window titled {caption!r}")[0]


def walk_first_pages(context, installer, language, version):
    """Starts the installer with the UI in `language`, checks the caption of its language,
    keeps pictures of the components and the folder page, and leaves it by Esc."""
    expected = SETUP_CAPTIONS.get(language, SETUP_CAPTIONS["English"]).format(version)
    process = context.session.start(["wine", installer], f"setup-{language}",
                                    env=context.prefix.env(in_language(context, language)))
    window = setup_window(context, expected)
    desktop = context.desktop
    desktop.focus(window)
    components = wait_until(lambda: desktop.pixels(desktop.geometry(window)), 10,
                            "a picture of the installer")
    context.screenshot(window, f"setup-{language}-components")
    desktop.key("Return")
    wait_until(lambda: desktop.pixels(desktop.geometry(window)) != components, 15,
               f"the {language} installer's next page after Enter")
    context.screenshot(window, f"setup-{language}-folder")
    desktop.key("Escape")
    wait_until(lambda: process.poll() is not None, 30, f"the {language} installer to end on Esc")
    context.prefix.end_session(context.session.env)


def case(context):
    installers = glob.glob(os.path.join(context.args.windows_bin, "korvane-*-setup.exe"))
    check_equal(len(installers), 1, "installers built")
    version = re.search(r"korvane-(.+)-setup\.exe$", installers[0]).group(1)

    for language in UI_LANGUAGES:
        walk_first_pages(context, installers[0], language, version)

    context.prefix.wine(in_language(context, "Chinese"), installers[0], "/S")
    files = installed_files(context)
    for what, path in files.items():
        check(os.path.isfile(path), f"the {what} is missing after the install: {path}")
    entry = uninstall_entry(context)
    check(entry is not None, "no Apps & features entry after the install")
    check_equal(entry.get("DisplayVersion"), version, "the entry's version")
    check_equal(entry.get("InstallLocation"), INSTALL_DIR, "the entry's folder")
    check(INSTALL_DIR in system_path(context), f"{INSTALL_DIR} is not on PATH")
    found = context.prefix.wine(context.session.env, "cmd", "/c", "korvane-cli", "--version")
    check_equal(found.stdout.decode(errors="replace").strip(), f"korvane-cli {version}",
                "korvane-cli found on PATH by a console")

    korvane, window = context.start(wine_path=INSTALL_DIR + r"\korvane.exe")
    context.screenshot(window, "installed-program")
    context.desktop.key("Escape")
    wait_until(lambda: korvane.poll() is not None, 15, "the installed program to end after Esc")
    check_equal(korvane.returncode, 0, "the installed program's exit status")
    check(not context.windows.titled(MAIN_TITLE), "the main window is still there")

    # The uninstaller runs on from a copy of itself and returns at once: wait for its work.
    context.prefix.wine(in_language(context, "English"), INSTALL_DIR + r"\uninstall.exe", "/S")
    wait_until(lambda: not any(os.path.exists(p) for p in files.values()), 30,
               "the uninstaller to remove the files")
    check(not os.path.exists(os.path.dirname(files["program"])), "the program's folder is left")
    check(not os.path.exists(os.path.dirname(files["menu entry"])), "the menu folder is left")
    wait_until(lambda: uninstall_entry(context) is None, 15, "the entry to go")
    check(INSTALL_DIR not in system_path(context), f"{INSTALL_DIR} is left on PATH")


if __name__ == "__main__":
    main(case, __doc__)
