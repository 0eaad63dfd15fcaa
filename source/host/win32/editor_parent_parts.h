// The Win32 parts of an editor parent: the UI thread's COM apartment and a top-level window.
#pragma once

#include "host/editor_parent.h"
#include "host/win32/window_capture.h"

namespace lumeokit::host {

struct EditorParent::Parts {
    ComApartment apartment;
    HostWindow window{L"LumeoEditorParent", WS_OVERLAPPEDWINDOW, 0, 0, 800, 1100};
};

}  // namespace lumeokit::host
