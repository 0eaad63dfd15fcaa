// The built module's editor on X11 driven through the X server (XTest): drags with the pointer grab,
// the wheel buttons, double-clicks, keys, the host's key calls, the help menu, the About and guide
// panels with screenshots, and the links through xdg-open (a stand-in records them).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "product/product.h"
#include "x11_editor_fixture.h"

namespace lumeokit::testing {
namespace {

// Pixels that tell the overlays apart: a spot of the menu panel right of its title (artwork when the
// menu is closed) and a plain spot of the header, which the About and guide panels dim.
constexpr int kMenuProbeX = 330, kMenuProbeY = 60;
constexpr int kHeaderProbeX = 150, kHeaderProbeY = 16;
constexpr uint32_t kMenuPanel = 0x24292A;  // also the header's colour
// Black at alpha 0x75 over the header leaves 138/255 of each channel: 0x24 (36) becomes about 19,
// which is 0x13, and 0x29 (41) about 22, which is 0x16.
constexpr uint32_t kDimmedHeader = 0x131616;

// A stand-in xdg-open first on PATH that writes its arguments to a file instead of opening anything.
class RecordedLinks {
public:
    RecordedLinks() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/lumeo-links-XXXXXX";
        folder_ = mkdtemp(pattern);
        const std::string script = folder_ + "/xdg-open";
        // The script appends one line per argument, so several links add up in order. The
        // temporary stream closes the file at the end of this statement, before anything can run
        // it.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << folder_ << "/opened'\n";
        // Without the execute bit the search along PATH could not start the script.
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        // Must happen before a link is pressed. The old folders stay behind the new one, so other
        // programs are still found.
        setenv("PATH", (folder_ + ":" + oldPath_).c_str(), 1);
    }
    ~RecordedLinks() {
        setenv("PATH", oldPath_.c_str(), 1);
        // If no link was opened this file does not exist and the call just fails. Both files go
        // before rmdir, which removes nothing but an empty folder.
        std::remove((folder_ + "/opened").c_str());
        std::remove((folder_ + "/xdg-open").c_str());
        rmdir(folder_.c_str());
    }
    // Gives an empty string when no link has been opened yet.
    std::string opened() const {
        std::ifstream in(folder_ + "/opened");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string folder_, oldPath_;
};

// Children of this process that have ended but were never collected.
int zombieChildren() {
    DIR* processes = opendir("/proc");
    if (!processes) return -1;
    int zombies = 0;
    while (const dirent* entry = readdir(processes)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        // After the command's closing parenthesis: state, then the parent's id.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parentId = 0;
        if (fields >> state >> parentId && parentId == getpid() && state == 'Z') ++zombies;
    }
    closedir(processes);
    return zombies;
}

class EditorInputWindowTest : public X11EditorTest {
protected:
    void SetUp() override {
        X11EditorTest::SetUp();
        // An assertion that fails in the base SetUp returns from that function alone, so without
        // this check attach would run on a view that may be null.
        if (HasFatalFailure()) return;
        ASSERT_EQ(attach(), kResultOk);
        pump(100);
        // Tests count events from zero, without those of attaching.
        events().clear();
    }
    // A press on the knob, two moves and the release.
    void drag(int x, int y, int dy) {
        parent.movePointer(x, y);
        // Waits out the double-click time, so this press does not pair up with an earlier one.
        pump(kApart);
        parent.button(1, true);
        pump(30);
        // A positive dy drags upwards. Stopping halfway gives the editor two separate moves to
        // report.
        parent.movePointer(x, y - dy / 2);
        pump(30);
        parent.movePointer(x, y - dy);
        pump(30);
        parent.button(1, false);
        pump(40);
    }
    // Asks the server by trying to take the pointer: XGrabPointer answers AlreadyGrabbed when
    // another client holds it.
    bool pointerGrabbedByOthers() {
        const int result = XGrabPointer(parent.display, parent.window, False, 0, GrabModeAsync, GrabModeAsync, None,
                                        None, CurrentTime);
        // A successful try must be undone at once, or the test itself would keep the pointer from
        // the editor. XSync then waits until the server has carried that out.
        if (result == GrabSuccess) XUngrabPointer(parent.display, CurrentTime);
        XSync(parent.display, False);
        return result == AlreadyGrabbed;
    }
};

TEST_F(EditorInputWindowTest, ADragIsOneGestureUnderAPointerGrabAndOneUndoStep) {
    parent.movePointer(180, 215);
    pump(20);
    parent.button(1, true);
    pump(30);
    EXPECT_TRUE(pointerGrabbedByOthers()) << "the editor holds the pointer while dragging";
    parent.movePointer(180, 195);
    pump(30);
    parent.movePointer(180, 175);
    pump(30);
    parent.button(1, false);
    pump(40);
    EXPECT_FALSE(pointerGrabbedByOthers()) << "the release gave the pointer back";
    // 40 pixels upwards add 0.25, so 160 pixels span the whole range; the first move of 20 pixels
    // accounts for the 0.125 checked below.
    EXPECT_NEAR(value(kDecay), kDecayDefault + 0.25, 1e-6);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::Perform, Kind::End}));
    for (const auto& e : events()) EXPECT_EQ(e.id, kDecay);
    EXPECT_NEAR(events()[1].value, kDecayDefault + 0.125, 1e-6);

    // Starts at about 0.81 and asks for a full range more, so the value stops at 1.0.
    drag(180, 215, 160);
    EXPECT_NEAR(value(kDecay), 1.0, 1e-6);
    click(274, 16);  // Undo
    EXPECT_NEAR(value(kDecay), kDecayDefault + 0.25, 1e-6) << "one undo takes back exactly the last drag";
    // The second undo takes back the first drag with both of its moves.
    click(274, 16);
    EXPECT_NEAR(value(kDecay), kDecayDefault, 1e-6);
}

