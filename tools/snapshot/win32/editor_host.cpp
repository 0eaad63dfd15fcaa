// The host under Wine: a top-level Win32 window as the parent, and the editor's own drawing through
// WM_PRINTCLIENT, saved with GDI+.
#include "../editor_host.h"

#include "host/win32/window_capture.h"

namespace lumeokit::snapshot {

using namespace Steinberg;
using namespace lumeokit::host;

struct EditorHost::Platform {
    ComApartment apartment;
    GdiplusSession gdiplus;
    HostWindow parent{L"LumeoSnapshotHost", WS_OVERLAPPEDWINDOW, 0, 0, 800, 1100};
};

EditorHost::EditorHost() : platform_(std::make_unique<Platform>()) {}
EditorHost::~EditorHost() = default;

const char* EditorHost::unavailable() const {
    return platform_->parent.hwnd ? nullptr : "no window could be created: is an X display running (xvfb-run)?";
}

std::string EditorHost::modulePath(const std::string& path) { return path[0] == '/' ? "Z:" + path : path; }

tresult EditorHost::attach(IPlugView& view) { return view.attached(platform_->parent.hwnd, kPlatformTypeHWND); }

void EditorHost::detach(IPlugView& view) { view.removed(); }

// The window draws synchronously for WM_PRINTCLIENT, so its size is all there is to wait for.
Size EditorHost::editorSize() {
    RECT client{};
    if (!GetClientRect(platform_->parent.editorWindow(), &client)) return {};
    return {client.right, client.bottom};
}

bool EditorHost::save(Size size, const std::string& folder, const std::string& name) {
    const Screenshot shot(platform_->parent.editorWindow(), size.width, size.height);
    return shot.ok() && shot.save(folder, name);
}

}  // namespace lumeokit::snapshot
