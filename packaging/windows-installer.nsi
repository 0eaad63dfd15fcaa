; The Windows installer: puts the VST 3 bundle into a VST 3 folder that hosts search, for all users
; (the 64-bit Common Files VST3 folder, administrators only) or for the user who runs it
; (%LOCALAPPDATA%\Programs\Common\VST3), and registers an uninstaller under Add/Remove Programs.
; The build passes FACTS, a file defining the product facts and paths (PRODUCT_NAME, VERSION,
; PUBLISHER, COPYRIGHT, WEB_SITE, PRODUCT_PAGE, BUNDLE_DIR, BUNDLE_NAME, ICON, LICENCE, README,
; SIGN_SCRIPT), and OUTFILE.
;
; Command line: /ALLUSERS or /CURRENTUSER chooses the installation (by default all users for an
; administrator, else the current user); /D=FOLDER installs into another VST 3 folder.
!include /CHARSET=UTF8 "${FACTS}"

; A 64-bit installer: 32-bit Windows refuses to start it, and it has no use there anyway.
Target amd64-unicode
Unicode true
SetCompressor /SOLID lzma
; An administrator is asked to elevate; anyone else may still install for themselves.
RequestExecutionLevel highest
ManifestDPIAware true
; A file that cannot be written is retried or ends the installation, never skipped.
AllowSkipFiles off
; No build time stamps in the installer: the same inputs make the same bytes.
SetDateSave off

; Both are signed as makensis writes them, the uninstaller before it is packed into the installer.
!uninstfinalize 'sh "${SIGN_SCRIPT}" "${PRODUCT_NAME}" "${WEB_SITE}" "%1"' = 0
!finalize 'sh "${SIGN_SCRIPT}" "${PRODUCT_NAME}" "${WEB_SITE}" "%1"' = 0

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_NAME}"
!define UNINSTALLER_NAME "Uninstall ${PRODUCT_NAME}.exe"
!define LEFTOVER_STARTING "$INSTDIR\${UNINSTALLER_NAME}.starting"
!define README_NAME "${PRODUCT_NAME} README.txt"
!define LICENCE_NAME "${PRODUCT_NAME} Licence.txt"
!define ERROR_SHARING_VIOLATION 32
!define ERROR_INVALID_PARAMETER 87
!define ERROR_ELEVATION_REQUIRED 740

Name "${PRODUCT_NAME} ${VERSION}"
Caption "${PRODUCT_NAME} ${VERSION} Setup"
UninstallCaption "${PRODUCT_NAME} ${VERSION} Uninstall"
BrandingText "${PRODUCT_NAME} ${VERSION}"
OutFile "${OUTFILE}"
; No InstallDir: $INSTDIR is empty in .onInit unless /D= gave it.

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

Var IsAdmin
Var AllUsers          ; 1 for all users, 0 for the current user
Var FolderGiven       ; 1 when /D= named the VST 3 folder
Var UninstallerDir    ; the product's own folder: uninstaller, README and licence
Var Bundle            ; the installed bundle
Var Previous          ; the bundle of the installation being replaced, when it lies elsewhere
Var Staging           ; the new bundle while it is unpacked, beside where it goes
Var AllUsersButton
Var CurrentUserButton

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "Install ${PRODUCT_NAME} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT_NAME} ${VERSION} reverb plug-in (VST 3, \
64-bit) into a folder that VST 3 hosts search.$\r$\n$\r$\nAn earlier version is replaced. Close your \
audio software before you continue, then let it scan for new plug-ins."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
Page custom InstallationPage InstallationPageLeave
!define MUI_DIRECTORYPAGE_TEXT_TOP "${PRODUCT_NAME} goes into this VST 3 folder, which hosts search. \
Choose another folder only if your audio software scans it."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "VST 3 folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT_NAME} ${VERSION} is installed"
!define MUI_FINISHPAGE_TEXT "Start your audio software and let it scan for plug-ins; ${PRODUCT_NAME} \
appears among the reverb effects."
!define MUI_FINISHPAGE_SHOWREADME "$UninstallerDir\${README_NAME}"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The folders of each installation. $INSTDIR is the installer's VST 3 folder.
!macro InstallationFunctions UN
  Function ${UN}UseAllUsers
    StrCpy $AllUsers 1
    SetShellVarContext all
    StrCpy $UninstallerDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT_NAME}"
  FunctionEnd

  Function ${UN}UseCurrentUser
    StrCpy $AllUsers 0
    SetShellVarContext current
    StrCpy $UninstallerDir "$LOCALAPPDATA\Programs\${PUBLISHER}\${PRODUCT_NAME}"
  FunctionEnd

  Function ${UN}DefaultPluginFolder
    ${If} $AllUsers == 1
      Push "$COMMONFILES64\VST3"
    ${Else}
      Push "$LOCALAPPDATA\Programs\Common\VST3"
    ${EndIf}
  FunctionEnd

  Function ${UN}RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
      MessageBox MB_ICONSTOP|MB_OK "${PRODUCT_NAME} for all users is installed and removed with \
administrator rights: run this program as an administrator." /SD IDOK
      SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
  FunctionEnd

  ; Leaves 1 on the stack when a registered bundle path names our bundle folder, else 0: nothing
  ; else is ever removed because the registry says so.
  Function ${UN}IsBundlePath
    Exch $0
    StrLen $1 "\${BUNDLE_NAME}"
    IntOp $1 0 - $1
    StrCpy $1 $0 "" $1
    ${If} $1 == "\${BUNDLE_NAME}"
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
    Exch $0
  FunctionEnd
