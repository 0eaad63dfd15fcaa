// The editor's controls as a screen reader meets them: through AccessibleObjectFromWindow against the
// real built module in a host window, with the WinEvents the editor raises seen by an out-of-context
// hook.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/win32/window_capture.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace {

using namespace lumeokit::host;
using namespace lumeokit::host;
using namespace Steinberg;

constexpr LONG kFocusable = STATE_SYSTEM_FOCUSABLE;
constexpr LONG kUnavailable = STATE_SYSTEM_UNAVAILABLE;
constexpr LONG kInvisible = STATE_SYSTEM_INVISIBLE;
// ln 6 / ln 24: the place of 3 s on a logarithmic scale from 0.5 s to 12 s.
constexpr double kDecayDefault = 0.5637914160289369;

// Names an element the way the editor expects it, as a VT_I4. Id 0 is the client area itself and
// the controls count from 1. These ids are not parameter ids: child 1 drives parameter 2, child 2
// parameter 1 and child 3 parameter 3.
VARIANT child(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// The same id in a 16-bit VARIANT, for the tests that want it turned down: the number is valid and
// the type alone is at fault.
VARIANT shortChild(SHORT id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = id;
    return v;
}

// A BSTR for the length of one call.
class Text {
public:
    // Allocated by length, so a null character inside the text survives; the test of a text with
    // one in the middle depends on it.
    explicit Text(const std::wstring& text) : bstr_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Text() { SysFreeString(bstr_); }
    // A temporary lives until the end of the full expression, so the string stays valid for the
    // call it is passed to and is freed right after.
    operator BSTR() const { return bstr_; }

private:
    BSTR bstr_;
};

struct WinEventRecord {
    DWORD event;
    LONG object;
    LONG child;
    bool operator==(const WinEventRecord&) const = default;
};
// Globals, because a WinEvent callback has no context argument through which a test could pass its
// own state. SetUp points the window at the current editor; tests clear the list before the step
// they look at.
HWND watchedWindow;
std::vector<WinEventRecord> seenEvents;

// An out-of-context hook calls this on the thread that installed it, while that thread pumps
// messages. The list therefore needs no lock, but an event shows up only after a pumpMessages.
// Events of other windows in the process are dropped.
void CALLBACK recordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG id, DWORD, DWORD) {
    if (window == watchedWindow) seenEvents.push_back({event, object, id});
}

// Loads the built module, creates a plug-in instance, attaches its editor to a host window and
// asks for one accessible object. A test may close the view or release the object itself, but must
// then set the pointer to null, because TearDown lets go of whatever is still set.
class AccessibleClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_TRUE(module.loaded()) << module.error();
        ASSERT_TRUE(module.enter());
        factory = module.factory();
        ASSERT_NE(factory, nullptr);
        instance = std::make_unique<Instance>(factory);
        ASSERT_TRUE(instance->ok());
        ASSERT_NE(host.hwnd, nullptr) << "no window could be created: is an X display running (xvfb-run)?";
        view = instance->controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultOk);
        window = FindWindowExW(host.hwnd, nullptr, kEditorClass, nullptr);
        ASSERT_NE(window, nullptr);
        watchedWindow = window;
        pumpMessages(100);  // the first poll tick announces the values
        acc = clientObject();
        ASSERT_NE(acc, nullptr);
    }
    // Lets go in the reverse order of SetUp: the accessible object and the view first, as both
    // lead into the editor, then the instance, the factory and the module. It also runs when SetUp
    // stopped at an ASSERT, which is why the pointers are tested.
    void TearDown() override {
        if (acc) acc->Release();
        if (view) {
            view->removed();
            view->release();
        }
        instance.reset();
        if (factory) factory->release();
        module.exit();
        CoUninitialize();
    }

    // Goes the way of a real client: the call sends WM_GETOBJECT to the editor window and turns
    // the answer into an interface pointer. The caller owns the one reference that comes with it.
    IAccessible* clientObject() {
        IAccessible* object = nullptr;
        const HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                      reinterpret_cast<void**>(&object));
        EXPECT_EQ(hr, S_OK);
        return object;
    }

    long childCount() {
        // No valid count is negative, so -1 coming back means that the object never wrote one.
        long count = -1;
        EXPECT_EQ(acc->get_accChildCount(&count), S_OK);
        return count;
    }
    // The name, or the HRESULT in words when there is none.
    std::wstring name(LONG id) {
        BSTR text = nullptr;
        const HRESULT hr = acc->get_accName(child(id), &text);
        std::wstring result = hr == S_OK ? std::wstring(text, SysStringLen(text)) : L"hr " + std::to_wstring(hr);
        SysFreeString(text);
        return result;
    }
    // Returns both the result code and the text, since a control without a value must answer
    // S_FALSE and also clear the pointer. A null text reads as (null), which keeps it apart from
    // an empty string.
    std::pair<HRESULT, std::wstring> value(LONG id) {
        BSTR text = reinterpret_cast<BSTR>(1);  // must be overwritten
        const HRESULT hr = acc->get_accValue(child(id), &text);
        std::wstring result = text ? std::wstring(text, SysStringLen(text)) : L"(null)";
        SysFreeString(text);
        return {hr, result};
    }
    LONG state(LONG id) {
        VARIANT v;
        EXPECT_EQ(acc->get_accState(child(id), &v), S_OK);
        EXPECT_EQ(v.vt, VT_I4);
        return v.lVal;
    }
    double normalized(Vst::ParamID id) { return instance->controller->getParamNormalized(id); }
    bool seen(DWORD event, LONG id) {
        return std::count(seenEvents.begin(), seenEvents.end(), WinEventRecord{event, OBJID_CLIENT, id}) > 0;
    }
    // Reads the controller's reference count without changing it: Release reports the count after
    // its own step, which is the one from before the addRef. Tests compare two such readings to
    // see whether the editor still holds the plug-in.
    uint32 pluginReferences() {
        instance->controller->addRef();
        return instance->controller->release();
    }

    // Declared first and so destroyed last, after the host window and the instance below.
    Module module{builtModulePath()};
    IPluginFactory* factory = nullptr;
    std::unique_ptr<Instance> instance;
    // Borderless, so the client area starts at screen (100, 200).
    HostWindow host{L"LumeoAccessibilityHost", WS_POPUP, 100, 200, 720, 1020};
    IPlugView* view = nullptr;
    HWND window = nullptr;
    IAccessible* acc = nullptr;
};

