// lumeo-snapshot MODULE FOLDER: opens the built module's editor in a window as a host does and saves
// what it draws at content scale 1 and 2 as FOLDER/snapshot-1x.png and snapshot-2x.png, the pictures
// lumeo-moduleinfo places in the bundle. Needs an X display under Wine.
#include <cstdio>
#include <string>

#include "editor/design.h"
#include "editor/win32/window_capture.h"
#include "host/host.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

using namespace lumeohost;
using namespace lumeo_wine;

namespace {

constexpr int kWidth = static_cast<int>(lumeokit::kDesignWidth);
constexpr int kHeight = static_cast<int>(lumeokit::kDesignHeight);

bool fail(const char* what) {
    std::fprintf(stderr, "lumeo-snapshot: %s\n", what);
    return false;
}

bool capture(IPlugViewContentScaleSupport& scaling, HWND window, int scale, const std::string& folder,
             const std::string& name) {
    if (scale != 1 && scaling.setContentScaleFactor(static_cast<float>(scale)) != kResultOk)
        return fail("the editor refused the content scale");
    RECT client{};
    GetClientRect(window, &client);
    if (client.right != kWidth * scale || client.bottom != kHeight * scale)
        return fail("the editor window has not the size of its scale");
    const Screenshot shot(window, client.right, client.bottom);
    if (!shot.ok() || !shot.save(folder, name)) return fail("the picture could not be saved");
    return true;
}

bool snapshots(IPluginFactory& factory, const std::string& folder) {
    Instance instance(&factory);
    if (!instance.ok()) return fail("no instance could be created");
    HostWindow host{L"LumeoSnapshotHost", WS_OVERLAPPEDWINDOW, 0, 0, 800, 1100};
    if (!host.hwnd) return fail("no window could be created: is an X display running (xvfb-run)?");
    IPlugView* view = instance.controller->createView("editor");
    if (!view) return fail("the controller made no editor");
    IPlugViewContentScaleSupport* scaling = nullptr;
    bool saved = false;
    if (view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) != kResultOk) {
        fail("the editor has no content scaling");
    } else if (view->attached(host.hwnd, kPlatformTypeHWND) != kResultOk) {
        fail("the editor could not be attached");
    } else {
        saved = capture(*scaling, host.editorWindow(), 1, folder, "snapshot-1x.png") &&
                capture(*scaling, host.editorWindow(), 2, folder, "snapshot-2x.png");
        view->removed();
    }
    if (scaling) scaling->release();
    view->release();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumeo-snapshot MODULE FOLDER\n");
        return 2;
    }
    const std::string path = argv[1][0] == '/' ? std::string("Z:") + argv[1] : argv[1];
    // A host's UI thread runs in a COM apartment; GDI+ under Wine decodes some PNGs only there.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool saved = false;
    {
        GdiplusSession gdiplus;
        Module module(path);
        if (!module.loaded()) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), module.error().c_str());
        } else if (IPluginFactory* factory = module.enter() ? module.factory() : nullptr) {
            saved = snapshots(*factory, argv[2]);
            factory->release();
            module.exit();
        } else {
            fail("the module has no plug-in factory");
        }
    }
    CoUninitialize();
    return saved ? 0 : 1;
}