// Ardour hands every edit back rounded to float, at once inside performEdit and again later from its
// GUI timer: that is the editor's own edit, so Undo and Redo still have it.
TEST_F(EditorInputWindowTest, UndoAndRedoSurviveAHostThatEchoesEditsAtFloatPrecision) {
    auto echo = [this](Vst::ParamID id, double v) {
        EXPECT_EQ(instance->controller->setParamNormalized(id, static_cast<float>(v)), kResultOk);
    };
    instance->handler.onPerform = echo;
    auto timerEcho = [&] {
        echo(kDecay, value(kDecay));
        pump(30);
    };
    drag(180, 215, 40);
    timerEcho();
    const double dragged = value(kDecay);
    EXPECT_NEAR(dragged, kDecayDefault + 0.25, 1e-6);
    click(274, 16);  // Undo
    timerEcho();
    EXPECT_EQ(value(kDecay), kDecayDefault);
    click(306, 16);  // Redo
    timerEcho();
    EXPECT_EQ(value(kDecay), dragged);

    instance->controller->setParamNormalized(kDecay, 0.5);  // the host's own control
    click(274, 16);
    EXPECT_EQ(value(kDecay), 0.5) << "an outside change still empties the history";
}

TEST_F(EditorInputWindowTest, EscapeDuringADragPutsTheStartValueBack) {
    parent.movePointer(180, 215);
    pump(20);
    parent.button(1, true);
    pump(30);
    parent.movePointer(180, 175);
    pump(30);
    key(XK_Escape);
    EXPECT_FALSE(pointerGrabbedByOthers());
    // Escape has already ended the gesture, so this late release must not add an event to the four
    // below.
    parent.button(1, false);
    pump(40);
    // Compared exactly: the stored start value comes back, not one computed from the pointer's
    // way. The third event tells the host about it before the gesture ends.
    EXPECT_EQ(value(kDecay), kDecayDefault);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::Perform, Kind::End}));
    EXPECT_EQ(events()[2].value, kDecayDefault);
}

