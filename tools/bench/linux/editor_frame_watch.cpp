// The host on X11: the editor's drawing seen through the server's damage reports on the parent, which
// include what is drawn into its children: a frame is whole once every pixel of it was drawn.
#include "../editor_frame_watch.h"

#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/linux/editor_parent_parts.h"

namespace lumeokit::bench {

using namespace Steinberg;
using namespace lumeokit::host;

namespace {

// Each round of the host's loop is this long at most, so that a finished frame ends the wait soon.
constexpr int kRoundMs = 2;

}  // namespace

// Reads the damage reports whenever the host's connection is readable, as the host's loop calls it.
class DamageReader final : public Linux::IEventHandler {
public:
    DamageReader(Display* display, int damageEvent) : display_(display), damageEvent_(damageEvent) {}

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { read(); }

    void read() {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != damageEvent_ + XDamageNotify) continue;
            const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            ++drawings;
            cover(area.x, area.y, area.x + area.width, area.y + area.height);
        }
    }

    // Starts counting again for a frame of this size.
    void expect(int width, int height) {
        width_ = width;
        height_ = height;
        covered_.assign(static_cast<size_t>(width) * height, 0);
        uncovered_ = static_cast<size_t>(width) * height;
        drawings = 0;
        wholeAt = -1;
    }

    int drawings = 0;
    double wholeAt = -1;  // when the last missing pixel of the frame was drawn

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IEventHandler)
        QUERY_INTERFACE(iid, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    void cover(int left, int top, int right, int bottom) {
        left = std::max(left, 0), top = std::max(top, 0);
        right = std::min(right, width_), bottom = std::min(bottom, height_);
        for (int y = top; y < bottom; ++y) {
            uint8_t* row = covered_.data() + static_cast<size_t>(y) * width_;
            uncovered_ -= right - left - std::count(row + left, row + right, 1);
            std::memset(row + left, 1, right - left);
        }
        if (uncovered_ == 0 && wholeAt < 0 && width_ > 0) wholeAt = nowMs();
    }

    Display* display_;
    int damageEvent_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> covered_;
    size_t uncovered_ = 0;
};

struct FrameWatch::Platform {
    explicit Platform(EditorParent::Parts& parts) : parent(parts.window), loop(parts.loop) {
        int errorBase = 0;
        if (!parent.ok() || !XDamageQueryExtension(parent.display, &damageEvent, &errorBase)) return;
        damage = XDamageCreate(parent.display, parent.window, XDamageReportRawRectangles);
        XSync(parent.display, False);
        reader = std::make_unique<DamageReader>(parent.display, damageEvent);
        reader->read();  // the parent's own first drawing
        loop.registerEventHandler(reader.get(), ConnectionNumber(parent.display));
    }
    ~Platform() {
        if (reader) loop.unregisterEventHandler(reader.get());
        if (damage) XDamageDestroy(parent.display, damage);
    }

    X11Parent& parent;
    RunLoop& loop;
    int damageEvent = 0;
    Damage damage = 0;
    std::unique_ptr<DamageReader> reader;
};

FrameWatch::FrameWatch(EditorParent& parent) : platform_(std::make_unique<Platform>(parent.parts())) {}
FrameWatch::~FrameWatch() = default;

const char* FrameWatch::unavailable() const {
    return platform_->reader ? nullptr : "the X server has no DAMAGE extension: the editor's frames cannot be seen";
}

double FrameWatch::waitForFrame(int width, int height, int timeoutMs) {
    DamageReader& reader = *platform_->reader;
    reader.expect(width, height);
    const double until = nowMs() + timeoutMs;
    while (reader.wholeAt < 0 && nowMs() < until) {
        reader.read();  // what came in with the replies of the host's own requests
        platform_->loop.run(kRoundMs);
    }
    return reader.wholeAt;
}

int FrameWatch::drawingsDuring(int ms) {
    DamageReader& reader = *platform_->reader;
    reader.expect(0, 0);
    platform_->loop.run(ms);
    reader.read();
    return reader.drawings;
}

}  // namespace lumeokit::bench
