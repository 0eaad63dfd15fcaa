// The built module's editor window under Wine, driven by real window messages: drags, keys with the
// keyboard state, the wheel in screen coordinates, the host's key and wheel calls, the private
// messages from outside, the links through the shell (intercepted), and screenshots of the overlays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/pixel_colour.h"
#include "host/host.h"
#include "host/win32/window_capture.h"
#include "pluginterfaces/gui/iplugview.h"
#include "product/product.h"

namespace {

using namespace lumeokit::host;
using namespace lumeokit::host;
using namespace Steinberg;
using lumeokit::testing::closeTo;
using Kind = RecordingHandler::Kind;

// The tests pass a control index in wParam (3 is Undo, 5 is Help) and no lParam.
constexpr UINT kMsgActivateControl = 0x8051;
// Carries a control index in wParam and, in lParam, the address of a double with the new value.
constexpr UINT kMsgSetControlValue = 0x8052;
constexpr Vst::ParamID kMix = 1;
constexpr Vst::ParamID kDecay = 2;
// The normalized value Decay starts from. Expectations are written as this plus an offset, where
// 160 pixels of vertical drag span the full range of 1.0.
constexpr double kDecayDefault = 0.5637914160289369;

// Packs a client or screen point as mouse messages carry it. Negative coordinates wrap to 16 bits,
// so -460 travels as 0xFE34 and the receiver has to sign-extend it again.
LPARAM at(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y))); }

// Shift (and any other key) as GetKeyState will see it on this thread.
void holdKey(int vk, bool down) {
    // The whole table is read first, so the other keys keep their state. The change stays with the
    // thread until it is undone, so a test that presses a key has to release it or leave that to
    // TearDown.
    BYTE state[256];
    GetKeyboardState(state);
    // The high bit is the one that GetKeyState reports as "down".
    state[vk] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

// What the module asked the shell to open. The module's import of ShellExecuteW is pointed here, so
// that no browser starts.
struct ShellCall {
    // One recorded call. The strings are copied because the caller's pointers need not outlive the
    // call; for the two optional arguments only their being null is kept.
    HWND owner;
    std::wstring verb, file;
    bool noParameters, noDirectory;
    int show;
};
// Global because the replacement function has the plain signature of ShellExecuteW and gets no
// context pointer. SetUp empties it for each test.
std::vector<ShellCall> shellCalls;

HINSTANCE WINAPI recordShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                    INT show) {
    shellCalls.push_back({owner, verb ? verb : L"", file ? file : L"", parameters == nullptr, directory == nullptr, show});
    // ShellExecuteW reports success with a value above 32, so 42 makes the module believe that the
    // link was opened.
    return reinterpret_cast<HINSTANCE>(42);
}

// Replaces one imported function of a loaded module in its import address table.
bool redirectImport(HMODULE module, const char* dll, const char* function, void* replacement) {
    // A loaded module's handle is its base address, and the offsets in its headers are relative to
    // that base.
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return false;
    // The descriptor list has no count; an entry with a zero Name ends it.
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
        if (lstrcmpiA(reinterpret_cast<char*>(base + imp->Name), dll) != 0) continue;
        // Two parallel tables: this one still holds the imported names after loading, while the
        // loader has overwritten the slots in FirstThunk with addresses. They are walked in step,
        // so the name at index n identifies the slot at index n.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name record, and its value must not be followed as an
            // offset.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<char*>(byName->Name), function) != 0) continue;
            DWORD old = 0;
            // The import table may be read-only once the module is loaded, so the page is made
            // writable for this one store and then gets its old protection back.
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
            return true;
        }
    }
    return false;
}

// Pixels that tell the overlays apart: a spot of the menu panel right of its title (artwork when the
// menu is closed) and a plain spot of the header, which the About panel dims.
constexpr POINT kMenuProbe{330, 60};
constexpr POINT kHeaderProbe{150, 16};
constexpr uint32_t kMenuPanel = 0x24292A;  // also the header's colour
// The header colour at a little over half its brightness: the red channel goes from 0x24 (36) to
// 0x13 (19).
constexpr uint32_t kDimmedHeader = 0x131616;

