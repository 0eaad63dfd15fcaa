// The built module's editor on X11 through a host's parent window, run loop and frame: attaching and
// removing in the orders hosts use, the run loop's handlers, and screenshots with pixel probes.
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "x11_editor_fixture.h"

namespace lumeokit::testing {
namespace {

using EditorWindowTest = X11EditorTest;

// Flattens a rectangle to left, top, right, bottom, so that one comparison covers all four edges
// and a mismatch prints their numbers.
std::vector<int32> corners(const ViewRect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST_F(EditorWindowTest, AttachesAsAnXembedChildAndGivesTheRunLoopBackOnRemoval) {
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    // Refused before the first attach, so the attach below also shows that a refusal leaves the
    // view usable.
    EXPECT_EQ(view->attached(parent.handle(), kPlatformTypeHWND), kResultFalse);

    ASSERT_EQ(attach(), kResultOk);
    const Window child = editorWindow();
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(parent.hasXembedInfo(child)) << "the server has the XEmbed information when attached returns";
    EXPECT_EQ(loop.eventHandlers(), 1u);
    // The interval is in milliseconds: 33 gives about 30 ticks a second.
    EXPECT_EQ(loop.timerIntervals(), std::vector<Linux::TimerInterval>{33});

    // A second child would not only leak: editorWindow() returns 0 unless the parent has exactly
    // one child, so later probes would lose the window.
    EXPECT_EQ(attach(), kResultFalse) << "a second attach while attached";
    EXPECT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(loop.eventHandlers(), 1u);
    pump(200);

    // Nothing pumps the loop between this call and the checks, so removed itself must have
    // unregistered the handler and timer and destroyed the window by the time it returns.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(loop.eventHandlers(), 0u);
    EXPECT_TRUE(loop.timerIntervals().empty());
    EXPECT_TRUE(parent.children().empty());

    ASSERT_EQ(attach(), kResultOk) << "attached again after removed";
    EXPECT_EQ(parent.children().size(), 1u);
    EXPECT_EQ(loop.eventHandlers(), 1u);
}

TEST_F(EditorWindowTest, WithoutARunLoopAttachFailsAndLeavesNothing) {
    // This frame exists but offers no run loop. It lives on the stack, so the view must be given
    // another frame, or none, before the test ends; TearDown still uses the view after that.
    Frame bare(nullptr);
    ASSERT_EQ(view->setFrame(&bare), kResultTrue);
    EXPECT_EQ(attach(), kResultFalse);
    EXPECT_TRUE(parent.children().empty());
    ASSERT_EQ(view->setFrame(nullptr), kResultTrue);
    EXPECT_EQ(attach(), kResultFalse) << "no frame at all";
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t{0x7FFFFFF}), kPlatformTypeX11EmbedWindowID),
              kResultFalse);

    ASSERT_EQ(view->setFrame(&frame), kResultTrue);
    // With the run loop in place, the window id is all that is wrong with this call, so the
    // refusal cannot come from a missing loop as it could above. The checks after it show that no
    // handler or timer stays registered for the failed attach.
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t{0x7FFFFFF}), kPlatformTypeX11EmbedWindowID),
              kResultFalse)
        << "no such window";
    EXPECT_EQ(loop.eventHandlers(), 0u);
    EXPECT_TRUE(loop.timerIntervals().empty());
    EXPECT_EQ(attach(), kResultOk);
}

TEST_F(EditorWindowTest, AHostDestroyingTheParentFirstLeavesRemovedAndANewAttachWorking) {
    ASSERT_EQ(attach(), kResultOk);
    pump(100);
    // The X server destroys child windows with their parent, so the editor's window is already
    // gone when removed is called.
    parent.destroy();
    pump(100);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(loop.eventHandlers(), 0u);

    // The same again, with removed before the run loop saw the window go.
    X11Parent second(800, 1100);
    ASSERT_EQ(view->attached(second.handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    second.destroy();
    EXPECT_EQ(view->removed(), kResultOk);
    X11Parent third(800, 1100);
    ASSERT_EQ(view->attached(third.handle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    pump(100);
    const auto kids = third.children();
    ASSERT_EQ(kids.size(), 1u);
    // The probe at 10, 10 lies in the header, so it proves that the editor painted and not just
    // that a window exists. It reads through the third parent because shot() looks at the
    // fixture's own parent, whose window was destroyed above.
    EXPECT_TRUE(closeTo(WindowImage(third.display, kids[0], 360, 510).rgb(10, 10), 0x24292A, 2));
}

// Hosts that let the user enlarge the window around a view that cannot be resized fix its size once
// the view asks for the size it has.
TEST_F(EditorWindowTest, OnceAttachedTheViewAsksTheHostOnceForTheSizeItHas) {
    EXPECT_EQ(view->canResize(), kResultFalse);
    // Set before the attach, so that the host's answer to the very first request is covered. A
    // view that met each onSize with a new request would raise the count checked below.
    frame.answersWithOnSize = true;
    ASSERT_EQ(attach(), kResultOk);
    pump(300);
    ASSERT_EQ(frame.resizes.size(), 1u) << "one request; the host's onSize with that size asks nothing more";
    EXPECT_EQ(corners(frame.resizes[0]), corners({0, 0, 360, 510}));

    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)), kResultOk);
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), kResultOk);
    // queryInterface added a reference; TearDown expects the view's last release to return 0, so
    // this one has to be given back.
    scaling->release();
    ASSERT_EQ(view->removed(), kResultOk);
    ASSERT_EQ(attach(), kResultOk);
    pump(300);
    ASSERT_EQ(frame.resizes.size(), 3u) << "the scale's request, then one for the attach again";
    // Request 0 came from the first attach, 1 from the scale and 2 from the new attach. Its 720 by
    // 1020 is 360 by 510 doubled, so the scale outlives removed.
    EXPECT_EQ(corners(frame.resizes[2]), corners({0, 0, 720, 1020}));
    EXPECT_EQ(view->canResize(), kResultFalse);
}