TEST_F(AccessibleClientTest, TheClientAreaPresentsTheMainControls) {
    // Three knobs, 1 to 3, then Undo, Redo and Help, 4 to 6. An open menu or panel adds its own
    // children from 7 on, so these ids stay the same throughout.
    EXPECT_EQ(childCount(), 6);
    EXPECT_EQ(name(0), L"Lumeo controls");
    EXPECT_EQ(name(1), L"Decay");
    EXPECT_EQ(name(6), L"Help");
    EXPECT_EQ(value(1), std::make_pair(S_OK, std::wstring(L"3.0 s")));
    EXPECT_EQ(value(2), std::make_pair(S_OK, std::wstring(L"100%")));
    EXPECT_EQ(value(3), std::make_pair(S_OK, std::wstring(L"20 Hz")));
    // A button has no value, which is an answer and not an error: S_FALSE with a null string.
    EXPECT_EQ(value(4), std::make_pair(S_FALSE, std::wstring(L"(null)")));

    const std::pair<LONG, LONG> roles[] = {{0, ROLE_SYSTEM_PANE},
                                           {1, ROLE_SYSTEM_DIAL},
                                           {3, ROLE_SYSTEM_DIAL},
                                           {4, ROLE_SYSTEM_PUSHBUTTON},
                                           {6, ROLE_SYSTEM_PUSHBUTTON}};
    for (auto [id, role] : roles) {
        VARIANT v;
        ASSERT_EQ(acc->get_accRole(child(id), &v), S_OK) << id;
        EXPECT_EQ(v.vt, VT_I4);
        EXPECT_EQ(v.lVal, role) << id;
    }
    // A disabled button stays marked as focusable; being unavailable is added to that and does not
    // replace it.
    EXPECT_EQ(state(4), kFocusable | kUnavailable) << "nothing to undo";
    EXPECT_EQ(state(5), kFocusable | kUnavailable) << "nothing to redo";
    EXPECT_EQ(state(6), kFocusable);

    BSTR action = nullptr;
    ASSERT_EQ(acc->get_accDefaultAction(child(6), &action), S_OK);
    EXPECT_STREQ(action, L"Open");
    SysFreeString(action);
    ASSERT_EQ(acc->get_accDefaultAction(child(4), &action), S_OK);
    EXPECT_STREQ(action, L"Press");
    SysFreeString(action);
    // A knob has no default action. The variable still holds the address of the string freed
    // above, so the null check below shows that the call cleared it.
    EXPECT_EQ(acc->get_accDefaultAction(child(2), &action), S_FALSE);
    EXPECT_EQ(action, nullptr);
}

