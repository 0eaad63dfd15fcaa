// lumeo-snapshot MODULE FOLDER: opens the built module's editor in a window as a host does and saves
// what it draws at content scale 1 and 2 as FOLDER/snapshot-1x.png and snapshot-2x.png, the pictures
// lumeo-moduleinfo places in the bundle. Needs an X display (on Windows: Wine on one).
#include <cstdio>
#include <string>

#include "editor/design.h"
#include "editor_host.h"
#include "host/host.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

using namespace lumeokit::host;
using namespace lumeokit::snapshot;

namespace {

constexpr int kWidth = static_cast<int>(lumeokit::kDesignWidth);
constexpr int kHeight = static_cast<int>(lumeokit::kDesignHeight);

// Returns false so that callers can report and fail in one statement.
bool fail(const char* what) {
    std::fprintf(stderr, "lumeo-snapshot: %s\n", what);
    return false;
}

// Scale 1 is not set but taken as the state of a fresh editor, so it has to be captured before any
// other scale.
bool capture(IPlugViewContentScaleSupport& scaling, EditorHost& host, int scale, const std::string& folder,
             const std::string& name) {
    if (scale != 1 && scaling.setContentScaleFactor(static_cast<float>(scale)) != kResultOk)
        return fail("the editor refused the content scale");
    // Asked for only after the scale is set, because editorSize lets the editor redraw before
    // measuring. A missing window gives a zero size and fails the check below.
    const Size size = host.editorSize();
    if (size.width != kWidth * scale || size.height != kHeight * scale)
        return fail("the editor window has not the size of its scale");
    if (!host.save(size, folder, name)) return fail("the picture could not be saved");
    return true;
}

// Whichever step fails, the references taken so far are released. The view goes before the
// instance, which is destroyed when the function returns.
bool snapshots(IPluginFactory& factory, EditorParent& parent, EditorHost& host, const std::string& folder) {
    Instance instance(&factory);
    if (!instance.ok()) return fail("no instance could be created");
    IPlugView* view = instance.controller->createView("editor");
    if (!view) return fail("the controller made no editor");
    IPlugViewContentScaleSupport* scaling = nullptr;
    bool saved = false;
    if (view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) != kResultOk) {
        fail("the editor has no content scaling");
    } else if (parent.attach(*view) != kResultOk) {
        fail("the editor could not be attached");
    } else {
        // The second picture is tried only if the first was saved, and the editor is detached in
        // either case.
        saved = capture(*scaling, host, 1, folder, "snapshot-1x.png") &&
                capture(*scaling, host, 2, folder, "snapshot-2x.png");
        parent.detach(*view);
    }
    if (scaling) scaling->release();
    view->release();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumeo-snapshot MODULE FOLDER\n");
        // Exit code 2 means wrong usage, 1 a failure and 0 that both pictures were saved.
        return 2;
    }
    EditorParent parent;
    if (const char* reason = parent.unavailable()) {
        fail(reason);
        return 1;
    }
    // The host is built on the parent, so the parent is declared first and outlives it.
    EditorHost host(parent);
    const std::string path = EditorParent::modulePath(argv[1]);
    Module module(path);
    IPluginFactory* factory = enterAndTakeFactory(module, path);
    if (!factory) return 1;
    const bool saved = snapshots(*factory, parent, host, argv[2]);
    // The factory's code lives in the module, so it is released before the module exits; the
    // instance is already gone once snapshots returns.
    factory->release();
    module.exit();
    return saved ? 0 : 1;
}
