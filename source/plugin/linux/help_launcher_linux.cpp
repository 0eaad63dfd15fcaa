// Linux: web pages through xdg-open, started directly (no shell) with an argument vector; no window
// of ours owns what it shows. The editor shows the guide as a panel of its own here, so there is no
// window to open for it.
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "plugin/help_launcher.h"

extern char** environ;

namespace lumeokit {
namespace {

class SpawnHelpLauncher final : public HelpLauncher {
public:
    // Through a short-lived middle child that starts xdg-open and ends at once: we collect the middle
    // child here, and xdg-open, orphaned, is collected by the system when it ends. No finished child
    // stays behind in the host, and the host's SIGCHLD handling is left as it is.
    void openAddress(void*, const char* address) override {
        char program[] = "xdg-open";
        char* argv[] = {program, const_cast<char*>(address), nullptr};
        const pid_t middle = fork();
        if (middle == 0) {
            pid_t opener = 0;
            _exit(posix_spawnp(&opener, program, nullptr, nullptr, argv, environ) == 0 ? 0 : 1);
        }
        if (middle < 0) return;
        // Ends as soon as the spawn has; a host that ignores SIGCHLD has it collected already (ECHILD).
        while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    void showGuide(void*) override {}
};

}  // namespace

HelpLauncher& platformHelpLauncher() {
    static SpawnHelpLauncher launcher;
    return launcher;
}

}  // namespace lumeokit
