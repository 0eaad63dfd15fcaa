// The real editor window of the built module under Wine: creation, attaching into a parent window,
// the poll timer's events, message defaults, screenshots with pixel probes, and broken artwork.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/screenshot_probes.h"
#include "host/host.h"
#include "host/win32/window_capture.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace {

using namespace lumeokit::host;
using namespace lumeokit::host;
using namespace Steinberg;

struct RaisedEvent {
    HWND window;
    LONG object;
    LONG child;
};
// A WINEVENTPROC gets no user data pointer, so the callback can reach the list only as a global.
std::vector<RaisedEvent> valueEvents;

// The hook is set with WINEVENT_OUTOFCONTEXT, so this runs on the thread that set it, while that
// thread fetches messages. The list therefore needs no lock and does not grow until the test pumps
// messages.
void CALLBACK recordEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    valueEvents.push_back({window, object, child});
}


// Members are built in declaration order before SetUp and destroyed after TearDown, so the module
// object still exists while TearDown releases what came from it. A failed ASSERT in SetUp skips
// the test body but not TearDown.
class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A host's UI thread runs in a COM apartment; GDI+ under Wine decodes some PNGs only there.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(module.loaded()) << module.error();
        ASSERT_TRUE(module.enter());
        factory = module.factory();
        ASSERT_NE(factory, nullptr);
        instance = std::make_unique<Instance>(factory);
        ASSERT_TRUE(instance->ok());
        ASSERT_NE(host.hwnd, nullptr) << "no window could be created: is an X display running (xvfb-run)?";
    }
    void TearDown() override {
        // The instance goes before the factory it was made from, and both before the module's
        // exit. The factory is still null here when SetUp stopped at an earlier check.
        instance.reset();
        if (factory) factory->release();
        module.exit();
        CoUninitialize();
    }
    IPlugView* createEditor() { return instance->controller->createView("editor"); }

    Module module{builtModulePath()};
    IPluginFactory* factory = nullptr;
    std::unique_ptr<Instance> instance;
    HostWindow host{L"LumeoTestHost", WS_OVERLAPPEDWINDOW, 0, 0, 800, 1100};
    GdiplusSession gdiplus;
};

TEST_F(EditorWindowTest, OnlyTheExactNameMakesAView) {
    EXPECT_EQ(instance->controller->createView("Editor"), nullptr);
    EXPECT_EQ(instance->controller->createView(nullptr), nullptr);
    IPlugView* first = createEditor();
    IPlugView* second = createEditor();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ(first->attached(host.hwnd, kPlatformTypeHWND), kResultOk);
    EXPECT_EQ(second->attached(host.hwnd, kPlatformTypeHWND), kResultOk) << "two editors, two windows";
    HWND a = host.editorWindow();
    EXPECT_NE(host.editorWindow(a), nullptr);
    first->removed();
    second->removed();
    EXPECT_EQ(host.editorWindow(), nullptr);
    // A count of 0 shows that attaching and removing left no reference to the view behind.
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(second->release(), 0u);
}

TEST_F(EditorWindowTest, AttachedMakesOneChildWindowAndASecondAttachFails) {
    IPlugView* view = createEditor();
    ASSERT_NE(view, nullptr);
    // The refused platform type must not mark the view as attached, since the same view has to
    // attach properly right after.
    EXPECT_EQ(view->attached(host.hwnd, "NSView"), kResultFalse);
    ASSERT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultOk);
    HWND window = host.editorWindow();
    ASSERT_NE(window, nullptr);
    // The mask keeps the general style bits: 0x50010000 is WS_CHILD (0x40000000), WS_VISIBLE
    // (0x10000000) and WS_TABSTOP (0x00010000). Equality also rules out a border, a caption and
    // scroll bars.
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & 0xFFFF0000, 0x50010000);
    EXPECT_EQ(GetClassLongW(window, GCL_STYLE), static_cast<DWORD>(CS_DBLCLKS));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"Lumeo controls");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 360);
    EXPECT_EQ(client.bottom, 510);
    // These codes tell a host that runs a dialog message loop to leave the arrow and Tab keys to
    // the editor.
    EXPECT_EQ(SendMessageW(window, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);
    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, 0, 0), 1);

    EXPECT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(host.editorWindow(), window) << "the first window stays";
    EXPECT_EQ(host.editorWindow(window), nullptr) << "and no second one appears";
    EXPECT_TRUE(IsWindow(window));

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(IsWindow(window));
    view->release();
}

