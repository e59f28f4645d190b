; The Windows installer, built by makensis from the portable folder (cmake/MakeWindowsPackages
; writes the two file lists it includes, so the uninstaller removes exactly what was installed).
; Defines from the command line: VERSION, ICON, OUTFILE, FILES, REMOVALS.
; A 64-bit installer for the 64-bit program; it also runs where Windows (or Wine) has no 32-bit part.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kevrola"

Name "Kevrola ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kevrola"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Kevrola"
VIAddVersionKey "CompanyName" "Kevrola"
VIAddVersionKey "FileDescription" "Kevrola ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "2026 The Kevrola developers"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Kevrola" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Kevrola.lnk" "$INSTDIR\kevrola.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kevrola"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Kevrola"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kevrola.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The program writes its own Run-key entry, so the log-in start is the one --autostart makes.
Section /o "Start at log-in" SecAutostart
    ExecWait '"$INSTDIR\kevrola.exe" --autostart on' $0
    ${If} $0 != 0
        DetailPrint "kevrola.exe --autostart on ended with $0"
    ${EndIf}
SectionEnd

; /AUTOSTART on a silent install's command line chooses the log-in start.
Function .onInit
    SetRegView 64
    ; Program Files is for every user, and so is the Start-menu entry.
    SetShellVarContext all
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AUTOSTART" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecAutostart}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Only what the installer put there goes; the user's history is in the per-user data folder,
; and whatever else is in the program's folder stays, the folder with it.
Section "Uninstall"
    ExecWait '"$INSTDIR\kevrola.exe" --autostart off'
    DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Kevrola"
    !include "${REMOVALS}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Kevrola.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