!macroend
!insertmacro InstallationFunctions ""
!insertmacro InstallationFunctions "un."

Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "admin"
    StrCpy $IsAdmin 1
  ${Else}
    StrCpy $IsAdmin 0
  ${EndIf}

  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    ClearErrors
    ${GetOptions} $R0 "/CURRENTUSER" $1
    ${IfNot} ${Errors}
      MessageBox MB_ICONSTOP|MB_OK "Choose one of /ALLUSERS and /CURRENTUSER." /SD IDOK
      SetErrorLevel ${ERROR_INVALID_PARAMETER}
      Quit
    ${EndIf}
    Call RequireAdministrator
    Call UseAllUsers
  ${Else}
    ClearErrors
    ${GetOptions} $R0 "/CURRENTUSER" $1
    ${If} ${Errors}
    ${AndIf} $IsAdmin == 1
      Call UseAllUsers
    ${Else}
      Call UseCurrentUser
    ${EndIf}
  ${EndIf}

  ${If} $INSTDIR == ""
    StrCpy $FolderGiven 0
    Call DefaultPluginFolder
    Pop $INSTDIR
  ${Else}
    StrCpy $FolderGiven 1
  ${EndIf}
FunctionEnd

Function InstallationPage
  !insertmacro MUI_HEADER_TEXT "Choose who may use ${PRODUCT_NAME}" \
    "For everyone who uses this computer, or only for you."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 8u 100% 12u "&Anyone who uses this computer (needs administrator rights)"
  Pop $AllUsersButton
  ${NSD_CreateLabel} 12u 22u -12u 12u "Into $COMMONFILES64\VST3, where every VST 3 host looks."
  Pop $0
  ${NSD_CreateRadioButton} 0 44u 100% 12u "Only for &me"
  Pop $CurrentUserButton
  ${NSD_CreateLabel} 12u 58u -12u 24u "Into your own VST 3 folder, %LOCALAPPDATA%\Programs\Common\VST3. \
Hosts that do not search it need it added to their plug-in folders."
  Pop $0
  ${If} $IsAdmin != 1
    EnableWindow $AllUsersButton 0
  ${EndIf}
  ${If} $AllUsers == 1
    ${NSD_Check} $AllUsersButton
  ${Else}
    ${NSD_Check} $CurrentUserButton
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function InstallationPageLeave
  ${NSD_GetState} $AllUsersButton $0
  ${If} $0 == ${BST_CHECKED}
    Call UseAllUsers
  ${Else}
    Call UseCurrentUser
  ${EndIf}
  ${If} $FolderGiven == 0
    Call DefaultPluginFolder
    Pop $INSTDIR
  ${EndIf}
FunctionEnd

; Ends the installation, changing nothing more, when a host has a module file open: a file that
; a program has loaded cannot be opened for writing.
Function RefuseWhileInUse
  Exch $0
  ${If} ${FileExists} "$0"
  ${AndIfNot} ${FileExists} "$0\*.*"
    ClearErrors
    FileOpen $1 "$0" a
    ${If} ${Errors}
      MessageBox MB_ICONSTOP|MB_OK "$0 is in use. Close every program that may have loaded \
${PRODUCT_NAME}, then run Setup again. Nothing was changed." /SD IDOK
      SetErrorLevel ${ERROR_SHARING_VIOLATION}
      Quit
    ${EndIf}
    FileClose $1
  ${EndIf}
  Pop $0
