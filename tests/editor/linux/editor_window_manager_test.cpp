// The built module's editor in a host window that a real window manager (openbox) manages: openbox
// focuses the host's window on every click, before the click reaches the editor, which must not
// cost the editor its open help menu. A display without openbox fails with the reason.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include <functional>
#include <string>

#include "x11_editor_fixture.h"

extern char** environ;

namespace lumeo_x11 {
namespace {

constexpr int kMenuProbeX = 330, kMenuProbeY = 60;
constexpr int kHeaderProbeX = 150, kHeaderProbeY = 16;
constexpr uint32_t kMenuPanel = 0x24292A;
constexpr uint32_t kDimmedHeader = 0x131616;

// Waits up to five seconds, in short sleeps, for what is asked.
template <class Condition>
bool within5s(Condition done) {
    for (int i = 0; i < 250; ++i) {
        if (done()) return true;
        usleep(20000);
    }
    return done();
}

// openbox on the test's display, from before the first window until after the last. A failure
// here is each test's failure (an environment's own would only skip them).
class Openbox : public ::testing::Environment {
public:
    void SetUp() override { problem_ = start(); }
    void TearDown() override {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Empty when openbox runs.
    const std::string& problem() const { return problem_; }

private:
    std::string start() {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return "no X display could be opened: the window tests run under xvfb-run";
        char program[] = "openbox";
        char option[] = "--sm-disable";
        char* argv[] = {program, option, nullptr};
        if (posix_spawnp(&pid_, program, nullptr, nullptr, argv, environ) != 0) {
            pid_ = 0;
            XCloseDisplay(display);
            return "openbox could not be started: install it with scripts/install-deps.sh (Debian package openbox)";
        }
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const bool running = within5s([&] {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &items, &after, &data);
            if (data) XFree(data);
            return items == 1 && waitpid(pid_, nullptr, WNOHANG) == 0;
        });
        // Requests made while it starts may be dropped: it is ready once it maps a window when asked.
        const bool ready = running && mapsAWindow(display);
        XCloseDisplay(display);
        if (!running) return "openbox did not take over the display within five seconds";
        return ready ? "" : "openbox did not map a window within five seconds";
    }
    static bool mapsAWindow(Display* display) {
        const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        const bool mapped = within5s([&] {
            XMapWindow(display, probe);
            XSync(display, False);
            XWindowAttributes attributes{};
            return XGetWindowAttributes(display, probe, &attributes) && attributes.map_state == IsViewable;
        });
        XDestroyWindow(display, probe);
        XSync(display, False);
        return mapped;
    }

    pid_t pid_ = 0;
    std::string problem_;
};

Openbox* const openbox = static_cast<Openbox*>(::testing::AddGlobalTestEnvironment(new Openbox));

class EditorWindowManagerTest : public X11EditorTest {
protected:
    void SetUp() override {
        ASSERT_EQ(openbox->problem(), "");
        X11EditorTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(within5s([&] {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(parent.display, parent.window, &attributes) &&
                   attributes.map_state == IsViewable;
        })) << "openbox did not map the host's window";
        ASSERT_EQ(attach(), kResultOk);
        pump(200);
        Window child = 0;
        XTranslateCoordinates(parent.display, editorWindow(), DefaultRootWindow(parent.display), 0, 0, &left_,
                              &top_, &child);
    }
    // A click at a point of the editor, wherever openbox placed the host's window.
    void clickEditor(int x, int y) { click(left_ + x, top_ + y); }
    bool menuOpen() { return closeTo(shot().rgb(kMenuProbeX, kMenuProbeY), kMenuPanel, 2); }

    int left_ = 0, top_ = 0;
};

TEST_F(EditorWindowManagerTest, AMenuRowTakesAClickWhileTheManagerFocusesTheHostsWindow) {
    clickEditor(338, 16);  // Help
    ASSERT_TRUE(menuOpen());
    clickEditor(200, 208);  // About
    EXPECT_TRUE(closeTo(shot().rgb(kHeaderProbeX, kHeaderProbeY), kDimmedHeader, 3))
        << "the About panel is open: " << std::hex << shot().rgb(kHeaderProbeX, kHeaderProbeY);
}

// The focus going elsewhere for good still closes the menu: to another program's window, or to the
// host's own window with no click following.
TEST_F(EditorWindowManagerTest, TheMenuClosesWhenTheFocusGoesForGood) {
    const struct {
        const char* where;
        std::function<void()> moveFocus;
    } cases[] = {
        {"another window",
         [&] {
             const Window other = XCreateSimpleWindow(parent.display, DefaultRootWindow(parent.display), 900, 100,
                                                      300, 300, 0, 0, 0x808080);
             XMapWindow(parent.display, other);
             XSync(parent.display, False);
             pump(300);
             XDestroyWindow(parent.display, other);
             XSync(parent.display, False);
         }},
        {"the host's window",
         [&] {
             XSetInputFocus(parent.display, parent.window, RevertToParent, CurrentTime);
             XSync(parent.display, False);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        clickEditor(338, 16);
        ASSERT_TRUE(menuOpen());
        c.moveFocus();
        pump(500);
        EXPECT_FALSE(menuOpen());
    }
}

}  // namespace
}  // namespace lumeo_x11
