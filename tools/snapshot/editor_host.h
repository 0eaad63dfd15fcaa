// What a snapshot needs of a host on this platform beyond the editor's parent window: the host's loop
// that lets the editor draw, and the drawn window read back as PNG.
#pragma once

#include <memory>
#include <string>

#include "host/editor_parent.h"

namespace lumeokit::snapshot {

struct Size {
    int width = 0, height = 0;
};

class EditorHost {
public:
    // Opens what saving pictures needs for the host's lifetime.
    explicit EditorHost(host::EditorParent& parent);
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // The editor window's size once it has drawn what it was last asked to; zero without a window.
    Size editorSize();
    // The editor window's contents at that size as folder/name.
    bool save(Size size, const std::string& folder, const std::string& name);

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
};

}  // namespace lumeokit::snapshot