FunctionEnd

!macro RefuseWhileInUse BUNDLE
  ; A bundle, or a single-file module of that name from a manual installation.
  Push "${BUNDLE}\Contents\x86_64-win\${BUNDLE_NAME}"
  Call RefuseWhileInUse
  Push "${BUNDLE}"
  Call RefuseWhileInUse
!macroend

; Removes a bundle folder or a single-file module, whose attributes (read-only folder, hidden system
; icon files) would otherwise stop it.
!macro RemoveBundle PATH
  SetFileAttributes "${PATH}" NORMAL
  RMDir /r /REBOOTOK "${PATH}"
  Delete /REBOOTOK "${PATH}"
!macroend

; Explorer reads the folder icon's desktop.ini only in a read-only or system folder.
!macro MarkBundleFolder PATH
  ${If} ${FileExists} "${PATH}\*.*"
    SetFileAttributes "${PATH}" READONLY
  ${EndIf}
!macroend

; Unpacks the new bundle beside where it goes, then swaps it in for the earlier one, so that a
; failure at any step leaves the earlier installation whole.
Function PlaceBundle
  StrCpy $Staging "$Bundle.new"
  !insertmacro RemoveBundle "$Staging"
  SetOutPath "$Staging"
  File /r "${BUNDLE_DIR}\*"
  SetFileAttributes "$Staging\desktop.ini" HIDDEN|SYSTEM
  SetFileAttributes "$Staging\PlugIn.ico" HIDDEN|SYSTEM
  SetOutPath "$INSTDIR"

  !insertmacro RemoveBundle "$Bundle.old"
  ${If} ${FileExists} "$Bundle"
    SetFileAttributes "$Bundle" NORMAL
    ClearErrors
    Rename "$Bundle" "$Bundle.old"
    ${If} ${Errors}
      !insertmacro MarkBundleFolder "$Bundle"
      Call Fail
    ${EndIf}
  ${EndIf}
  ClearErrors
  Rename "$Staging" "$Bundle"
  ${If} ${Errors}
    Rename "$Bundle.old" "$Bundle"
    !insertmacro MarkBundleFolder "$Bundle"
    Call Fail
  ${EndIf}
  !insertmacro MarkBundleFolder "$Bundle"
FunctionEnd

Function Fail
  MessageBox MB_ICONSTOP|MB_OK "${PRODUCT_NAME} could not be placed in $INSTDIR. Close every \
program that may have loaded it, then run Setup again. The earlier installation is unchanged." /SD IDOK
  SetErrorLevel ${ERROR_SHARING_VIOLATION}
  Abort
FunctionEnd

Function .onInstFailed
  !insertmacro RemoveBundle "$Staging"
FunctionEnd