// Both rounds attach the same view, so the second one fails if the view still counts its values as
// announced from the first.
TEST_F(EditorWindowTest, FirstTickRaisesThreeValueEventsAfterEveryAttach) {
    // Only this process: other tests sharing the display raise value events of their own.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, recordEvent,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    IPlugView* view = createEditor();
    for (int round = 0; round < 2; ++round) {
        valueEvents.clear();
        ASSERT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultOk) << "round " << round;
        HWND window = host.editorWindow();
        // The timer message and the hook's callback both arrive through this thread's message
        // loop, so neither happens unless it is pumped.
        pumpMessages(300);
        ASSERT_EQ(valueEvents.size(), 3u) << "round " << round << ": idle ticks after the first raise nothing";
        // Child id 0 means the window itself (CHILDID_SELF), so the controls count from 1 and
        // child 1 is found at index 0.
        for (LONG child = 1; child <= 3; ++child) {
            EXPECT_EQ(valueEvents[child - 1].window, window);
            EXPECT_EQ(valueEvents[child - 1].object, OBJID_CLIENT);
            EXPECT_EQ(valueEvents[child - 1].child, child);
        }
        view->removed();
    }
    UnhookWinEvent(hook);
    view->release();
}

TEST_F(EditorWindowTest, WindowObjectRequestsGoToTheDefaultProcedure) {
    IPlugView* view = createEditor();
    ASSERT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultOk);
    HWND window = host.editorWindow();
    const LRESULT byDefault = DefWindowProcW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_WINDOW));
    EXPECT_EQ(SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_WINDOW)), byDefault);
    view->removed();
    view->release();
}

TEST_F(EditorWindowTest, ScreenshotsShowHeaderAccentAndArtworkAtBothScales) {
    IPlugView* view = createEditor();
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)), kResultOk);
    ASSERT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultOk);
    HWND window = host.editorWindow();
    CreateDirectoryW(windowsPath(LUMEO_SCREENSHOT_DIR).c_str(), nullptr);

    // Scale 1 sets no factor and so checks the size the editor opens with. Scale 2 then resizes
    // the window already open, from 360 x 510 to 720 x 1020.
    for (int scale : {1, 2}) {
        if (scale == 2) {
            ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultOk);
        }
        const int w = 360 * scale, h = 510 * scale;
        RECT client{};
        GetClientRect(window, &client);
        ASSERT_EQ(client.right, w);
        ASSERT_EQ(client.bottom, h);

        const Screenshot shot(window, w, h);
        ASSERT_TRUE(shot.ok());
        const std::string name = "/editor-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        EXPECT_TRUE(shot.save(LUMEO_SCREENSHOT_DIR, name));

        lumeokit::testing::expectEditorPixels(shot, w, scale);
    }
    scaling->release();
    view->removed();
    view->release();
}

TEST_F(EditorWindowTest, RefusedSizesAndFactorsChangeNothing) {
    IPlugView* view = createEditor();
    IPlugViewContentScaleSupport* scaling = nullptr;
    view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling));
    ASSERT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultOk);
    HWND window = host.editorWindow();
    // At width 720 the matching height is 1020, so this rectangle is 2 pixels off the editor's
    // proportions.
    ViewRect wrong(0, 0, 720, 1022);
    EXPECT_EQ(view->onSize(&wrong), kResultFalse);
    EXPECT_EQ(scaling->setContentScaleFactor(8.5f), kResultFalse);
    EXPECT_EQ(scaling->setContentScaleFactor(8.0f), kResultFalse);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 360);
    EXPECT_EQ(client.bottom, 510);
    ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), 360);
    scaling->release();
    view->removed();
    view->release();
}