// Gives each test a fresh instance with an attached, focused editor and an empty event list. Input
// goes in as window messages or view calls, and results are read from the controller's values, the
// recorded handler events and screenshots.
class EditorInputWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.loaded()) << module.error();
        ASSERT_TRUE(module.enter());
        factory = module.factory();
        ASSERT_NE(factory, nullptr);
        instance = std::make_unique<Instance>(factory);
        ASSERT_TRUE(instance->ok());
        ASSERT_NE(host.hwnd, nullptr) << "no window could be created: is an X display running (xvfb-run)?";
        // Looks the module up among those already loaded and takes no reference, so there is
        // nothing to free.
        HMODULE loaded = GetModuleHandleW(L"Orvex Lumeo.vst3");
        ASSERT_NE(loaded, nullptr);
        // Done before the view exists, so no click in a test can reach the real shell.
        ASSERT_TRUE(redirectImport(loaded, "shell32.dll", "ShellExecuteW", reinterpret_cast<void*>(&recordShellExecute)))
            << "the module no longer imports ShellExecuteW";
        shellCalls.clear();
        view = instance->controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultOk);
        window = FindWindowExW(host.hwnd, nullptr, kEditorClass, nullptr);
        ASSERT_NE(window, nullptr);
        // Focus arrives before the tests start because the keyboard tests rely on it having
        // selected the Decay knob.
        SetFocus(window);
        pumpMessages(50);
        // Drops whatever attaching and focusing recorded, so the tests can compare whole event
        // lists and exact counts.
        events().clear();
    }
    // Runs even when an assertion in SetUp failed, hence the null checks. The view goes before the
    // instance, the instance before the factory, and the module is left last because the others
    // run its code.
    void TearDown() override {
        // The keyboard state belongs to the thread and outlives the test, so a Shift left down
        // would turn the next test's steps into fine ones.
        holdKey(VK_SHIFT, false);
        if (view) {
            view->removed();
            view->release();
        }
        instance.reset();
        if (factory) factory->release();
        module.exit();
    }

    std::vector<RecordingHandler::Event>& events() { return instance->handler.events; }
    double value(Vst::ParamID id) { return instance->controller->getParamNormalized(id); }
    // The window belongs to this thread, so the window procedure runs inside the call and its
    // effects can be checked as soon as it returns.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessageW(window, message, wParam, lParam); }
    void click(int x, int y) {
        send(WM_LBUTTONDOWN, MK_LBUTTON, at(x, y));
        send(WM_LBUTTONUP, 0, at(x, y));
    }
    // Needs at least one move, because the button is released at the last point of the list.
    void drag(int x0, int y0, const std::vector<POINT>& moves) {
        send(WM_LBUTTONDOWN, MK_LBUTTON, at(x0, y0));
        for (POINT p : moves) send(WM_MOUSEMOVE, MK_LBUTTON, at(p.x, p.y));
        send(WM_LBUTTONUP, 0, at(moves.back().x, moves.back().y));
    }
    // Reduces the events to their order, so that a gesture can be compared as one list; ids and
    // values are checked separately.
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const auto& e : instance->handler.events) out.push_back(e.kind);
        return out;
    }
    Screenshot shot() { return Screenshot(window, 360, 510); }

    // Declared first and therefore destroyed last, after the windows and the GDI+ session.
    Module module{builtModulePath()};
    IPluginFactory* factory = nullptr;
    std::unique_ptr<Instance> instance;
    // Away from the screen's origin, so client and screen coordinates differ.
    HostWindow host{L"LumeoInputTestHost", WS_OVERLAPPEDWINDOW, 200, 150, 600, 700};
    GdiplusSession gdiplus;
    IPlugView* view = nullptr;
    // Found, not owned: the view destroys this window in removed().
    HWND window = nullptr;
};