// A host may size the editor's window larger than the view without onSize; what lies outside the
// view is the panel colour, also after another window covered it and went away.
TEST_F(EditorWindowTest, AWindowLargerThanTheViewIsFilledOutsideItAfterEveryExposure) {
    constexpr uint32_t kPanel = 0x162228;
    ASSERT_EQ(attach(), kResultOk);
    pump(100);
    struct Size {
        int width, height;
    };
    // One size is only wider than the view, one only taller and one both, so the strip on the
    // right and the strip below are each tested alone and then together.
    for (const Size size : {Size{419, 510}, Size{360, 600}, Size{500, 700}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        XResizeWindow(parent.display, editorWindow(), size.width, size.height);
        XSync(parent.display, False);
        pump(100);
        // A window of another program over the editor, then gone.
        XSetWindowAttributes attributes{};
        // Override redirect keeps a window manager from placing or delaying the cover. At 600 by
        // 800 it is larger than the biggest editor size here, and its magenta matches neither
        // expected colour, so leftovers would show.
        attributes.override_redirect = True;
        attributes.background_pixel = 0xFF00FF;
        const Window cover = XCreateWindow(parent.display, DefaultRootWindow(parent.display), 0, 0, 600, 800, 0,
                                           CopyFromParent, InputOutput, CopyFromParent,
                                           CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(parent.display, cover);
        XSync(parent.display, False);
        pump(100);
        XDestroyWindow(parent.display, cover);
        XSync(parent.display, False);

        const WindowImage image = shot(size.width, size.height);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image.rgb(10, 10), 0x24292Au) << "the view is drawn as before";
        for (const auto& [x, y] : {std::pair{360, 5}, std::pair{size.width - 1, 300}, std::pair{10, 510},
                                   std::pair{size.width - 1, size.height - 1}}) {
            // The four points serve all three sizes, and those that do not apply are skipped. At
            // 419 x 510 the point 10, 510 is below the window, leaving three; at 360 x 600 the
            // point 360, 5 is off the window and 359, 300 is inside the view, leaving two; at 500
            // x 700 all four count.
            const bool outsideView = x >= 360 || y >= 510;
            if (!outsideView || x >= size.width || y >= size.height) continue;
            EXPECT_EQ(image.rgb(x, y), kPanel) << std::hex << image.rgb(x, y) << std::dec << " at " << x << ", " << y;
        }
    }
}

TEST_F(EditorWindowTest, ScreenshotsShowHeaderAccentAndArtworkAtBothScales) {
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)), kResultOk);
    ASSERT_EQ(attach(), kResultOk);

    for (int scale : {1, 2}) {
        if (scale == 2) {
            // The scale changes while the editor is attached, so the open window has to follow it
            // without being removed first.
            ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultOk);
            ASSERT_FALSE(frame.resizes.empty());
            EXPECT_EQ(frame.resizes.back().getWidth(), 720);
        }
        const int w = 360 * scale, h = 510 * scale;
        XWindowAttributes attributes{};
        // The size is asked of the X server, so the window itself must have changed, not just the
        // view's idea of its size.
        ASSERT_TRUE(XGetWindowAttributes(parent.display, editorWindow(), &attributes));
        ASSERT_EQ(attributes.width, w);
        ASSERT_EQ(attributes.height, h);

        const WindowImage image = shot(w, h);
        ASSERT_TRUE(image.ok());
        // Saved before the probes, so the picture is there to look at when one of them fails.
        EXPECT_TRUE(image.save(LUMEO_SCREENSHOT_DIR, "editor-" + std::to_string(w) + "x" + std::to_string(h) + ".png"));

        lumeokit::testing::expectEditorPixels(image, w, scale);
    }
    scaling->release();
}

}  // namespace
}  // namespace lumeokit::testing