TEST_F(AccessibleClientTest, EveryRequestMakesANewObjectThatKeepsTheEditorAlive) {
    IAccessible* second = clientObject();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, acc);
    // The counts are exact: AddRef gives 2 and Release goes back to 1, so neither the editor nor
    // the system keeps a reference of its own to this object.
    EXPECT_EQ(second->AddRef(), 2u) << "the client holds the only reference";
    EXPECT_EQ(second->Release(), 1u);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(second->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // The pointers are compared as addresses, since both interfaces have to come from one object
    // with one table.
    EXPECT_EQ(static_cast<void*>(dispatch), static_cast<void*>(second)) << "one interface table";
    dispatch->Release();

    const uint32 withEditor = pluginReferences();
    view->removed();
    view->release();
    view = nullptr;
    // The view is gone for the host, yet the count has not moved: acc and second each keep the
    // editor, and the editor keeps the plug-in.
    EXPECT_EQ(pluginReferences(), withEditor) << "the accessible objects still hold the editor";

    // Answers from state once the window is gone.
    EXPECT_EQ(childCount(), 0);
    EXPECT_EQ(state(0), kInvisible);
    EXPECT_EQ(state(1), kFocusable | kInvisible);
    EXPECT_EQ(name(1), L"Decay");
    EXPECT_EQ(value(1), std::make_pair(S_OK, std::wstring(L"3.0 s")));
    long l, t, w, h;
    EXPECT_EQ(acc->accLocation(&l, &t, &w, &h, child(1)), E_INVALIDARG);
    EXPECT_EQ(acc->accDoDefaultAction(child(6)), E_INVALIDARG);
    EXPECT_EQ(acc->put_accValue(child(2), Text(L"50")), E_INVALIDARG);
    VARIANT v;
    // The screen position of the Decay knob's centre, which hits child 1 while the window exists.
    // Without a window there is no hit and the VARIANT comes back empty.
    EXPECT_EQ(acc->accHitTest(280, 415, &v), S_FALSE);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(acc->get_accFocus(&v), S_FALSE);
    EXPECT_EQ(v.vt, VT_EMPTY);

    second->Release();
    // One of the two objects is released, but acc still holds the editor, so the count stays. It
    // drops by one when acc goes too.
    EXPECT_EQ(pluginReferences(), withEditor);
    acc->Release();
    acc = nullptr;
    EXPECT_EQ(pluginReferences(), withEditor - 1) << "the last object frees the editor, which lets the plug-in go";
}

// An answer to WM_GETOBJECT that no client collected keeps its object marshalled: closing the window
// disconnects it, so it cannot keep the editor, the plug-in and the module alive for ever.
TEST_F(AccessibleClientTest, ClosingTheWindowLetsGoOfObjectsNoClientCollected) {
    // The fixture's own object would hold the editor as well and hide the effect, so it goes
    // first.
    acc->Release();
    acc = nullptr;
    // A positive result stands for a marshalled object waiting to be collected. It is dropped on
    // purpose and never turned into a pointer, as when a client asks and then disappears.
    EXPECT_GT(SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0);
    const uint32 withEditor = pluginReferences();
    view->removed();
    view->release();
    view = nullptr;
    // With no client left, closing the view must be enough to free the editor, which gives up its
    // one reference to the plug-in.
    EXPECT_EQ(pluginReferences(), withEditor - 1);
}

// A client in another apartment, as a screen reader outside the process is, calls through a proxy:
// once the window is gone its calls fail rather than reach the object.
TEST_F(AccessibleClientTest, ClientsThroughAProxyAreCutOffWhenTheWindowGoes) {
    // Shared by both threads and kept on this test's stack, so the client thread has to be done
    // with it before the test returns. The events are manual-reset: once set they stay set, and a
    // later wait returns at once.
    struct Calls {
        HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE windowGone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HWND window;
        // The starting values are the ones that fail the checks: if the client never gets as far
        // as its calls, before is still an error and after still a success.
        HRESULT before = E_UNEXPECTED, after = S_OK;
        long count = -1;
    } calls;
    calls.window = window;
    HANDLE thread = CreateThread(nullptr, 0, [](void* context) -> DWORD {
        auto& c = *static_cast<Calls*>(context);
        // The multithreaded apartment, unlike the test's own thread, so the interface arrives as a
        // proxy and each call travels to the thread that owns the window.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IAccessible* remote = nullptr;
        if (AccessibleObjectFromWindow(c.window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                       reinterpret_cast<void**>(&remote)) == S_OK) {
            c.before = remote->get_accChildCount(&c.count);
            SetEvent(c.answered);
            // The proxy is held across the closing of the window; the second call is the one that
            // must fail. The wait is bounded so that a stuck test still ends.
            WaitForSingleObject(c.windowGone, 10000);
            long late = -1;
            c.after = remote->get_accChildCount(&late);
            remote->Release();
        }
        // Set again for the case in which no object was obtained; the test would otherwise wait
        // for its full limit. After a success the repeat changes nothing.
        SetEvent(c.answered);
        CoUninitialize();
        SetEvent(c.finished);
        return 0;
    }, &calls, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // This thread serves the client's calls while it waits.
    auto serveUntil = [](HANDLE event) {
        // Calls from the other apartment are delivered as messages, so a plain wait here would
        // leave the client hanging in its call. The event is polled between short rounds of
        // pumping, at most 500 of them.
        for (int i = 0; i < 500 && WaitForSingleObject(event, 0) == WAIT_TIMEOUT; ++i) pumpMessages(10);
    };
    serveUntil(calls.answered);
    EXPECT_EQ(calls.before, S_OK);
    EXPECT_EQ(calls.count, 6);
    // The view closes here, while the client still holds its proxy, and only then is the client
    // told to call again.
    view->removed();
    view->release();
    view = nullptr;
    SetEvent(calls.windowGone);
    serveUntil(calls.finished);
    // Windows says RPC_E_DISCONNECTED, Wine that the interface is unknown: an error either way.
    EXPECT_TRUE(FAILED(calls.after)) << std::hex << calls.after;
    // The finished event is set just before the thread returns; waiting for the thread itself lets
    // it leave before its handles are closed and calls goes out of scope.
    WaitForSingleObject(thread, 5000);
    for (HANDLE h : {thread, calls.answered, calls.windowGone, calls.finished}) CloseHandle(h);
}

TEST_F(AccessibleClientTest, LocationsAndHitTestsUseScreenCoordinatesAtEveryScale) {
    long l = 0, t = 0, w = 0, h = 0;
    ASSERT_EQ(acc->accLocation(&l, &t, &w, &h, child(1)), S_OK);
    // The client area starts at (100, 200), so the knob lies at (108, 143) in the window. Its
    // centre is 208 + 72 = 280 and 343 + 72 = 415, the point the hit test below uses.
    EXPECT_EQ(std::vector<long>({l, t, w, h}), std::vector<long>({208, 343, 144, 144}));

    VARIANT v;
    ASSERT_EQ(acc->accHitTest(100 + 180, 200 + 215, &v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 1) << "the Decay knob's centre";
    ASSERT_EQ(acc->accHitTest(100 + 100, 200 + 10, &v), S_OK);
    EXPECT_EQ(v.lVal, 0) << "the header left of the buttons";
    EXPECT_EQ(acc->accHitTest(50, 50, &v), S_FALSE);
    EXPECT_EQ(v.vt, VT_EMPTY);
    // The client area is 360 pixels wide and covers x from 100 to 459, so 460 is the first column
    // outside.
    EXPECT_EQ(acc->accHitTest(100 + 360, 200 + 10, &v), S_FALSE) << "right of the client area";

    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)), kResultOk);
    ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultOk);
    scaling->release();
    ASSERT_EQ(acc->accLocation(&l, &t, &w, &h, child(1)), S_OK);
    // The position inside the window doubles while the window's origin stays: 100 + 2 x 108 = 316,
    // 200 + 2 x 143 = 486, and 2 x 144 = 288 for the size.
    EXPECT_EQ(std::vector<long>({l, t, w, h}), std::vector<long>({316, 486, 288, 288}));
    ASSERT_EQ(acc->accHitTest(100 + 360, 200 + 430, &v), S_OK);
    EXPECT_EQ(v.lVal, 1);
}

