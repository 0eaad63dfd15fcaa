// The host on X11: the editor parent's run loop lets the editor draw, and the editor window's pixels
// as the server has them are saved as PNG.
#include "../editor_host.h"

#include "host/linux/editor_parent_parts.h"

namespace lumeokit::snapshot {

using namespace lumeokit::host;

namespace {

// Long enough for the editor to answer the server's exposures and resizes and to draw on its timer.
constexpr int kSettleMs = 300;

}  // namespace

struct EditorHost::Platform {
    EditorParent::Parts& parent;

    Window editorWindow() const {
        const auto kids = parent.window.children();
        return kids.size() == 1 ? kids[0] : 0;
    }
};

EditorHost::EditorHost(EditorParent& parent) : platform_(std::make_unique<Platform>(Platform{parent.parts()})) {}
EditorHost::~EditorHost() = default;

Size EditorHost::editorSize() {
    platform_->parent.loop.run(kSettleMs);
    XWindowAttributes attributes{};
    const Window editor = platform_->editorWindow();
    if (!editor || !XGetWindowAttributes(platform_->parent.window.display, editor, &attributes)) return {};
    return {attributes.width, attributes.height};
}

bool EditorHost::save(Size size, const std::string& folder, const std::string& name) {
    const WindowImage image(platform_->parent.window.display, platform_->editorWindow(), size.width, size.height);
    return image.ok() && image.save(folder, name);
}

}  // namespace lumeokit::snapshot
