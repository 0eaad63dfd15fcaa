// A host's window for an editor on this platform, for the tools that open the built module's editor:
// a top-level window the view attaches to, with what the host lends the view there (on X11 its run
// loop, through the frame), and file paths as the platform's module loader takes them.
#pragma once

#include <memory>
#include <string>

#include "pluginterfaces/gui/iplugview.h"

namespace lumeokit::host {

class EditorParent {
public:
    EditorParent();
    ~EditorParent();
    EditorParent(const EditorParent&) = delete;
    EditorParent& operator=(const EditorParent&) = delete;

    // Why no window could be made, or nullptr when there is one.
    const char* unavailable() const;
    // A file path as this platform's module loader takes it.
    static std::string modulePath(const std::string& path);

    Steinberg::tresult attach(Steinberg::IPlugView& view);
    void detach(Steinberg::IPlugView& view);

    // The window system's own parts, for a tool's platform files: linux/editor_parent_parts.h,
    // win32/editor_parent_parts.h.
    struct Parts;
    Parts& parts() const { return *parts_; }

private:
    std::unique_ptr<Parts> parts_;
};

}  // namespace lumeokit::host