TEST_F(AccessibleClientTest, PlacesFollowTheDrawingWhenTheHostSizesTheWindowItself) {
    // Grown without onSize, the window shows the 360 x 510 drawing in its top-left corner.
    SetWindowPos(window, nullptr, 0, 0, 720, 1020, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    long l = 0, t = 0, w = 0, h = 0;
    ASSERT_EQ(acc->accLocation(&l, &t, &w, &h, child(1)), S_OK);
    // The same numbers as before the window grew: the place follows the drawing, not the window
    // size.
    EXPECT_EQ(std::vector<long>({l, t, w, h}), std::vector<long>({208, 343, 144, 144}));
    VARIANT v;
    ASSERT_EQ(acc->accHitTest(100 + 180, 200 + 215, &v), S_OK);
    EXPECT_EQ(v.lVal, 1) << "the drawn Decay knob";
    ASSERT_EQ(acc->accHitTest(100 + 338, 200 + 16, &v), S_OK);
    EXPECT_EQ(v.lVal, 6) << "the drawn Help button";
    // The point (600, 900) lies in the 720 x 1020 window but outside the 360 x 510 drawing, so it
    // belongs to the client area and to no control.
    ASSERT_EQ(acc->accHitTest(100 + 600, 200 + 900, &v), S_OK);
    EXPECT_EQ(v.lVal, 0) << "inside the window, beyond the drawing";
}

TEST_F(AccessibleClientTest, TypedValuesAreEditsWithUndoHistory) {
    instance->handler.events.clear();
    EXPECT_EQ(acc->put_accValue(child(2), Text(L"50 %")), S_OK);
    EXPECT_EQ(normalized(1), 0.5);
    using Kind = RecordingHandler::Kind;
    // The host must see a whole gesture, begin, one change and end, as it would from a drag; the
    // comparison also rules out extra calls and another order.
    const std::vector<RecordingHandler::Event> gesture = {{Kind::Begin, 1, 0}, {Kind::Perform, 1, 0.5}, {Kind::End, 1, 0}};
    EXPECT_EQ(instance->handler.events, gesture);

    // Spaces around the text are ignored, the unit may be in either case, and 12.5 s is above the
    // longest decay of 12 s, so it is taken as the maximum, 1.0.
    EXPECT_EQ(acc->put_accValue(child(1), Text(L" 12.5S ")), S_OK);
    EXPECT_EQ(normalized(2), 1.0);
    EXPECT_EQ(acc->put_accValue(child(1), Text(L"3 s")), S_OK);
    EXPECT_NEAR(normalized(2), kDecayDefault, 1e-15);
    EXPECT_EQ(acc->put_accValue(child(3), Text(L"141 hz")), S_OK);
    // The low cut runs logarithmically from 20 Hz to 1000 Hz, a factor of 50: 141 / 20 = 7.05, so
    // the position is ln 7.05 / ln 50, about 0.499.
    EXPECT_NEAR(normalized(3), std::log(7.05) / std::log(50.0), 1e-12);
    pumpMessages(100);
    EXPECT_EQ(value(3).second, L"141 Hz");

    instance->handler.events.clear();
    for (const wchar_t* refused : {L"50 Hz", L"3 ss", L"abc", L"", L"   "})
        EXPECT_EQ(acc->put_accValue(child(2), Text(refused)), E_INVALIDARG) << refused;
    // Four characters: 5, a null, a space and a percent sign. Read only up to the null it would be
    // a plain 5, which is a valid percentage and would be accepted.
    EXPECT_EQ(acc->put_accValue(child(2), Text(std::wstring(L"5\0 %", 4))), E_INVALIDARG) << "read to its full length";
    EXPECT_EQ(acc->put_accValue(child(2), nullptr), E_INVALIDARG);
    EXPECT_EQ(acc->put_accValue(shortChild(2), Text(L"20")), E_INVALIDARG);
    EXPECT_EQ(acc->put_accValue(child(4), Text(L"1")), E_INVALIDARG);
    EXPECT_EQ(acc->put_accValue(child(0), Text(L"1")), E_INVALIDARG);
    EXPECT_EQ(normalized(1), 0.5);
    EXPECT_TRUE(instance->handler.events.empty()) << "refused texts change nothing";

    // The edits entered the editor's history: Undo is now available and undoes the last one.
    pumpMessages(100);
    EXPECT_EQ(state(4), kFocusable);
    EXPECT_EQ(acc->accDoDefaultAction(child(4)), S_OK);
    // The last edit was the low cut, so that one returns to 0.0, its 20 Hz default.
    EXPECT_EQ(normalized(3), 0.0);
}

// The drag is one gesture from press to release: a typed value meanwhile is refused, and says so.
TEST_F(AccessibleClientTest, TypedValuesWhileAKnobIsHeldFailAndChangeNothing) {
    // Client coordinates of the Decay knob's centre. The move goes 16 pixels up and leaves the
    // button down, so the gesture is still open when the values are typed.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(180, 215));  // holds Decay
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(180, 199));
    const double held = normalized(2);
    // E_FAIL and not E_INVALIDARG: the text itself is fine and works after the release. All three
    // knobs refuse, not just the one being held.
    for (LONG id : {1, 2, 3}) EXPECT_EQ(acc->put_accValue(child(id), Text(L"50")), E_FAIL) << id;
    EXPECT_EQ(normalized(1), 1.0);
    EXPECT_EQ(normalized(2), held);
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(180, 199));
    EXPECT_EQ(acc->put_accValue(child(2), Text(L"50")), S_OK) << "after the release";
    EXPECT_EQ(normalized(1), 0.5);
}