// A PNG made with GDI+: width x height pixels of one colour.
std::vector<char> pngOf(int width, int height, ::Gdiplus::PixelFormat format, ::Gdiplus::ARGB colour) {
    using namespace ::Gdiplus;
    const CLSID png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    std::vector<char> bytes;
    GpBitmap* image = nullptr;
    // With no pixel pointer and a stride of 0, GDI+ allocates the pixels itself. A failure returns
    // an empty vector, which the test's ASSERT_FALSE on the bytes catches.
    if (DllExports::GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &image) != Ok) return bytes;
    GpGraphics* graphics = nullptr;
    DllExports::GdipGetImageGraphicsContext(image, &graphics);
    // Clear overwrites the pixels, alpha included, instead of blending, so 0x00FFFFFF really gives
    // a fully transparent image.
    DllExports::GdipGraphicsClear(graphics, colour);
    DllExports::GdipDeleteGraphics(graphics);
    IStream* stream = nullptr;
    // TRUE makes the stream free its memory block on the last release, so the bytes have to be
    // copied out before stream->Release().
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (DllExports::GdipSaveImageToStream(image, stream, &png, nullptr) == Ok) {
        HGLOBAL block = nullptr;
        GetHGlobalFromStream(stream, &block);
        // The length comes from the stream, because the memory block behind it can be larger than
        // what was written.
        STATSTG stat{};
        stream->Stat(&stat, STATFLAG_NONAME);
        const char* data = static_cast<const char*>(GlobalLock(block));
        bytes.assign(data, data + stat.cbSize.QuadPart);
        GlobalUnlock(block);
    }
    stream->Release();
    DllExports::GdipDisposeImage(image);
    return bytes;
}

struct BrokenArtwork {
    const char* name;
    int resource;
    // A function rather than ready bytes: the cases are listed before a fixture exists, while
    // pngOf needs the GDI+ session that the fixture holds.
    std::vector<char> (*bytes)();
};

// A copy of the module whose artwork resource was replaced, loaded beside the real one.
class BrokenArtworkTest : public ::testing::TestWithParam<BrokenArtwork> {
protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
    GdiplusSession gdiplus;
};

TEST_P(BrokenArtworkTest, AttachFailsAndLeavesNoWindow) {
    const std::string copy = std::string(LUMEO_SCREENSHOT_DIR) + "/../broken-" + GetParam().name + ".vst3";
    const std::wstring copyPath = windowsPath(copy);
    const std::string original = builtModulePath();
    ASSERT_TRUE(CopyFileW(std::wstring(original.begin(), original.end()).c_str(), copyPath.c_str(), FALSE));
    std::vector<char> bytes = GetParam().bytes();
    ASSERT_FALSE(bytes.empty());
    // FALSE keeps the resources already in the copy, so the one replaced below is the single
    // difference from the real module.
    HANDLE update = BeginUpdateResourceW(copyPath.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    // A resource is identified by type, name and language together. Another language here would
    // add an entry beside the original instead of replacing it.
    ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, MAKEINTRESOURCEW(GetParam().resource),
                                MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), bytes.data(),
                                static_cast<DWORD>(bytes.size())));
    // The changes are written to the file only now, so this must come before the copy is loaded.
    // FALSE means they are not discarded.
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));

    HostWindow host{L"LumeoTestHost", WS_OVERLAPPEDWINDOW, 0, 0, 800, 1100};
    {
        // Z: is the drive under which Wine shows the Unix root. The enclosing block destroys the
        // module before DeleteFileW, since a loaded file cannot be deleted.
        Module module("Z:" + copy);
        ASSERT_TRUE(module.loaded()) << module.error();
        ASSERT_TRUE(module.enter());
        IPluginFactory* factory = module.factory();
        {
            Instance instance(factory);
            ASSERT_TRUE(instance.ok());
            IPlugView* view = instance.controller->createView("editor");
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultFalse);
            EXPECT_EQ(host.editorWindow(), nullptr);
            // The view never got attached, yet removed() is expected to succeed, and the failed
            // attach must not have kept a reference.
            EXPECT_EQ(view->removed(), kResultOk);
            EXPECT_EQ(view->release(), 0u);
        }
        factory->release();
        module.exit();
    }
    DeleteFileW(copyPath.c_str());
}

// The first case is no image at all. The others are valid PNGs with one unsuitable property each:
// 8193 pixels wide, alpha 0 everywhere, or 40 x 60 and so not square. Decoding alone would let
// them through.
INSTANTIATE_TEST_SUITE_P(
    Artwork, BrokenArtworkTest,
    ::testing::Values(
        BrokenArtwork{"garbled-background", 49310, [] { return std::vector<char>(64, 'x'); }},
        BrokenArtwork{"wide-background", 49310, [] { return pngOf(8193, 2, PixelFormat24bppRGB, 0xFF203040); }},
        BrokenArtwork{"transparent-knob", 49311, [] { return pngOf(64, 64, PixelFormat32bppARGB, 0x00FFFFFF); }},
        BrokenArtwork{"tall-knob", 49311, [] { return pngOf(40, 60, PixelFormat32bppARGB, 0xFF808080); }}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "tall-knob"
        // becomes "tall_knob"; the file name of the copy keeps the hyphen.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

}  // namespace
