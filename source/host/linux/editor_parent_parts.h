// The X11 parts of an editor parent: a top-level window and the run loop the view gets through the
// frame.
#pragma once

#include "host/editor_parent.h"
#include "host/linux/x11_host.h"

namespace lumeokit::host {

struct EditorParent::Parts {
    X11Parent window{800, 1100};
    RunLoop loop;
    Frame frame{&loop};
};

}  // namespace lumeokit::host