TEST_F(EditorInputWindowTest, ADragIsOneGestureAndOneUndoStep) {
    drag(180, 215, {{180, 195}, {180, 175}});  // 40 up: +0.25
    EXPECT_NEAR(value(kDecay), kDecayDefault + 0.25, 1e-6);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::Perform, Kind::End}));
    for (const auto& e : events()) EXPECT_EQ(e.id, kDecay);
    // Index 0 is Begin, so this is the first move: 20 pixels up give 20 / 160 = 0.125.
    EXPECT_NEAR(events()[1].value, kDecayDefault + 0.125, 1e-6);

    // The knob starts at about 0.814 here, so another 0.25 would reach 1.064 and is clamped to
    // 1.0.
    drag(180, 215, {{340, 215}});  // 160 to the right counts as 40 up
    EXPECT_NEAR(value(kDecay), 1.0, 1e-6);
    EXPECT_EQ(GetCapture(), nullptr) << "the release gave the capture back";

    click(274, 16);  // Undo
    EXPECT_NEAR(value(kDecay), kDecayDefault + 0.25, 1e-6) << "one undo takes back exactly the last drag";
    // The second undo takes back the first drag although that drag had two moves, so a step covers
    // a gesture and not a single Perform.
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
        pumpMessages(50);
    };
    drag(180, 215, {{180, 195}, {180, 175}});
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
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(180, 215));
    EXPECT_EQ(GetCapture(), window);
    // 115 pixels up would add about 0.72, which runs into the upper limit, so the start value
    // cannot be found again by reversing the offset.
    send(WM_MOUSEMOVE, MK_LBUTTON, at(180, 100));
    send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    // The button is still down as far as the messages say, but Escape has ended the gesture, so
    // neither this move nor the release may change anything.
    send(WM_MOUSEMOVE, MK_LBUTTON, at(180, 50));
    send(WM_LBUTTONUP, 0, at(180, 50));
    EXPECT_EQ(value(kDecay), kDecayDefault);
    // Escape itself accounts for the last two events: a Perform with the start value, then the
    // End. The host needs that Perform to learn that the value went back.
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::Perform, Kind::End}));
    EXPECT_EQ(events()[2].value, kDecayDefault);
}

TEST_F(EditorInputWindowTest, AHostThatResizesTheWindowItselfStillHitsWhatIsDrawn) {
    // The window grows without onSize: the view keeps drawing at 360 x 510 from the top-left corner.
    SetWindowPos(window, nullptr, 0, 0, 720, 1020, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, 720);
    drag(180, 215, {{180, 175}});  // the drawn Decay knob, 40 up
    EXPECT_NEAR(value(kDecay), kDecayDefault + 0.25, 1e-6);
    click(274, 16);  // the drawn Undo button
    EXPECT_NEAR(value(kDecay), kDecayDefault, 1e-6);
    // The knob's place in client coordinates, converted because wheel messages carry screen
    // positions.
    POINT mix{104, 383};
    ClientToScreen(window, &mix);
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), at(mix.x, mix.y));
    // One notch down (-120) is a step of 0.01 from Mix's default of 1.0.
    EXPECT_NEAR(value(kMix), 0.99, 1e-9);
    click(338, 16);  // the drawn Help button
    EXPECT_TRUE(closeTo(shot().rgb(kMenuProbe.x, kMenuProbe.y), kMenuPanel, 2)) << "the menu opened";
}

TEST_F(EditorInputWindowTest, PointerCoordinatesAreSigned16BitValues) {
    // Left of the window: dx = -640 brings the knob from its default to 0; read unsigned it would go to 1.
    drag(180, 215, {{-460, 215}});
    EXPECT_NEAR(value(kDecay), 0.0, 1e-9);
    // Starts from the 0 left by the first drag. Read unsigned, -30000 would be 35536, far below
    // the knob, and the value would stay at 0.
    drag(180, 215, {{180, -30000}});
    EXPECT_NEAR(value(kDecay), 1.0, 1e-9);
}