TEST_F(EditorInputWindowTest, WheelButtonsStepTheKnobUnderThePointerAndSidewaysButtonsDoNothing) {
    parent.movePointer(104, 383);
    pump(20);
    // X11 reports wheel down as button 5, wheel up as 4 and sideways scrolling as 6 and 7. Mix
    // goes from 1.0 to 0.99 and 0.98, ignores the two sideways buttons, and returns to 0.99.
    for (unsigned int b : {5u, 5u, 6u, 7u, 4u}) {
        parent.button(b, true);
        parent.button(b, false);
        pump(30);
    }
    EXPECT_NEAR(value(kMix), 0.99, 1e-9);
    // Begin, Perform and End for three notches make nine.
    EXPECT_EQ(events().size(), 9u) << "three notches, each one gesture";
    for (const auto& e : events()) EXPECT_EQ(e.id, kMix);
}

TEST_F(EditorInputWindowTest, TwoClosePressesAreADoubleClickThatRestoresTheDefault) {
    drag(104, 383, 80);
    EXPECT_NEAR(value(kMix), 1.0, 1e-9) << "Mix was already at its top";
    // 80 pixels down are half the range, which moves Mix off its default so that the double-click
    // has something to restore.
    drag(104, 383, -80);
    ASSERT_NEAR(value(kMix), 0.5, 1e-9);
    events().clear();
    parent.movePointer(104, 383);
    // Keeps the press of the last drag from counting as the first half of the double-click.
    pump(kApart);
    for (int press = 0; press < 2; ++press) {
        parent.button(1, true);
        parent.button(1, false);
        pump(20);
    }
    pump(40);
    EXPECT_EQ(value(kMix), 1.0);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Begin, Kind::End, Kind::Begin, Kind::Perform, Kind::End}))
        << "the first press begins and ends an empty drag, the second is the double-click";

    // Presses farther apart than the double-click distance are two presses.
    drag(104, 383, -80);
    events().clear();
    click(104, 383);
    click(110, 383);
    // Mix would be back at 1.0 if the second press had been taken for a double-click.
    EXPECT_NEAR(value(kMix), 0.5, 1e-9);
}

TEST_F(EditorInputWindowTest, HoverEndsWhenThePointerLeavesAndTheMenuClosesWhenTheFocusGoes) {
    constexpr int kHelpHighlightX = 327, kHelpHighlightY = 26;  // inside the Help button's highlight
    parent.movePointer(600, 600);  // in the host's window, outside the editor
    EXPECT_TRUE(closeTo(shot().rgb(kHelpHighlightX, kHelpHighlightY), kMenuPanel, 2));
    parent.movePointer(338, 16);
    EXPECT_TRUE(closeTo(shot().rgb(kHelpHighlightX, kHelpHighlightY), 0x394546, 3)) << "hovered";
    parent.movePointer(600, 600);
    EXPECT_TRUE(closeTo(shot().rgb(kHelpHighlightX, kHelpHighlightY), kMenuPanel, 2)) << "left";

    click(338, 16);
    ASSERT_TRUE(closeTo(shot().rgb(kMenuProbeX, kMenuProbeY), kMenuPanel, 2)) << "the click opened the menu";
    XSetInputFocus(parent.display, parent.window, RevertToParent, CurrentTime);
    XSync(parent.display, False);
    pump(500);  // a move to the host's window with no click after it is a loss once the click is late
    EXPECT_FALSE(closeTo(shot().rgb(kMenuProbeX, kMenuProbeY), kMenuPanel, 2)) << "losing the focus closed it";
    key(XK_Up);
    EXPECT_TRUE(events().empty()) << "keys go to the host's window now";
}

