// Linux: web pages through xdg-open, started directly (no shell) with an argument vector. The editor
// shows the guide as a panel of its own here, so there is no window to open for it.
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "help_launcher.h"

extern char** environ;

namespace lumeokit {
namespace {

class SpawnHelpLauncher final : public HelpLauncher {
public:
    void openAddress(const char* address) override {
        reapFinished();
        char program[] = "xdg-open";
        char* argv[] = {program, const_cast<char*>(address), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0) remember(pid);
    }

    void showGuide(void*) override {}

private:
    // xdg-open ends as soon as the browser has the address; collect our own children (never the
    // host's) so that they do not stay behind as zombies.
    void reapFinished() {
        for (pid_t& pid : children_)
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = 0;
    }
    void remember(pid_t pid) {
        for (pid_t& slot : children_)
            if (slot == 0) {
                slot = pid;
                return;
            }
    }

    pid_t children_[8] = {};
};

}  // namespace

HelpLauncher& platformHelpLauncher() {
    static SpawnHelpLauncher launcher;
    return launcher;
}

}  // namespace lumeokit
