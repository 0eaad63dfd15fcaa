// The host under Wine: the editor's own drawing through WM_PRINTCLIENT, saved with GDI+.
#include "../editor_host.h"

#include "host/win32/editor_parent_parts.h"

namespace lumeokit::snapshot {

using namespace lumeokit::host;

struct EditorHost::Platform {
    HostWindow& parent;
    GdiplusSession gdiplus;
};

EditorHost::EditorHost(EditorParent& parent) : platform_(std::make_unique<Platform>(parent.parts().window)) {}
EditorHost::~EditorHost() = default;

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