TEST_F(EditorInputWindowTest, ShiftFromTheKeyboardStateMakesFineSteps) {
    send(WM_KEYDOWN, VK_UP, 0);  // taking the keyboard focus put it on Decay
    holdKey(VK_SHIFT, true);
    send(WM_KEYDOWN, VK_UP, 0);
    // A move with no button down, while Shift is held, must add nothing to the event list checked
    // below.
    send(WM_MOUSEMOVE, 0, at(10, 300));
    holdKey(VK_SHIFT, false);
    // One plain step of 0.01 and one Shift step of 0.001.
    EXPECT_NEAR(value(kDecay), kDecayDefault + 0.011, 1e-9);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::End, Kind::Begin, Kind::Perform, Kind::End}));

    holdKey(VK_CONTROL, true);
    // The result is compared with the default procedure's own answer, since a key the editor does
    // not use has to be passed on to it.
    EXPECT_EQ(send(WM_KEYDOWN, VK_UP, 0), DefWindowProcW(window, WM_KEYDOWN, VK_UP, 0)) << "Control+Up is not ours";
    holdKey(VK_CONTROL, false);
    EXPECT_EQ(events().size(), 6u);
    // The low bits equal VK_UP, so code that cut the key code down to 16 bits would take this for
    // the Up key.
    EXPECT_EQ(send(WM_KEYDOWN, 0x1000000 + VK_UP, 0), DefWindowProcW(window, WM_KEYDOWN, 0, 0)) << "out of range";
    EXPECT_EQ(events().size(), 6u);

    // A drag that gets Shift on the way rescales its whole offset.
    events().clear();
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(104, 383));
    send(WM_MOUSEMOVE, MK_LBUTTON, at(104, 303));  // Mix from 1.0 by +0.5, clamped
    holdKey(VK_SHIFT, true);
    // The offset counts from the press at y 383: 160 down at a tenth of the rate gives 1.0 - 0.1 =
    // 0.9. Scaling just the last stretch, from 303 to 543, would give 0.85.
    send(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at(104, 543));  // -160 down with Shift: -0.1
    send(WM_LBUTTONUP, 0, at(104, 543));
    EXPECT_NEAR(value(kMix), 0.9, 1e-9);
}

TEST_F(EditorInputWindowTest, WheelPositionsAreScreenCoordinates) {
    POINT mix{104, 383};
    ClientToScreen(window, &mix);
    ASSERT_NE(mix.x, 104) << "the host window must sit away from the screen origin";
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), at(mix.x, mix.y));
    EXPECT_NEAR(value(kMix), 0.99, 1e-9);
    holdKey(VK_SHIFT, true);
    // Two notches in one message, each 0.001 with Shift, so 0.99 becomes 0.988. The low word
    // carries no MK_SHIFT, so the fine step has to come from the keyboard state.
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), at(mix.x, mix.y));
    holdKey(VK_SHIFT, false);
    EXPECT_NEAR(value(kMix), 0.988, 1e-9);
    // Each wheel message is one complete gesture, and the double notch still makes a single
    // Perform.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::End, Kind::Begin, Kind::Perform, Kind::End}));
    for (const auto& e : events()) EXPECT_EQ(e.id, kMix);
}