TEST_F(EditorInputWindowTest, KeysThroughTheServerAndFromTheHost) {
    click(180, 215);  // focuses Decay
    // Drops the events of the click itself, so the count below covers the keys alone.
    events().clear();
    key(XK_Up);
    key(XK_Up, true);
    // Up adds 0.01, and with Shift a tenth of that.
    EXPECT_NEAR(value(kDecay), kDecayDefault + 0.011, 1e-9);
    key(XK_Home);
    EXPECT_EQ(value(kDecay), 0.0);
    key(XK_End);
    EXPECT_EQ(value(kDecay), 1.0);
    // Four keys, each a gesture of Begin, Perform and End.
    EXPECT_EQ(events().size(), 12u);
    key(XK_Tab);  // Mix
    key(XK_Down);
    EXPECT_NEAR(value(kMix), 0.99, 1e-9);
    key(XK_Tab, true);  // back to Decay
    key(XK_Left);
    EXPECT_NEAR(value(kDecay), 0.99, 1e-9);

    EXPECT_EQ(view->onKeyDown(0, 14 /* KEY_DOWN */, 1 /* Shift */), kResultTrue);
    EXPECT_NEAR(value(kDecay), 0.989, 1e-9);
    // A key with Control is refused and changes nothing, which leaves it to the host.
    EXPECT_EQ(view->onKeyDown(0, 12 /* KEY_UP */, 4 /* Control */), kResultFalse);
    EXPECT_EQ(view->onWheel(1), kResultOk);
    // 0.989 plus a wheel step of 0.01. Decay has the focus and the pointer also still rests on it.
    EXPECT_NEAR(value(kDecay), 0.999, 1e-9);
}

