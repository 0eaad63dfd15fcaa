; The Windows installer: puts the VST 3 bundle into the 64-bit Common Files VST3 folder, where every
; host looks, and registers an uninstaller under Add/Remove Programs. The build passes the product
; facts and paths: PRODUCT_NAME, VERSION, PUBLISHER, WEB_SITE, BUNDLE_DIR, BUNDLE_NAME, OUTFILE.
; A 64-bit installer: 32-bit Windows refuses to start it, and it has no use there anyway.
Target amd64-unicode
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true
; A file that cannot be written (a host still has the module loaded) is retried or ends the
; installation, never skipped: an install with an old module left in it must not report success.
AllowSkipFiles off

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_NAME}"
; The uninstaller stays out of the VST3 folder, which hosts scan for plug-ins.
!define UNINSTALLER_DIR "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT_NAME}"
!define UNINSTALLER "${UNINSTALLER_DIR}\Uninstall ${PRODUCT_NAME}.exe"
!define PLUGIN_DIR "$COMMONFILES64\VST3"

Name "${PRODUCT_NAME} ${VERSION}"
Caption "${PRODUCT_NAME} ${VERSION} Setup"
UninstallCaption "${PRODUCT_NAME} ${VERSION} Uninstall"
BrandingText "${PRODUCT_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${PLUGIN_DIR}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "© ${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "Install ${PRODUCT_NAME} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT_NAME} ${VERSION} reverb plug-in (VST 3, 64-bit) \
into the folder every VST 3 host searches:$\r$\n$\r$\n${PLUGIN_DIR}$\r$\n$\r$\nAn earlier version \
is replaced. Close your audio software before you continue, then let it scan for new plug-ins."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT_NAME} ${VERSION} is installed"
!define MUI_FINISHPAGE_TEXT "Start your audio software and let it scan for plug-ins; ${PRODUCT_NAME} \
appears among the reverb effects."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

!macro RequireAdministrator
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP|MB_OK "${PRODUCT_NAME} ${VERSION} installs into a folder shared by all users. \
Please run this program as an administrator." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro RequireAdministrator
FunctionEnd

Function un.onInit
  !insertmacro RequireAdministrator
FunctionEnd

Section "${PRODUCT_NAME}"
  ; Upgrading in place: an earlier bundle goes first, so that no file of an old version stays behind;
  ; so does a single-file module of that name from a manual installation.
  RMDir /r "${PLUGIN_DIR}\${BUNDLE_NAME}"
  Delete "${PLUGIN_DIR}\${BUNDLE_NAME}"
  SetOutPath "${PLUGIN_DIR}\${BUNDLE_NAME}"
  File /r "${BUNDLE_DIR}\*"

  CreateDirectory "${UNINSTALLER_DIR}"
  WriteUninstaller "${UNINSTALLER}"
  ${GetSize} "${PLUGIN_DIR}\${BUNDLE_NAME}" "/S=0K" $0 $1 $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEB_SITE}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${PLUGIN_DIR}\${BUNDLE_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${UNINSTALLER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstaller runs from a copy of itself in the temporary folder, which may get here before the
; original has quite ended, and a program cannot be deleted while it runs: the copy waits for it a few
; seconds before it leaves the original to the next restart.
!macro DeleteUninstaller
  StrCpy $0 0
  ${DoWhile} $0 < 50
    ClearErrors
    Delete "${UNINSTALLER}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $0 $0 + 1
  ${Loop}
  Delete /REBOOTOK "${UNINSTALLER}"
!macroend

Section "Uninstall"
  ; A host that still has the module loaded keeps it until the next restart.
  RMDir /r /REBOOTOK "${PLUGIN_DIR}\${BUNDLE_NAME}"
  ; The shared folders go only when nothing else is left in them.
  RMDir "${PLUGIN_DIR}"
  !insertmacro DeleteUninstaller
  RMDir /REBOOTOK "${UNINSTALLER_DIR}"
  RMDir /REBOOTOK "$PROGRAMFILES64\${PUBLISHER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
