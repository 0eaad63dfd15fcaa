// The host on X11: a top-level window as the parent, the host's run loop handed out through the
// frame, and the editor window's pixels as the server has them, saved as PNG.
#include "../editor_host.h"

#include "host/linux/x11_host.h"

namespace lumeokit::snapshot {

using namespace Steinberg;
using namespace lumeokit::host;

namespace {

// Long enough for the editor to answer the server's exposures and resizes and to draw on its timer.
constexpr int kSettleMs = 300;

}  // namespace

struct EditorHost::Platform {
    X11Parent parent{800, 1100};
    RunLoop loop;
    Frame frame{&loop};

    Window editorWindow() const {
        const auto kids = parent.children();
        return kids.size() == 1 ? kids[0] : 0;
    }
};

EditorHost::EditorHost() : platform_(std::make_unique<Platform>()) {}
EditorHost::~EditorHost() = default;

const char* EditorHost::unavailable() const {
    return platform_->parent.ok() ? nullptr : "no X display could be opened: is an X server running (xvfb-run)?";
}

std::string EditorHost::modulePath(const std::string& path) { return path; }

// The editor takes the host's run loop from the frame when it is attached.
tresult EditorHost::attach(IPlugView& view) {
    if (view.setFrame(&platform_->frame) != kResultTrue) return kResultFalse;
    return view.attached(platform_->parent.handle(), kPlatformTypeX11EmbedWindowID);
}

void EditorHost::detach(IPlugView& view) {
    view.removed();
    view.setFrame(nullptr);
}

Size EditorHost::editorSize() {
    platform_->loop.run(kSettleMs);
    XWindowAttributes attributes{};
    const Window editor = platform_->editorWindow();
    if (!editor || !XGetWindowAttributes(platform_->parent.display, editor, &attributes)) return {};
    return {attributes.width, attributes.height};
}

bool EditorHost::save(Size size, const std::string& folder, const std::string& name) {
    const WindowImage image(platform_->parent.display, platform_->editorWindow(), size.width, size.height);
    return image.ok() && image.save(folder, name);
}

}  // namespace lumeokit::snapshot