// Keys the editor does not use go on to the host's window, where the host's shortcuts are; keys the
// host itself sent on are used or dropped, never sent back.
TEST_F(EditorInputWindowTest, KeysTheEditorDoesNotUseReachTheHostsWindow) {
    using Keys = std::vector<std::string>;
    XembedHost host(parent);
    click(180, 215);  // focuses Decay
    const struct {
        const char* what;
        std::function<void()> type;
        Keys reaching;
        bool raisesDecay;
    } cases[] = {
        {"Space on a knob", [&] { key(XK_space); }, {"+space", "-space"}, false},
        {"Ctrl+S", [&] { parent.chord(XK_Control_L, XK_s); },
         {"+Control_L", "+Control+s", "-Control+s", "-Control+Control_L"}, false},
        {"Up", [&] { key(XK_Up); }, {}, true},
        {"Shift+Up", [&] { key(XK_Up, true); }, {"+Shift_L", "-Shift_L"}, true},
        {"Ctrl+Up", [&] { parent.chord(XK_Control_L, XK_Up); },
         {"+Control_L", "+Control+Up", "-Control+Up", "-Control+Control_L"}, false},
        {"F5", [&] { key(XK_F5); }, {"+F5", "-F5"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double before = value(kDecay);
        host.keys.clear();
        c.type();
        pump(40);
        host.serve();
        EXPECT_EQ(host.keys, c.reaching);
        EXPECT_EQ(value(kDecay) > before, c.raisesDecay);
    }

    host.embed(editorWindow());
    pump();
    const double before = value(kDecay);
    host.keys.clear();
    for (const unsigned long keysym : {XK_space, XK_F5, XK_Up}) host.sendKey(keysym);
    pump(40);
    host.serve();
    EXPECT_EQ(host.keys, Keys{}) << "the host's own keys do not come back to it";
    EXPECT_NEAR(value(kDecay), before + 0.01, 1e-9) << "and the editor uses those it has a use for";
}

// With a host that embeds by XEmbed, the editor asks it for the focus and follows its focus
// messages; the X input focus stays where the host has it.
TEST_F(EditorInputWindowTest, AnEmbedderIsAskedForTheFocusWhichFollowsItsMessages) {
    XembedHost host(parent);
    host.embed(editorWindow());
    pump();
    click(338, 16);  // Help
    host.serve();
    EXPECT_GE(host.focusRequests, 1) << "the click asked the embedder for the focus";
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(parent.display, &focus, &revert);
    EXPECT_NE(focus, editorWindow()) << "and took none itself";
    host.focusIn();
    ASSERT_TRUE(closeTo(shot().rgb(kMenuProbeX, kMenuProbeY), kMenuPanel, 2)) << "the menu is open";
    host.focusOut();
    EXPECT_FALSE(closeTo(shot().rgb(kMenuProbeX, kMenuProbeY), kMenuPanel, 2)) << "the focus went: the menu closed";
}

TEST_F(EditorInputWindowTest, MenuAboutAndGuideOverlaysWithTheirKeysAndLinks) {
    RecordedLinks links;
    EXPECT_FALSE(closeTo(shot().rgb(kMenuProbeX, kMenuProbeY), kMenuPanel, 2)) << "no menu yet";
    click(338, 16);  // Help
    const WindowImage menu = shot();
    EXPECT_TRUE(menu.save(LUMEO_SCREENSHOT_DIR, "menu-idle.png"));
    EXPECT_TRUE(closeTo(menu.rgb(kMenuProbeX, kMenuProbeY), kMenuPanel, 2));
    EXPECT_TRUE(closeTo(menu.rgb(137, 115), 0x344041, 4)) << "User guide has the focus highlight";
    key(XK_Escape);
    EXPECT_FALSE(closeTo(shot().rgb(kMenuProbeX, kMenuProbeY), kMenuPanel, 2)) << "Escape closed the menu";

    click(338, 16);
    click(200, 208);  // About
    const WindowImage about = shot();
    EXPECT_TRUE(about.save(LUMEO_SCREENSHOT_DIR, "about.png"));
    EXPECT_TRUE(closeTo(about.rgb(kHeaderProbeX, kHeaderProbeY), kDimmedHeader, 3))
        << std::hex << about.rgb(kHeaderProbeX, kHeaderProbeY);
    click(110, 312);  // Orvex website
    click(255, 312);  // Lumeo plugin page
    pump(300);
    EXPECT_EQ(links.opened(), std::string(lumeokit::product::kWebSite) + "/\n" + lumeokit::product::kProductPageUrl + "\n");
    EXPECT_EQ(zombieChildren(), 0) << "each finished opener is collected at once";
    key(XK_Escape);
    EXPECT_TRUE(closeTo(shot().rgb(kHeaderProbeX, kHeaderProbeY), kMenuPanel, 2)) << "Escape closed About";

    click(338, 16);
    click(200, 115);  // User guide
    const WindowImage guide = shot();
    EXPECT_TRUE(guide.save(LUMEO_SCREENSHOT_DIR, "guide.png"));
    EXPECT_TRUE(closeTo(guide.rgb(kHeaderProbeX, kHeaderProbeY), kDimmedHeader, 3))
        << std::hex << guide.rgb(kHeaderProbeX, kHeaderProbeY);
    EXPECT_TRUE(closeTo(guide.rgb(200, 355), 0x1A2123, 8)) << "the guide box" << std::hex << guide.rgb(200, 355);
    events().clear();
    key(XK_Up);
    parent.movePointer(104, 383);
    pump(20);
    parent.button(4, true);
    parent.button(4, false);
    pump(30);
    EXPECT_TRUE(events().empty()) << "the guide is modal";
    key(XK_Escape);
    EXPECT_TRUE(closeTo(shot().rgb(kHeaderProbeX, kHeaderProbeY), kMenuPanel, 2)) << "Escape closed the guide";

    click(338, 16);
    click(200, 115);
    click(319, 66);  // the guide's close button
    EXPECT_TRUE(closeTo(shot().rgb(kHeaderProbeX, kHeaderProbeY), kMenuPanel, 2)) << "the close button closed it";
}

}  // namespace
}  // namespace lumeokit::testing