TEST_F(EditorInputWindowTest, HostKeyAndWheelCallsReachTheFocusedKnob) {
    // The host's calls use the SDK's own key codes and modifier bits, not Windows virtual keys.
    // Shift+Down takes off 0.001.
    EXPECT_EQ(view->onKeyDown(0, 14 /* KEY_DOWN */, 1 /* Shift */), kResultTrue);
    EXPECT_NEAR(value(kDecay), kDecayDefault - 0.001, 1e-9);
    // Two wheel steps of 0.01, on top of the -0.001 from before: +0.019 in total.
    EXPECT_EQ(view->onWheel(2), kResultOk);
    EXPECT_NEAR(value(kDecay), kDecayDefault + 0.019, 1e-9);
    // kResultFalse tells the host that the key was not used, so it can act on it itself.
    EXPECT_EQ(view->onKeyDown(0, 15 /* KEY_PAGEUP */, 0), kResultFalse);
    EXPECT_EQ(view->onKeyDown(0, 12 /* KEY_UP */, 4 /* Control */), kResultFalse);
    EXPECT_EQ(view->onKeyDown(0, 10 /* KEY_HOME */, 0), kResultTrue);
    EXPECT_EQ(value(kDecay), 0.0);
    // Three changes so far (Shift+Down, the wheel and Home), each with a Begin, a Perform and an
    // End. The refused keys added nothing.
    EXPECT_EQ(events().size(), 9u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->onKeyDown(0, 2 /* KEY_TAB */, 0), kResultTrue);
    EXPECT_EQ(view->onWheel(1), kResultFalse) << "Tab went on to Undo, which no wheel changes";
    EXPECT_EQ(events().size(), 9u);
}

TEST_F(EditorInputWindowTest, DoubleClickRestoresTheDefaultAndHoverEndsWhenThePointerLeaves) {
    drag(104, 383, {{104, 463}});  // Mix down by half
    EXPECT_NEAR(value(kMix), 0.5, 1e-9);
    // Windows delivers a double click as down, up, double-click, up. The first pair is sent before
    // the list is cleared, so the events below are those of the second press alone.
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(104, 383));
    send(WM_LBUTTONUP, 0, at(104, 383));
    events().clear();
    send(WM_LBUTTONDBLCLK, MK_LBUTTON, at(104, 383));
    send(WM_LBUTTONUP, 0, at(104, 383));
    EXPECT_EQ(value(kMix), 1.0);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Begin, Kind::Perform, Kind::End}));

    constexpr POINT kHelpHighlight{327, 26};  // inside the Help button's highlight, clear of its glyph
    EXPECT_TRUE(closeTo(shot().rgb(kHelpHighlight.x, kHelpHighlight.y), kMenuPanel, 2));
    send(WM_MOUSEMOVE, 0, at(338, 16));
    EXPECT_TRUE(closeTo(shot().rgb(kHelpHighlight.x, kHelpHighlight.y), 0x394546, 3)) << "hovered";
    // The real pointer takes no part in this test, so the leave message is sent by hand.
    send(WM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(closeTo(shot().rgb(kHelpHighlight.x, kHelpHighlight.y), kMenuPanel, 2)) << "left";
}

TEST_F(EditorInputWindowTest, PrivateMessagesFromOutsideChangeNothing) {
    // A value within the normal range and different from Mix's 1.0, so accepting the message would
    // show in the checks below.
    double elsewhere = 0.25;
    EXPECT_EQ(send(kMsgSetControlValue, 1, reinterpret_cast<LPARAM>(&elsewhere)), 0);
    EXPECT_EQ(send(kMsgSetControlValue, 1, 0), 0);
    // Here and in the posted message below, lParam is no valid address; reading through it would
    // crash the test.
    EXPECT_EQ(send(kMsgSetControlValue, 0, 0x10), 0);
    EXPECT_EQ(send(kMsgSetControlValue, 7, reinterpret_cast<LPARAM>(&elsewhere)), 0);
    // Posted messages wait in the queue until pumpMessages runs, so their effect can be judged
    // after that call and not before.
    PostMessageW(window, kMsgSetControlValue, 2, static_cast<LPARAM>(0xDEADBEEF));
    PostMessageW(window, kMsgActivateControl, static_cast<WPARAM>(0x100000005ull), 0);  // would wrap to Help
    PostMessageW(window, kMsgActivateControl, 3, 0);                                   // Undo, nothing to undo
    PostMessageW(window, kMsgActivateControl, static_cast<WPARAM>(-1), 0);
    pumpMessages(100);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(value(kMix), 1.0);
    const Screenshot closed = shot();
    EXPECT_FALSE(closeTo(closed.rgb(kMenuProbe.x, kMenuProbe.y), kMenuPanel, 2)) << "the menu did not open";

    // The counterpart to the checks above: a valid index does act, so they did not pass merely
    // because the message is ignored altogether.
    EXPECT_EQ(send(kMsgActivateControl, 5, 0), 0);
    EXPECT_TRUE(closeTo(shot().rgb(kMenuProbe.x, kMenuProbe.y), kMenuPanel, 2)) << "Help activated: the menu is drawn";
}

