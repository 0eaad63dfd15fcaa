// The host under Wine: the host's own message loop sees each WM_PAINT of the editor's window go by:
// a frame is whole once the editor has handled a paint of its window at the frame's size and GDI has
// sent on what it drew.
#include "../editor_frame_watch.h"

#include "host/win32/editor_parent_parts.h"

namespace lumeokit::bench {

using namespace lumeokit::host;

namespace {

bool hasClientSize(HWND window, int width, int height) {
    RECT client{};
    return GetClientRect(window, &client) && client.right == width && client.bottom == height;
}

}  // namespace

struct FrameWatch::Platform {
    HostWindow& parent;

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

FrameWatch::FrameWatch(EditorParent& parent) : platform_(std::make_unique<Platform>(parent.parts().window)) {}
FrameWatch::~FrameWatch() = default;

// The message loop sees every paint.
const char* FrameWatch::unavailable() const { return nullptr; }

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
