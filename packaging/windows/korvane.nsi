; SPDX-License-Identifier: MIT
; The Windows installer: korvane.exe and korvane-cli.exe under Program Files, a Start-menu
; folder with the program and its uninstaller, an entry under Apps & features, and, as the user
; chooses (on unless unticked), the folder on the system's PATH, so that korvane-cli runs from
; any console. Silent with /S, as installers are; the PATH part is then on.
;   makensis -DEXE=<korvane.exe> -DCLI=<korvane-cli.exe> -DOUT=<setup.exe> korvane.nsi
; A 64-bit installer for the 64-bit program: it runs where korvane.exe runs, Wine's 64-bit
; prefix included. It speaks English or Chinese, whichever the user's UI language is (English
; for every language but Chinese).
Target amd64-unicode
!ifndef EXE | CLI | OUT
  !error "usage: makensis -DEXE=<korvane.exe> -DCLI=<korvane-cli.exe> -DOUT=<setup.exe> korvane.nsi"
!endif

; The version is the one the program's own version resource carries.
!getdllversion "${EXE}" KORVANE_VERSION_
!define VERSION "${KORVANE_VERSION_1}.${KORVANE_VERSION_2}.${KORVANE_VERSION_3}.${KORVANE_VERSION_4}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"
!include "WordFunc.nsh"

Name "Korvane ${VERSION}"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Korvane"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "Korvane"
VIAddVersionKey /LANG=1033 "FileDescription" "Korvane Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "Korvane developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 Korvane developers"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "Korvane"
VIAddVersionKey /LANG=2052 "FileDescription" "Korvane 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "Korvane 开发组"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (C) 2026 Korvane 开发组"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvane.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The installer and the uninstaller each take the language of the user's UI (GetUserDefaultUILanguage):
; Chinese for Chinese of any region, else the first one, English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

; NSIS's Chinese pages ask for the face "宋体" by that name, which a system without it (Wine
; among them) replaces by a face with no Chinese glyphs. The dialog face finds them as the
; program's own dialogs do: through the faces the system links to it.
SetFont /LANG=${LANG_SIMPCHINESE} "MS Shell Dlg" 9

BrandingText "$(BRANDING)"
LangString BRANDING ${LANG_ENGLISH} "Korvane developers"
LangString BRANDING ${LANG_SIMPCHINESE} "Korvane 开发组"
LangString NAME_PROGRAM ${LANG_ENGLISH} "Korvane and korvane-cli"
LangString NAME_PROGRAM ${LANG_SIMPCHINESE} "Korvane 与 korvane-cli"
LangString NAME_PATH ${LANG_ENGLISH} "Add korvane-cli to PATH"
LangString NAME_PATH ${LANG_SIMPCHINESE} "把 korvane-cli 加入 PATH"
LangString DESC_PROGRAM ${LANG_ENGLISH} "The window program korvane.exe and the command-line tool korvane-cli.exe."
LangString DESC_PROGRAM ${LANG_SIMPCHINESE} "窗口程序 korvane.exe 和命令行工具 korvane-cli.exe。"
LangString DESC_PATH ${LANG_ENGLISH} "Adds the installation folder to the system's PATH, so that korvane-cli runs from any console."
LangString DESC_PATH ${LANG_SIMPCHINESE} "把安装目录加入系统的 PATH，在任何命令行窗口里都能运行 korvane-cli。"
LangString PATH_TOO_LONG ${LANG_ENGLISH} "PATH too long, left unchanged"
LangString PATH_TOO_LONG ${LANG_SIMPCHINESE} "PATH 太长，未修改"
LangString PATH_BY_HAND ${LANG_ENGLISH} "The PATH is too long for the installer to change it. Please add $INSTDIR to the PATH yourself."
LangString PATH_BY_HAND ${LANG_SIMPCHINESE} "PATH 太长，安装程序没有修改它。请手动把 $INSTDIR 加入 PATH。"
LangString UNINSTALL_LINK ${LANG_ENGLISH} "Uninstall Korvane"
LangString UNINSTALL_LINK ${LANG_SIMPCHINESE} "卸载 Korvane"

Section "$(NAME_PROGRAM)" SectionProgram
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=korvane.exe" "${EXE}"
  File "/oname=korvane-cli.exe" "${CLI}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Korvane"
  CreateShortcut "$SMPROGRAMS\Korvane\Korvane.lnk" "$INSTDIR\korvane.exe"
  CreateShortcut "$SMPROGRAMS\Korvane\$(UNINSTALL_LINK).lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Korvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Korvane 开发组"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvane.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; NSIS strings hold at most NSIS_MAX_STRLEN characters: a PATH that long, or too long to take
; the folder, is left as it stands rather than cut short, and the user is told.
!define PATH_ROOM 1020
Section "$(NAME_PATH)" SectionPath
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $1 "$0"
  StrLen $2 "$INSTDIR"
  IntOp $1 $1 + $2
  ${If} $1 >= ${PATH_ROOM}
    DetailPrint "$(PATH_TOO_LONG)"
    MessageBox MB_OK|MB_ICONINFORMATION "$(PATH_BY_HAND)" /SD IDOK
  ${Else}
    ${WordAdd} "$0" ";" "+$INSTDIR" $3
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$3"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "OnPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} $(DESC_PROGRAM)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPath} $(DESC_PATH)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  SetShellVarContext all
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "OnPath"
  ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $2 "$1"
  ${If} $0 == 1
  ${AndIf} $2 < ${PATH_ROOM}
    ${un.WordAdd} "$1" ";" "-$INSTDIR" $3
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$3"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
  Delete "$SMPROGRAMS\Korvane\Korvane.lnk"
  ; Either language's link: the UI language may have changed since the install.
  Delete "$SMPROGRAMS\Korvane\Uninstall Korvane.lnk"
  Delete "$SMPROGRAMS\Korvane\卸载 Korvane.lnk"
  RMDir "$SMPROGRAMS\Korvane"
  Delete "$INSTDIR\korvane.exe"
  Delete "$INSTDIR\korvane-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