TEST_F(AccessibleClientTest, DefaultActionsActAsClicksAndRefuseDisabledControls) {
    EXPECT_EQ(acc->accDoDefaultAction(child(4)), E_INVALIDARG) << "nothing to undo";
    // The client area, a knob and an id that exists only while the menu is open: none of them can
    // be clicked.
    for (LONG id : {0, 1, 7}) EXPECT_EQ(acc->accDoDefaultAction(child(id)), E_INVALIDARG) << id;
    EXPECT_EQ(acc->accDoDefaultAction(shortChild(6)), E_INVALIDARG);

    seenEvents.clear();
    // Limited to this process and covering every event, so the test can pick out state, name,
    // focus and order changes. Because it is out of context, the events arrive during the
    // pumpMessages calls.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, recordEvent, GetCurrentProcessId(), 0,
                                         WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);

    ASSERT_EQ(acc->accDoDefaultAction(child(6)), S_OK) << "Help opens the menu";
    // The menu adds four entries, 7 to 10, behind the six main controls.
    EXPECT_EQ(childCount(), 10);
    EXPECT_EQ(name(9), L"Check for updates");
    ASSERT_EQ(acc->accDoDefaultAction(child(9)), S_OK) << "Check for updates";
    EXPECT_EQ(name(9), L"Checking...");
    EXPECT_EQ(state(9), kFocusable | kUnavailable);
    EXPECT_EQ(acc->accDoDefaultAction(child(9)), E_INVALIDARG) << "not while checking";

    // The check ends (here without a reachable update host) and the menu grows by the status row.
    for (int i = 0; i < 200 && childCount() == 10; ++i) pumpMessages(50);
    EXPECT_EQ(childCount(), 11);
    EXPECT_EQ(name(11), L"Could not check for updates.");
    // The status row is plain text: not focusable, and not unavailable either.
    EXPECT_EQ(state(11), 0);
    pumpMessages(100);
    EXPECT_TRUE(seen(EVENT_OBJECT_STATECHANGE, 9));
    EXPECT_TRUE(seen(EVENT_OBJECT_REORDER, 0));
    EXPECT_TRUE(seen(EVENT_OBJECT_NAMECHANGE, 11));

    // About: the panel covers the main controls and takes every typed value.
    seenEvents.clear();
    ASSERT_EQ(acc->accDoDefaultAction(child(10)), S_OK);
    // The menu with its rows has closed and the panel brings three children, 7 to 9. The six main
    // controls are still counted, though covered.
    EXPECT_EQ(childCount(), 9);
    EXPECT_EQ(name(7), L"Close About");
    EXPECT_EQ(state(1), kFocusable | kUnavailable | kInvisible);
    // The focus may have moved to this button already, so that bit is masked out; the announcement
    // of the focus is checked further down.
    EXPECT_EQ(state(7) & ~STATE_SYSTEM_FOCUSED, kFocusable);
    VARIANT role;
    ASSERT_EQ(acc->get_accRole(child(8), &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_LINK);
    EXPECT_EQ(acc->put_accValue(child(1), Text(L"3")), E_INVALIDARG);
    EXPECT_EQ(acc->accDoDefaultAction(child(6)), E_INVALIDARG) << "Help lies under the panel";
    pumpMessages(100);
    EXPECT_TRUE(seen(EVENT_OBJECT_FOCUS, 7));
    EXPECT_TRUE(seen(EVENT_OBJECT_REORDER, 0));

    seenEvents.clear();
    ASSERT_EQ(acc->accDoDefaultAction(child(7)), S_OK) << "Close About";
    EXPECT_EQ(childCount(), 6);
    pumpMessages(100);
    EXPECT_TRUE(seen(EVENT_OBJECT_REORDER, 0));
    UnhookWinEvent(hook);
}

