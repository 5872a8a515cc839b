; SPDX-License-Identifier: MIT
; The Windows installer: korvane.exe under Program Files, a Start-menu folder with the program
; and its uninstaller, and an entry under Apps & features. Silent with /S, as installers are.
;   makensis -DEXE=<korvane.exe> -DOUT=<setup.exe> korvane.nsi
; A 64-bit installer for the 64-bit program: it runs where korvane.exe runs, Wine's 64-bit
; prefix included.
Target amd64-unicode
!ifndef EXE | OUT
  !error "usage: makensis -DEXE=<korvane.exe> -DOUT=<setup.exe> korvane.nsi"
!endif

; The version is the one the program's own version resource carries.
!getdllversion "${EXE}" KORVANE_VERSION_
!define VERSION "${KORVANE_VERSION_1}.${KORVANE_VERSION_2}.${KORVANE_VERSION_3}.${KORVANE_VERSION_4}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvane"

!include "MUI2.nsh"

Name "Korvane ${VERSION}"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Korvane"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "Korvane"
VIAddVersionKey /LANG=2052 "FileDescription" "Korvane 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "Korvane 开发组"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (C) 2026 Korvane 开发组"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvane.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Korvane"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=korvane.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Korvane"
  CreateShortcut "$SMPROGRAMS\Korvane\Korvane.lnk" "$INSTDIR\korvane.exe"
  CreateShortcut "$SMPROGRAMS\Korvane\卸载 Korvane.lnk" "$INSTDIR\uninstall.exe"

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

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Korvane\Korvane.lnk"
  Delete "$SMPROGRAMS\Korvane\卸载 Korvane.lnk"
  RMDir "$SMPROGRAMS\Korvane"
  Delete "$INSTDIR\korvane.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
