// The platform part of showHelp and of the editor's links: the one way each platform opens a web
// address in the user's browser and shows the user guide. Tests put their own launcher in place so
// that nothing is really opened.
#pragma once

namespace lumeokit {

// ASCII, which every platform's text type takes character for character.
inline constexpr const char* kUserGuideTitle = "Lumeo user guide";
inline constexpr const char kUserGuideText[] =
    "DECAY sets the reverb time from 0.5 to 12 seconds.\n\n"
    "MIX blends dry sound with the reverb. Use 100% on an effect send.\n\n"
    "LOW CUT filters 20 Hz to 1 kHz from the reverb input. The dry signal is unchanged.\n\n"
    "Drag knobs vertically, use the wheel or focus a control and use arrow keys. Shift makes fine "
    "adjustments. Double-click returns a control to its default. Home and End select the endpoints.\n\n"
    "Undo and Redo affect this plug-in's manual edits. Host automation and saved settings remain "
    "continuous.\n\n"
    "Use the host's Bypass control to bypass the effect.";

class HelpLauncher {
public:
    virtual ~HelpLauncher() = default;
    // owner is the platform window handle that owns any message the system shows about it (may be
    // null); address is a build constant, never outside input.
    virtual void openAddress(void* owner, const char* address) = 0;
    // Modal, owned by owner (the platform window handle; may be null).
    virtual void showGuide(void* owner) = 0;
};

// The launcher of this platform; lives as long as the module.
HelpLauncher& platformHelpLauncher();

}  // namespace lumeokit