TEST_F(AccessibleClientTest, SelectingTakesTheFocusAndAnnouncesIt) {
    seenEvents.clear();
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, recordEvent, GetCurrentProcessId(), 0,
                                         WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);

    // Redo cannot take the focus, yet the request counts as handled. The wrong flag, the client
    // itself, a missing child and the wrong VARIANT type each get another answer, and the checks
    // after the pumping confirm that the focus was not announced for 5 or 2.
    EXPECT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, child(5)), S_OK) << "Redo is disabled: nothing happens";
    EXPECT_EQ(acc->accSelect(SELFLAG_TAKESELECTION, child(2)), S_FALSE);
    EXPECT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, child(0)), E_INVALIDARG);
    EXPECT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, child(7)), E_INVALIDARG);
    EXPECT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, shortChild(2)), E_INVALIDARG);
    pumpMessages(100);
    EXPECT_FALSE(seen(EVENT_OBJECT_FOCUS, 5));
    EXPECT_FALSE(seen(EVENT_OBJECT_FOCUS, 2));

    ASSERT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, child(2)), S_OK);
    // The controls are no windows of their own: the keyboard focus goes to the editor window, and
    // the editor remembers which child has it.
    EXPECT_EQ(GetFocus(), window);
    VARIANT focused;
    ASSERT_EQ(acc->get_accFocus(&focused), S_OK);
    EXPECT_EQ(focused.vt, VT_I4);
    EXPECT_EQ(focused.lVal, 2);
    EXPECT_EQ(state(2), kFocusable | STATE_SYSTEM_FOCUSED);

    EXPECT_EQ(acc->put_accValue(child(2), Text(L"25")), S_OK);
    pumpMessages(150);
    EXPECT_TRUE(seen(EVENT_OBJECT_FOCUS, 2));
    EXPECT_TRUE(seen(EVENT_OBJECT_VALUECHANGE, 2));
    UnhookWinEvent(hook);
}

TEST_F(AccessibleClientTest, TheFocusNeverPointsAtAControlThatIsGone) {
    SetFocus(window);
    ASSERT_EQ(acc->accDoDefaultAction(child(6)), S_OK) << "Help opens the menu";
    // Opening the menu puts the focus on its first entry, 7, and Down moves it on to 8.
    SendMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
    VARIANT focused;
    ASSERT_EQ(acc->get_accFocus(&focused), S_OK);
    ASSERT_EQ(focused.lVal, 8) << "Report an issue";

    // The focus leaves for another window and comes back: the menu closed on the way.
    HostWindow other{L"LumeoOtherWindow", WS_POPUP, 0, 0, 50, 50};
    // Losing the focus closes the menu, so child 8 ceases to exist while it is the focused one.
    // When the window gets the focus back it must settle on a control that is still there.
    SetFocus(other.hwnd);
    pumpMessages(50);
    SetFocus(window);
    pumpMessages(50);
    EXPECT_EQ(childCount(), 6);
    ASSERT_EQ(acc->get_accFocus(&focused), S_OK);
    EXPECT_EQ(focused.vt, VT_I4);
    EXPECT_EQ(focused.lVal, 6) << "Help, the menu's button";
    EXPECT_EQ(state(6), kFocusable | STATE_SYSTEM_FOCUSED);
    SendMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(childCount(), 10) << "Enter acts on it";
}

