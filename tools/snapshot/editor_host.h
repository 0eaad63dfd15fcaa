// What a host gives an editor on this platform, as far as a snapshot needs it: a parent window the
// view attaches to, the host's loop that lets the editor draw, and the drawn window read back as PNG.
#pragma once

#include <memory>
#include <string>

#include "pluginterfaces/gui/iplugview.h"

namespace lumeokit::snapshot {

struct Size {
    int width = 0, height = 0;
};

class EditorHost {
public:
    // Opens the platform's window system (and what saving pictures needs) for the host's lifetime.
    EditorHost();
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // Why no parent window could be made, or nullptr when there is one.
    const char* unavailable() const;
    // A file path as this platform's module loader takes it.
    static std::string modulePath(const std::string& path);

    Steinberg::tresult attach(Steinberg::IPlugView& view);
    void detach(Steinberg::IPlugView& view);
    // The editor window's size once it has drawn what it was last asked to; zero without a window.
    Size editorSize();
    // The editor window's contents at that size as folder/name.
    bool save(Size size, const std::string& folder, const std::string& name);

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
};

}  // namespace lumeokit::snapshot
