// What the editor timing needs of a host on this platform: a parent window the view attaches to, the
// host's loop, and the moment a whole frame of the editor has reached the window, seen from the host.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "pluginterfaces/gui/iplugview.h"

namespace lumeokit::bench {

class FrameWatch {
public:
    // Opens the window system and the parent window for the watch's lifetime.
    FrameWatch();
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // Why no parent window could be made or frames cannot be seen, or nullptr.
    const char* unavailable() const;
    // A file path as this platform's module loader takes it.
    static std::string modulePath(const std::string& path);

    // Sets the host's frame (where the platform has one) and attaches the view to the parent.
    Steinberg::tresult attach(Steinberg::IPlugView& view);
    void detach(Steinberg::IPlugView& view);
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