// What a screen reader's hook sees for each change: the focused child whenever it changes, and a
// reorder of the client whenever the children do.
TEST_F(AccessibleClientTest, EveryFocusAndChildrenChangeIsAnnounced) {
    HostWindow other{L"LumeoOtherWindow", WS_POPUP, 0, 0, 50, 50};  // made first: it takes the focus
    SetFocus(window);
    // The range runs from reorder to focus, which are neighbouring event numbers, so value and
    // name changes stay out of the record.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_FOCUS, nullptr, recordEvent,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    pumpMessages(50);
    using Told = std::vector<std::pair<DWORD, LONG>>;
    const Told kNothing;
    // The steps build on each other and must run in this order: About is child 10 only because the
    // step before it opened the menu, and the focus leaves while the menu from the step before is
    // open.
    const struct {
        const char* step;
        std::function<void()> act;
        Told told;
    } steps[] = {
        {"Help", [&] { acc->accDoDefaultAction(child(6)); },
         {{EVENT_OBJECT_FOCUS, 7}, {EVENT_OBJECT_REORDER, 0}}},
        {"Escape", [&] { SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0); },
         {{EVENT_OBJECT_FOCUS, 6}, {EVENT_OBJECT_REORDER, 0}}},
        {"Help by Enter", [&] { SendMessageW(window, WM_KEYDOWN, VK_RETURN, 0); },
         {{EVENT_OBJECT_FOCUS, 7}, {EVENT_OBJECT_REORDER, 0}}},
        {"About", [&] { acc->accDoDefaultAction(child(10)); }, {{EVENT_OBJECT_FOCUS, 7}, {EVENT_OBJECT_REORDER, 0}}},
        {"Close About", [&] { acc->accDoDefaultAction(child(7)); },
         {{EVENT_OBJECT_FOCUS, 6}, {EVENT_OBJECT_REORDER, 0}}},
        {"Help once more", [&] { acc->accDoDefaultAction(child(6)); },
         {{EVENT_OBJECT_FOCUS, 7}, {EVENT_OBJECT_REORDER, 0}}},
        {"the focus leaves", [&] { SetFocus(other.hwnd); }, {{EVENT_OBJECT_REORDER, 0}}},
        {"and comes back", [&] { SetFocus(window); }, kNothing},
    };
    for (const auto& s : steps) {
        // Cleared before the step, and pumped after it, so that late events are counted for the
        // step that caused them.
        seenEvents.clear();
        s.act();
        pumpMessages(100);
        Told told;
        for (const auto& e : seenEvents)
            // The system announces the window itself (child 0) when it takes the focus.
            if (e.object == OBJID_CLIENT && !(e.event == EVENT_OBJECT_FOCUS && e.child == 0))
                told.push_back({e.event, e.child});
        // The whole list has to match: a missing event, a double one or a reorder ahead of its
        // focus change would fail.
        EXPECT_EQ(told, s.told) << s.step;
    }
    UnhookWinEvent(hook);
}

// A screen reader may still hold the client object when the host has let go of everything and
// unloaded the module: its late calls and its release must find the code still there, and the module
// must go once the last object is freed.
TEST(AccessibleClientLifetime, AnObjectHeldPastTheHostsUnloadStillAnswersAndThenLetsTheModuleGo) {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    HostWindow host{L"LumeoUnloadHost", WS_POPUP, 100, 200, 400, 600};
    ASSERT_NE(host.hwnd, nullptr) << "no window could be created: is an X display running (xvfb-run)?";
    // Lives outside the block so that it outlasts the Module object. The fixture is not used here,
    // because its module would stay loaded until the test is over.
    IAccessible* acc = nullptr;
    {
        Module module{builtModulePath()};
        ASSERT_TRUE(module.loaded()) << module.error();
        ASSERT_TRUE(module.enter());
        IPluginFactory* factory = module.factory();
        ASSERT_NE(factory, nullptr);
        auto instance = std::make_unique<Instance>(factory);
        ASSERT_TRUE(instance->ok());
        IPlugView* view = instance->controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultOk);
        const HWND window = FindWindowExW(host.hwnd, nullptr, kEditorClass, nullptr);
        ASSERT_NE(window, nullptr);
        pumpMessages(50);
        ASSERT_EQ(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                             reinterpret_cast<void**>(&acc)),
                  S_OK);
        // The complete shutdown of a well-behaved host: view, instance, factory, module exit, then
        // the unload at the end of the block. Of the plug-in's objects, the accessible one is all
        // that remains.
        view->removed();
        view->release();
        instance.reset();
        factory->release();
        module.exit();
    }  // FreeLibrary

    long count = -1;
    // Runs code inside the module after the host has freed it; this works only if the object
    // itself keeps the module loaded.
    EXPECT_EQ(acc->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 0) << "the window is gone";
    BSTR text = nullptr;
    EXPECT_EQ(acc->get_accName(child(1), &text), S_OK);
    SysFreeString(text);
    // Nobody else holds the object, so this frees it, and with it the last claim on the module.
    EXPECT_EQ(acc->Release(), 0u);
    // The module may go a little after the release returns, hence the polling. Asking for the
    // handle this way adds no reference, so the check does not keep the module loaded.
    for (int i = 0; i < 100 && GetModuleHandleW(L"Orvex Lumeo.vst3"); ++i) pumpMessages(20);
    EXPECT_EQ(GetModuleHandleW(L"Orvex Lumeo.vst3"), nullptr) << "the last object gave the module back";
    CoUninitialize();
}