TEST_F(EditorInputWindowTest, MenuAndAboutScreenshotsAndTheirLinks) {
    click(338, 16);  // Help
    const Screenshot idle = shot();
    EXPECT_TRUE(idle.save(LUMEO_SCREENSHOT_DIR, "menu-idle.png"));
    EXPECT_TRUE(closeTo(idle.rgb(kMenuProbe.x, kMenuProbe.y), kMenuPanel, 2));
    EXPECT_TRUE(closeTo(idle.rgb(137, 115), 0x344041, 4)) << "User guide has the focus highlight";

    click(200, 177);  // Check for updates: no update host is reachable from the test machine
    const Screenshot checking = shot();
    EXPECT_TRUE(checking.save(LUMEO_SCREENSHOT_DIR, "menu-checking.png"));
    // The poll timer adopts the result; the check gives up within its 5 s budget at the latest.
    for (int i = 0; i < 160 && !closeTo(shot().rgb(200, 250), 0x24292A, 4); ++i) pumpMessages(50);
    const Screenshot failed = shot();
    EXPECT_TRUE(failed.save(LUMEO_SCREENSHOT_DIR, "menu-failed.png"));
    EXPECT_TRUE(closeTo(failed.rgb(200, 250), 0x24292A, 4)) << "the panel grew by a plain status row";

    click(200, 208);  // About
    const Screenshot about = shot();
    EXPECT_TRUE(about.save(LUMEO_SCREENSHOT_DIR, "about.png"));
    EXPECT_TRUE(closeTo(about.rgb(kHeaderProbe.x, kHeaderProbe.y), kDimmedHeader, 4)) << "the editor is dimmed";

    click(110, 312);  // website
    click(250, 312);  // product page
    ASSERT_EQ(shellCalls.size(), 2u);
    // The website link is expected with a slash after the host name, which the constant itself
    // lacks.
    const std::string site = std::string(lumeokit::product::kWebSite) + "/";
    const std::string page = lumeokit::product::kProductPageUrl;
    EXPECT_EQ(shellCalls[0].file, std::wstring(site.begin(), site.end()));
    EXPECT_EQ(shellCalls[1].file, std::wstring(page.begin(), page.end()));
    for (const auto& call : shellCalls) {
        EXPECT_EQ(call.owner, window);
        EXPECT_EQ(call.verb, L"open");
        EXPECT_TRUE(call.noParameters);
        EXPECT_TRUE(call.noDirectory);
        EXPECT_EQ(call.show, SW_SHOWNORMAL);
    }
    // The message returns 0 whether or not it acts, so the pixel has to show that the About panel
    // is still there.
    EXPECT_EQ(send(kMsgActivateControl, 5, 0), 0);
    EXPECT_TRUE(closeTo(shot().rgb(kHeaderProbe.x, kHeaderProbe.y), kDimmedHeader, 4)) << "Help does not act under it";
    send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(closeTo(shot().rgb(kHeaderProbe.x, kHeaderProbe.y), kMenuPanel, 2)) << "Escape closed the panel";
}

// The report page takes the links' one route: through the shell, owned by the editor window.
TEST_F(EditorInputWindowTest, TheReportPageOpensThroughTheShellOwnedByTheEditorWindow) {
    click(338, 16);   // Help
    click(200, 146);  // Report an issue
    ASSERT_EQ(shellCalls.size(), 1u);
    const std::string report = lumeokit::product::kReportUrl;
    EXPECT_EQ(shellCalls[0].file, std::wstring(report.begin(), report.end()));
    EXPECT_EQ(shellCalls[0].owner, window);
}

}  // namespace
