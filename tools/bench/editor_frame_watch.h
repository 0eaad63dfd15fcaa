// What the editor timing needs of a host on this platform beyond the editor's parent window: the
// moment a whole frame of the editor has reached the window, seen from the host.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "host/editor_parent.h"

namespace lumeokit::bench {

class FrameWatch {
public:
    // Watches the parent's window for the watch's lifetime.
    explicit FrameWatch(host::EditorParent& parent);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Why frames cannot be seen, or nullptr.
    const char* unavailable() const;
    // Runs the host's loop until the editor has drawn every pixel of a width x height frame since the
    // last call; the steady-clock time in milliseconds when it had, or a negative number after timeoutMs.
    double waitForFrame(int width, int height, int timeoutMs);
    // Runs the host's loop for ms and counts the drawings the editor sends to its window meanwhile.
    int drawingsDuring(int ms);

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
};

// The steady clock in milliseconds, the one waitForFrame answers in.
inline double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace lumeokit::bench