Section "${PRODUCT_NAME}"
  StrCpy $Bundle "$INSTDIR\${BUNDLE_NAME}"
  ReadRegStr $Previous SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  Push $Previous
  Call IsBundlePath
  Pop $0
  ${If} $0 == 0
  ${OrIf} $Previous == $Bundle
    StrCpy $Previous ""
  ${EndIf}
  !insertmacro RefuseWhileInUse "$Bundle"
  ${If} $Previous != ""
    !insertmacro RefuseWhileInUse "$Previous"
  ${EndIf}

  Call PlaceBundle

  SetOutPath "$UninstallerDir"
  File "${README}"
  File "${LICENCE}"
  WriteUninstaller "$UninstallerDir\${UNINSTALLER_NAME}"
  SetOutPath "$INSTDIR"
  ${GetSize} "$Bundle" "/S=0K" $0 $1 $2
  ${GetTime} "" "L" $3 $4 $5 $6 $7 $8 $9
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${WEB_SITE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "${PRODUCT_PAGE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLUpdateInfo" "${PRODUCT_PAGE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallDate" "$5$4$3"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$Bundle"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$UninstallerDir\${UNINSTALLER_NAME}"
  ; _?= runs the uninstaller where it is rather than from a copy that outlives it, so that whoever
  ; started it can wait until it is done.
  StrCpy $0 '"$UninstallerDir\${UNINSTALLER_NAME}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '$0 _?=$UninstallerDir'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '$0 /S _?=$UninstallerDir'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1

  ; The replaced installation goes last, once the new one is whole.
  !insertmacro RemoveBundle "$Bundle.old"
  ${If} $Previous != ""
    !insertmacro RemoveBundle "$Previous"
  ${EndIf}
SectionEnd

; The uninstaller lives in $INSTDIR, the product's folder, whichever installation it belongs to.
Function un.onInit
  ${If} $INSTDIR == "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT_NAME}"
    Call un.RequireAdministrator
    Call un.UseAllUsers
  ${Else}
    Call un.UseCurrentUser
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/LEFTOVER" $1
  ${IfNot} ${Errors}
    Delete "${LEFTOVER_STARTING}"
    Call un.DeleteUninstallerWhenEnded
    Quit
  ${EndIf}
FunctionEnd

; The folders the uninstaller and the per-user VST 3 folder lie in go when nothing else is left in them.
Function un.RemoveFolders
  RMDir /REBOOTOK "$INSTDIR"
  RMDir /REBOOTOK "$PROGRAMFILES64\${PUBLISHER}"
  ${If} $AllUsers == 0
    RMDir "$LOCALAPPDATA\Programs\${PUBLISHER}"
    RMDir "$LOCALAPPDATA\Programs\Common\VST3"
    RMDir "$LOCALAPPDATA\Programs\Common"
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
FunctionEnd

; An uninstaller run from a copy of itself (/LEFTOVER, or when started without _?=) deletes the
; original once that has ended, waiting half a minute (a busy machine) before it leaves it to the next
; restart.
Function un.DeleteUninstallerWhenEnded
  StrCpy $0 0
  ${DoWhile} $0 < 300
    ClearErrors
    Delete "$INSTDIR\${UNINSTALLER_NAME}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $0 $0 + 1
  ${Loop}
  Delete /REBOOTOK "$INSTDIR\${UNINSTALLER_NAME}"
  Call un.RemoveFolders
FunctionEnd

; A running program cannot delete itself. Windows lets it move itself into the temporary folder, to
; be deleted at the next restart; where that is refused (Wine), a copy deletes it once it has ended.
Function un.DeleteUninstaller
  ${If} $EXEPATH != "$INSTDIR\${UNINSTALLER_NAME}"
    Call un.DeleteUninstallerWhenEnded
    Return
  ${EndIf}
  GetTempFileName $0
  Delete $0
  ClearErrors
  Rename "$EXEPATH" $0
  ${If} ${Errors}
    Call un.StartLeftover
  ${Else}
    Delete /REBOOTOK $0
    Call un.RemoveFolders
  ${EndIf}
FunctionEnd

; Starts the copy that deletes this uninstaller once it has ended. Wine now and then fails to start a
; process at all, so the copy says it runs by deleting a file, and is started again when it does not.
Function un.StartLeftover
  FileOpen $0 "${LEFTOVER_STARTING}" w
  FileClose $0
  StrCpy $1 0
  ${DoWhile} $1 < 3
    Exec '"$EXEPATH" /S /LEFTOVER'
    StrCpy $2 0
    ${DoWhile} $2 < 100
      ${IfNot} ${FileExists} "${LEFTOVER_STARTING}"
        Return
      ${EndIf}
      Sleep 100
      IntOp $2 $2 + 1
    ${Loop}
    IntOp $1 $1 + 1
  ${Loop}
  Delete "${LEFTOVER_STARTING}"
FunctionEnd

Section "Uninstall"
  ReadRegStr $Bundle SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  Push $Bundle
  Call un.IsBundlePath
  Pop $0
  ${If} $0 == 0
    Call un.DefaultPluginFolder
    Pop $0
    StrCpy $Bundle "$0\${BUNDLE_NAME}"
  ${EndIf}
  ; A host that still has the module loaded keeps it until the next restart.
  !insertmacro RemoveBundle "$Bundle"
  ${GetParent} "$Bundle" $0
  RMDir "$0"
  Delete "$INSTDIR\${README_NAME}"
  Delete "$INSTDIR\${LICENCE_NAME}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  Call un.DeleteUninstaller
SectionEnd