TEST_F(AccessibleClientTest, BadArgumentsGetTheirErrorsAndChangeNothing) {
    // Child 7 exists only with the menu or the panel open, so its id is refused now.
    EXPECT_EQ(name(7), L"hr " + std::to_wstring(E_INVALIDARG)) << "the menu is closed";
    BSTR text = nullptr;
    EXPECT_EQ(acc->get_accName(shortChild(1), &text), E_INVALIDARG);
    EXPECT_EQ(acc->get_accName(child(1), nullptr), E_POINTER);
    EXPECT_EQ(acc->get_accValue(child(1), nullptr), E_POINTER);
    // The same wrong VARIANT type is an error when asking for the name but counts as having no
    // value here, and the text must be null.
    EXPECT_EQ(acc->get_accValue(shortChild(1), &text), S_FALSE);
    EXPECT_EQ(text, nullptr);

    VARIANT v = child(99);  // out VARIANTs are initialised before anything else is decided
    EXPECT_EQ(acc->get_accRole(child(7), &v), E_INVALIDARG);
    EXPECT_EQ(v.vt, VT_EMPTY);
    // Filled again before each call: the earlier one has emptied it, and an already empty VARIANT
    // would prove nothing.
    v = child(99);
    EXPECT_EQ(acc->get_accState(child(-1), &v), E_INVALIDARG);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(acc->get_accRole(child(1), nullptr), E_POINTER);
    EXPECT_EQ(acc->get_accState(child(1), nullptr), E_POINTER);
    EXPECT_EQ(acc->get_accChildCount(nullptr), E_POINTER);
    EXPECT_EQ(acc->get_accFocus(nullptr), E_POINTER);
    EXPECT_EQ(acc->accHitTest(0, 0, nullptr), E_POINTER);
    EXPECT_EQ(acc->accNavigate(NAVDIR_NEXT, child(1), nullptr), E_POINTER);

    long l = 0, t = 0, w = 0, h = 0;
    EXPECT_EQ(acc->accLocation(nullptr, &t, &w, &h, child(1)), E_POINTER);
    EXPECT_EQ(acc->accLocation(&l, &t, &w, &h, child(7)), E_INVALIDARG);
    EXPECT_EQ(acc->accLocation(&l, &t, &w, &h, shortChild(1)), E_INVALIDARG);

    // An address that is never a valid object: if the call leaves it in place, the null check
    // fails. The same trick serves the element, the texts and the interface pointer below.
    IDispatch* parent = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(acc->get_accParent(&parent), S_FALSE);
    EXPECT_EQ(parent, nullptr);
    IDispatch* element = reinterpret_cast<IDispatch*>(1);
    // The children are plain ids without objects of their own, so the client has to keep asking
    // this object about them.
    EXPECT_EQ(acc->get_accChild(child(1), &element), S_FALSE);
    EXPECT_EQ(element, nullptr);
    // The three queries share one signature, so they go through a pointer to member: nothing to
    // tell means S_FALSE and a null text, a null pointer means E_POINTER.
    for (auto query : {&IAccessible::get_accDescription, &IAccessible::get_accHelp,
                       &IAccessible::get_accKeyboardShortcut}) {
        text = reinterpret_cast<BSTR>(1);
        EXPECT_EQ((acc->*query)(child(1), &text), S_FALSE);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ((acc->*query)(child(1), nullptr), E_POINTER);
    }
    // Starts at 7 so that the 0 checked below must have been written by the call.
    long topic = 7;
    text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(acc->get_accHelpTopic(&text, child(0), &topic), S_FALSE);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(topic, 0);
    v = child(99);
    EXPECT_EQ(acc->get_accSelection(&v), S_FALSE);
    EXPECT_EQ(v.vt, VT_EMPTY);
    v = child(99);
    EXPECT_EQ(acc->accNavigate(NAVDIR_NEXT, child(1), &v), S_FALSE);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(acc->put_accName(child(1), Text(L"x")), E_NOTIMPL);

    UINT infoCount = 5;
    // Calls by name or number through IDispatch are not offered: no type information is counted,
    // fetching it is not implemented, and Invoke finds no member. Clients have to use the
    // interface directly.
    EXPECT_EQ(acc->GetTypeInfoCount(&infoCount), S_OK);
    EXPECT_EQ(infoCount, 0u);
    EXPECT_EQ(acc->GetTypeInfoCount(nullptr), E_POINTER);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(acc->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    EXPECT_EQ(acc->Invoke(DISPID_ACC_NAME, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    void* other = reinterpret_cast<void*>(1);
    // A failed query must also clear the pointer, or a caller that looks only at the pointer would
    // use a stale one.
    EXPECT_EQ(acc->QueryInterface(IID_IStream, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(acc->QueryInterface(IID_IAccessible, nullptr), E_POINTER);

    // After all the refused calls the percentage is still at its default, 1.0, and no menu or
    // panel has opened.
    EXPECT_EQ(normalized(1), 1.0);
    EXPECT_EQ(childCount(), 6);
}

}  // namespace
