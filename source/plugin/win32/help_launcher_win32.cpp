// Windows: the guide in a message box, web pages through the shell.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "plugin/help_launcher.h"

namespace lumeokit {
namespace {

class ShellHelpLauncher final : public HelpLauncher {
public:
    void openAddress(const char* address) override {
        // The address is ASCII, so widening each character is the whole conversion.
        const std::string narrow(address);
        const std::wstring wide(narrow.begin(), narrow.end());
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    void showGuide(void* owner) override {
        MessageBoxW(static_cast<HWND>(owner), kUserGuideText, kUserGuideTitle, MB_OK | MB_ICONINFORMATION);
    }
};

}  // namespace

HelpLauncher& platformHelpLauncher() {
    static ShellHelpLauncher launcher;
    return launcher;
}

}  // namespace lumeokit
