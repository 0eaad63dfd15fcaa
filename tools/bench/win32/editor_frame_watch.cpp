// The host under Wine: a top-level Win32 window as the parent and the host's own message loop, which
// sees each WM_PAINT of the editor's window go by: a frame is whole once the editor has handled a
// paint of its window at the frame's size and GDI has sent on what it drew.
#include "../editor_frame_watch.h"


#include "host/win32/window_capture.h"

namespace lumeokit::bench {

using namespace Steinberg;
using namespace lumeokit::host;

namespace {

bool hasClientSize(HWND window, int width, int height) {
    RECT client{};
    return GetClientRect(window, &client) && client.right == width && client.bottom == height;
}

}  // namespace

struct FrameWatch::Platform {
    ComApartment apartment;
    HostWindow parent{L"LumeoTimingHost", WS_OVERLAPPEDWINDOW, 0, 0, 800, 1100};

    // Dispatches what has arrived; the time the editor finished a paint at width x height, or -1.
    double pump(int width, int height, int& paints) {
        double whole = -1;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const bool editorPaint = msg.message == WM_PAINT && msg.hwnd == parent.editorWindow();
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (!editorPaint) continue;
            ++paints;
            GdiFlush();
            if (whole < 0 && hasClientSize(msg.hwnd, width, height)) whole = nowMs();
        }
        return whole;
    }
};

FrameWatch::FrameWatch() : platform_(std::make_unique<Platform>()) {}
FrameWatch::~FrameWatch() = default;

const char* FrameWatch::unavailable() const {
    return platform_->parent.hwnd ? nullptr : "no window could be created: is an X display running (xvfb-run)?";
}

std::string FrameWatch::modulePath(const std::string& path) { return path[0] == '/' ? "Z:" + path : path; }

tresult FrameWatch::attach(IPlugView& view) { return view.attached(platform_->parent.hwnd, kPlatformTypeHWND); }

void FrameWatch::detach(IPlugView& view) { view.removed(); }

double FrameWatch::waitForFrame(int width, int height, int timeoutMs) {
    const double until = nowMs() + timeoutMs;
    int paints = 0;
    while (nowMs() < until) {
        const double whole = platform_->pump(width, height, paints);
        if (whole >= 0) return whole;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    return -1;
}

int FrameWatch::drawingsDuring(int ms) {
    const double until = nowMs() + ms;
    int paints = 0;
    while (nowMs() < until) {
        platform_->pump(0, 0, paints);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    return paints;
}

}  // namespace lumeokit::bench
