// The platform part of showHelp: opening a web address in the user's browser and showing the user
// guide. Tests put their own launcher in place so that nothing is really opened.
#pragma once

namespace lumeokit {

inline constexpr const wchar_t* kUserGuideTitle = L"Lumeo user guide";
inline constexpr const wchar_t kUserGuideText[] =
    L"DECAY sets the reverb time from 0.5 to 12 seconds.\n\n"
    L"MIX blends dry sound with the reverb. Use 100% on an effect send.\n\n"
    L"LOW CUT filters 20 Hz to 1 kHz from the reverb input. The dry signal is unchanged.\n\n"
    L"Drag knobs vertically, use the wheel or focus a control and use arrow keys. Shift makes fine "
    L"adjustments. Double-click returns a control to its default. Home and End select the endpoints.\n\n"
    L"Undo and Redo affect this plug-in's manual edits. Host automation and saved settings remain "
    L"continuous.\n\n"
    L"Use the host's Bypass control to bypass the effect.";

class HelpLauncher {
public:
    virtual ~HelpLauncher() = default;
    // address is a build constant, never outside input.
    virtual void openAddress(const char* address) = 0;
    // Modal, owned by owner (the platform window handle; may be null).
    virtual void showGuide(void* owner) = 0;
};

// The launcher of this platform; lives as long as the module.
HelpLauncher& platformHelpLauncher();

}  // namespace lumeokit
