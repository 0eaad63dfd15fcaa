// lumeo-editor-timing MODULE CASE: one editor session of a host in this fresh process, timed as the
// user sees it, with the module's libraries not yet loaded. CASE is one of
//   open-1x     from loading the module to the first whole frame in the window;
//   open-2x     the same with the host setting content scale 2 before it attaches the view;
//   rescale-2x  an open editor at scale 1 set to scale 2, to the next whole frame at the new size.
// The host's steps are those of a host opening an editor: load, factory, instance, createView, frame,
// attached, then its own loop. A frame is whole once the window has received every pixel of it.
// Prints "ms=<the case's time> load=<module loaded> attach=<attached returned> idle=<drawings>",
// the last the drawings the editor sent in half a second while nothing changed.
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/design.h"
#include "editor_frame_watch.h"
#include "host/host.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

using namespace lumeokit::host;
using namespace lumeokit::bench;
using namespace Steinberg;

namespace {

constexpr int kWidth = static_cast<int>(lumeokit::kDesignWidth);
constexpr int kHeight = static_cast<int>(lumeokit::kDesignHeight);
constexpr int kFrameTimeoutMs = 5000;
// Past the editor's first polling tick, which draws the values it has not seen yet.
constexpr int kSettleMs = 150;
constexpr int kIdleMs = 500;

int fail(const char* what) {
    std::fprintf(stderr, "lumeo-editor-timing: %s\n", what);
    return 1;
}

bool setScale(IPlugView& view, float factor) {
    IPlugViewContentScaleSupport* scaling = nullptr;
    if (view.queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) != kResultOk)
        return false;
    const bool set = scaling->setContentScaleFactor(factor) == kResultOk;
    scaling->release();
    return set;
}

struct Times {
    double load = 0, attach = 0, frame = -1, rescaleStart = 0;
    int idle = -1;
};

// Everything after the module's factory: the instance, its editor and the case's frames.
const char* session(IPluginFactory& factory, EditorParent& parent, FrameWatch& watch, const std::string& kase,
                    double start, Times& times) {
    Instance instance(&factory);
    if (!instance.ok()) return "no instance could be created";
    IPlugView* view = instance.controller->createView("editor");
    if (!view) return "the controller made no editor";
    const char* problem = nullptr;
    const int scale = kase == "open-2x" ? 2 : 1;
    if (scale == 2 && !setScale(*view, 2.0f)) problem = "the editor refused content scale 2";
    if (!problem && parent.attach(*view) != kResultOk) problem = "the editor could not be attached";
    if (!problem) {
        times.attach = nowMs() - start;
        const double whole = watch.waitForFrame(kWidth * scale, kHeight * scale, kFrameTimeoutMs);
        if (whole < 0) problem = "no whole frame reached the window";
        times.frame = whole - start;
    }
    if (!problem && kase == "rescale-2x") {
        watch.drawingsDuring(kSettleMs);
        const double asked = nowMs();
        if (!setScale(*view, 2.0f)) problem = "the editor refused content scale 2";
        const double whole = problem ? -1 : watch.waitForFrame(2 * kWidth, 2 * kHeight, kFrameTimeoutMs);
        if (!problem && whole < 0) problem = "no whole frame at scale 2 reached the window";
        times.frame = whole - asked;
    }
    if (!problem) {
        watch.drawingsDuring(kSettleMs);
        times.idle = watch.drawingsDuring(kIdleMs);
    }
    parent.detach(*view);
    view->release();
    return problem;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kase = argc == 3 ? argv[2] : "";
    if (kase != "open-1x" && kase != "open-2x" && kase != "rescale-2x") {
        std::fprintf(stderr, "usage: lumeo-editor-timing MODULE open-1x|open-2x|rescale-2x\n");
        return 2;
    }
    EditorParent parent;
    if (const char* reason = parent.unavailable()) return fail(reason);
    FrameWatch watch(parent);
    if (const char* reason = watch.unavailable()) return fail(reason);
    const std::string path = EditorParent::modulePath(argv[1]);

    Times times;
    const double start = nowMs();
    Module module(path);
    times.load = nowMs() - start;
    IPluginFactory* factory = enterAndTakeFactory(module, path);
    if (!factory) return 1;
    const char* problem = session(*factory, parent, watch, kase, start, times);
    factory->release();
    module.exit();
    if (problem) return fail(problem);
    std::printf("ms=%.2f load=%.2f attach=%.2f idle=%d\n", times.frame, times.load, times.attach, times.idle);
    return 0;
}
