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
#include <vector>

#include "x11_editor_fixture.h"

extern char** environ;

namespace lumeokit::testing {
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
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (display_) XCloseDisplay(display_);
    }
    // Empty when openbox runs.
    const std::string& problem() const { return problem_; }

private:
    std::string start() {
        // Held open to the end: the server hands a closed connection's window ids to the next one, and
        // openbox, still reading about the probe below, would take the host's window for it.
        display_ = XOpenDisplay(nullptr);
        if (!display_) return "no X display could be opened: the window tests run on an X server of their own";
        char program[] = "openbox";
        char option[] = "--sm-disable";
        char* argv[] = {program, option, nullptr};
        if (posix_spawnp(&pid_, program, nullptr, nullptr, argv, environ) != 0) {
            pid_ = 0;
            return "openbox could not be started: install it with scripts/install-deps.sh (Debian package openbox)";
        }
        const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        const bool running = within5s([&] {
            return rootWindows(check).size() == 1 && waitpid(pid_, nullptr, WNOHANG) == 0;
        });
        if (!running) return "openbox did not take over the display within five seconds";
        // Requests made while it starts may be dropped: it is ready once it maps a window when asked.
        return managesAWindow() ? "" : "openbox did not map and then let go of a window within five seconds";
    }
    // A probe mapped and destroyed; done once openbox has let go of it, so that nothing it still has
    // to read about the probe reaches the tests' windows.
    bool managesAWindow() {
        const Window probe = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
        const bool mapped = within5s([&] {
            XMapWindow(display_, probe);
            XSync(display_, False);
            XWindowAttributes attributes{};
            return XGetWindowAttributes(display_, probe, &attributes) && attributes.map_state == IsViewable;
        });
        XDestroyWindow(display_, probe);
        XSync(display_, False);
        const Atom clients = XInternAtom(display_, "_NET_CLIENT_LIST", False);
        return mapped && within5s([&] { return rootWindows(clients).empty(); });
    }
    // The windows a property of the root window lists.
    std::vector<Window> rootWindows(Atom property) const {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, DefaultRootWindow(display_), property, 0, 64, False, XA_WINDOW, &type, &format,
                           &items, &after, &data);
        std::vector<Window> out;
        if (data && format == 32) out.assign(reinterpret_cast<Window*>(data), reinterpret_cast<Window*>(data) + items);
        if (data) XFree(data);
        return out;
    }

    Display* display_ = nullptr;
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
        // openbox gives a new window the focus after mapping it; a focus arriving after the first
        // click would be a move with no click following it.
        ASSERT_TRUE(within5s([&] {
            XWindowAttributes attributes{};
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(parent.display, &focus, &revert);
            return XGetWindowAttributes(parent.display, parent.window, &attributes) &&
                   attributes.map_state == IsViewable && focus == parent.window;
        })) << "openbox did not map and focus the host's window";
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
}  // namespace lumeokit::testing
