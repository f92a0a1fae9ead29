; Rarezaru's Windows installer: a per-user install with no administrator rights, into
; %LOCALAPPDATA%\Programs\Rarezaru, with a Start-menu entry and an uninstaller that Settings > Apps
; lists. packaging/windows/CMakeLists.txt builds it with makensis and defines:
;   VERSION, NUMERIC_VERSION (four numbers), OUTFILE, PROGRAM (rarezaru.exe), ICON, SIDE_PICTURE
;   (the bitmap beside the last page), LICENSE_TEXT (the license page: LICENSE and the third-party
;   notices), LICENSE, NOTICES, and, when the build ships the WebView2 loader, LOADER
;   (WebView2Loader.dll) and perhaps LOADER_LICENSE.
; Modes: interactive (the default); /S silent, no window; /PASSIVE: progress only, no questions,
; and the installed program started at the end, which is how an update runs it. Exit status 0
; when installed, 2 when Rarezaru kept running and nothing was changed.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Rarezaru"
; The running program holds this mutex until its process ends.
!define RUNNING_MUTEX "Local\app.rarezaru.Rarezaru"
!define PUBLISHER "The Rarezaru developers"

Name "Rarezaru"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Rarezaru"
; An update installs where the user put the program the first time.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Rarezaru ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${NUMERIC_VERSION}"
VIFileVersion "${NUMERIC_VERSION}"
VIAddVersionKey "ProductName" "Rarezaru"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Rarezaru ${VERSION} Setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE_PICTURE}"
!define MUI_ABORTWARNING

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_LICENSE "${LICENSE_TEXT}"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenPassive
!define MUI_FINISHPAGE_RUN "$INSTDIR\rarezaru.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var Passive

Function .onInit
  SetShellVarContext current
  StrCpy $Passive 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PASSIVE" $1
  ${IfNot} ${Errors}
    StrCpy $Passive 1
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
  StrCpy $Passive 0
FunctionEnd

Function SkipWhenPassive
  ${If} $Passive == 1
    Abort
  ${EndIf}
FunctionEnd

; Waits while Rarezaru runs, since its files cannot be replaced or removed until it has ended: an
; update starts this installer and then the program ends. Every 250 ms for about 30 s; after that
; the install stops (a message when someone is watching, exit status 2 either way).
!macro WAIT_UNTIL_PROGRAM_ENDS un
Function ${un}WaitUntilProgramEnds
  StrCpy $R0 0
  ${Do}
    ; SYNCHRONIZE access; a mutex that exists but may not be opened answers ERROR_ACCESS_DENIED.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p.R1 ?e'
    Pop $R2
    ${If} $R1 == 0
    ${AndIf} $R2 != 5
      Return
    ${EndIf}
    ${If} $R1 != 0
      System::Call 'kernel32::CloseHandle(p R1)'
    ${EndIf}
    ${If} $R0 >= 120
      ${ExitDo}
    ${EndIf}
    ${If} $R0 == 0
      DetailPrint "Waiting for Rarezaru to close..."
    ${EndIf}
    Sleep 250
    IntOp $R0 $R0 + 1
  ${Loop}
  DetailPrint "Rarezaru is still running; nothing was changed."
  ${IfNot} ${Silent}
  ${AndIf} $Passive != 1
    MessageBox MB_OK|MB_ICONSTOP "Rarezaru is still running. Close it, then run this again."
  ${EndIf}
  SetErrorLevel 2
  Abort
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_PROGRAM_ENDS ""
!insertmacro WAIT_UNTIL_PROGRAM_ENDS "un."

Section "Rarezaru" main
  SectionIn RO
  Call WaitUntilProgramEnds
  ${If} $Passive == 1
    SetAutoClose true
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "/oname=rarezaru.exe" "${PROGRAM}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  File "/oname=third-party-notices.txt" "${NOTICES}"
!ifdef LOADER
  File "/oname=WebView2Loader.dll" "${LOADER}"
!endif
!ifdef LOADER_LICENSE
  File "/oname=WebView2Loader-license.txt" "${LOADER_LICENSE}"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Rarezaru.lnk" "$INSTDIR\rarezaru.exe" "" "$INSTDIR\rarezaru.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Rarezaru"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\rarezaru.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as Settings > Apps reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function .onInstSuccess
  ${If} $Passive == 1
  ${AndIfNot} ${Silent}
    Exec '"$INSTDIR\rarezaru.exe"'
  ${EndIf}
FunctionEnd

; Removes the program, its entry and its key. The user's own data (settings, the web view's
; storage, the update cache) lives in %LOCALAPPDATA%\Rarezaru and stays, so a reinstall finds it.
Section "Uninstall"
  Call un.WaitUntilProgramEnds
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$SMPROGRAMS\Rarezaru.lnk"
  Delete "$INSTDIR\rarezaru.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\WebView2Loader-license.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\third-party-notices.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
