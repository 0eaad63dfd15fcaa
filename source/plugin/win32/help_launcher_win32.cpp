// Windows: the guide in a message box, web pages through the shell, both owned by the caller's window.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>

#include "plugin/help_launcher.h"

namespace lumeokit {
namespace {

// The texts are ASCII build constants, so widening each character is the whole conversion.
std::wstring widened(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class ShellHelpLauncher final : public HelpLauncher {
public:
    void openAddress(void* owner, const char* address) override {
        ShellExecuteW(static_cast<HWND>(owner), L"open", widened(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }

    void showGuide(void* owner) override {
        MessageBoxW(static_cast<HWND>(owner), widened(kUserGuideText).c_str(), widened(kUserGuideTitle).c_str(),
                    MB_OK | MB_ICONINFORMATION);
    }
};

}  // namespace

HelpLauncher& platformHelpLauncher() {
    static ShellHelpLauncher launcher;
    return launcher;
}

}  // namespace lumeokit
