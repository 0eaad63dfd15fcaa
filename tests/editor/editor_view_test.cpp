/*
 * Drives an Editor through its plug-in view interface and its poll, focus and paint calls, with a
 * fake model and a fake platform in place of the host's parameters and the real window. Tests act
 * on the editor or set its UI state by hand, then read the outcome from the editor itself, from
 * the call list in the model and from counters in the platform log. Model and log are shared with
 * the editor, so a change made by a test shows up at the next tick. Many cases need a successful
 * attach first; sizing queries and content scaling are also exercised without a window.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fakes.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "recording_canvas.h"
#include "updates/fake_platform.h"

namespace lumeokit {
namespace {

using namespace Steinberg;
using testing::FakeModel;
using testing::FakePlatform;
using testing::PlatformLog;

int parentWindow;  // any non-null address stands for the host's window

// Builds a fresh editor per test. Members are destroyed in reverse order of declaration, so the
// editor goes first, while the model and log it was built with still exist. Keep the editor
// declared last.
class EditorViewTest : public ::testing::Test {
protected:
    EditorViewTest() {
        auto fake = std::make_unique<FakePlatform>(log);
        // The raw pointer is taken before ownership moves into the editor. It lets tests switch
        // failures on and off, and is valid just as long as the editor lives.
        platform = fake.get();
        // owned() adopts the reference that new already holds; a plain assignment to IPtr would
        // add a second one and leak the editor.
        editor = owned(new Editor(model, nullptr, std::move(fake)));
    }

    bool attach() { return editor->attached(&parentWindow, kPlatformTypeHWND) == kResultOk; }
    ViewRect size() {
        ViewRect r;
        editor->getSize(&r);
        return r;
    }

    FakeModel model;
    PlatformLog log;
    FakePlatform* platform;
    IPtr<Editor> editor;
};

TEST_F(EditorViewTest, StartsAtTheDesignSizeAndAnswersItsInterfaces) {
    EXPECT_EQ(size().getWidth(), 360);
    EXPECT_EQ(size().getHeight(), 510);
    EXPECT_EQ(editor->canResize(), kResultFalse);
    EXPECT_EQ(editor->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ(editor->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(editor->isPlatformTypeSupported(nullptr), kResultFalse);
    IPlugViewContentScaleSupport* scaling = nullptr;
    // A successful query hands back a counted reference, hence the release below. The ASSERT stops
    // the test before a null pointer could be dereferenced.
    ASSERT_EQ(editor->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
              kResultOk);
    scaling->release();
}

TEST_F(EditorViewTest, OnSizeAcceptsOnlyTheDesignAspectWithinLimits) {
    // The design is 360 x 510, so a height should be width * 510 / 360. For 720 that gives 1020;
    // 1021 still passes as one pixel of rounding, while 1022 does not. For 172 the exact height is
    // 243.67, and 244 is accepted. 2689 x 3809 has the right shape but is wider than the largest
    // accepted width, 2688.
    const struct {
        int w, h;
        tresult expected;
    } cases[] = {
        {720, 1020, kResultOk}, {720, 1021, kResultOk},   {720, 1022, kResultFalse},
        {167, 237, kResultFalse}, {2689, 3809, kResultFalse}, {168, 238, kResultFalse},
        {172, 244, kResultOk},  {2688, 3808, kResultOk},  {540, 765, kResultOk},
    };
    ASSERT_TRUE(attach());
    for (const auto& c : cases) {
        // Accepted sizes carry over from case to case, so the reference for a refusal is read anew
        // each time. The refused 720 x 1022 must leave 720 x 1021 in place.
        const ViewRect before = size();
        ViewRect wanted(0, 0, c.w, c.h);
        EXPECT_EQ(editor->onSize(&wanted), c.expected) << c.w << " x " << c.h;
        const ViewRect after = size();
        if (c.expected == kResultOk) {
            EXPECT_EQ(after.getWidth(), c.w);
            // The height is kept as passed, not corrected to the exact aspect: 720 x 1021 stays
            // 1021 high.
            EXPECT_EQ(after.getHeight(), c.h);
        } else {
            EXPECT_EQ(after.getWidth(), before.getWidth()) << "refused sizes change nothing";
            EXPECT_EQ(after.getHeight(), before.getHeight());
        }
    }
    EXPECT_EQ(editor->onSize(nullptr), kResultFalse);
}

TEST_F(EditorViewTest, AcceptedSizeResizesTheWindowAndRepaintsButARepeatDoesNothing) {
    ASSERT_TRUE(attach());
    ViewRect wanted(0, 0, 720, 1020);
    ASSERT_EQ(editor->onSize(&wanted), kResultOk);
    EXPECT_EQ(log.resizes, (std::vector<std::pair<int, int>>{{720, 1020}}));
    EXPECT_EQ(log.repaints, 1);
    // Repeating the current size still reports success, but the counts stay at one window resize
    // and one repaint.
    ASSERT_EQ(editor->onSize(&wanted), kResultOk);
    EXPECT_EQ(log.resizes.size(), 1u);
    EXPECT_EQ(log.repaints, 1);
}

TEST_F(EditorViewTest, SizeChangeEndsARunningDrag) {
    ASSERT_TRUE(attach());
    // The drag is set directly in the UI state, without a press, so the model records just the
    // closing call for parameter 1.
    editor->ui().dragIndex = kControlMix;
    ViewRect wanted(0, 0, 720, 1020);
    ASSERT_EQ(editor->onSize(&wanted), kResultOk);
    EXPECT_EQ(editor->ui().dragIndex, kNoControl);
    EXPECT_EQ(model.calls, (std::vector<std::string>{"end 1"}));
}

TEST_F(EditorViewTest, CheckSizeConstraintClampsTheWidthAndDerivesTheHeight) {
    // The width is clamped to 168..2688 and the incoming height is ignored; left and top stay put.
    // For {10, 20, 3010, 20} the width 3000 becomes 2688, giving right 10 + 2688 = 2698 and bottom
    // 20 + 3808 = 3828. An inverted rectangle such as {5, 5, 0, 0} has width -5 and ends at the
    // minimum.
    const struct {
        ViewRect in, out;
    } cases[] = {
        {{0, 0, 100, 100}, {0, 0, 168, 238}},
        {{10, 20, 3010, 20}, {10, 20, 2698, 3828}},
        {{0, 0, 720, 5}, {0, 0, 720, 1020}},
        {{5, 5, 0, 0}, {5, 5, 173, 243}},
    };
    for (const auto& c : cases) {
        ViewRect r = c.in;
        EXPECT_EQ(editor->checkSizeConstraint(&r), kResultOk);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
    EXPECT_EQ(editor->checkSizeConstraint(nullptr), kInvalidArgument);
}

// Rectangles whose edges lie as far apart as 32 bits allow: widths and heights are taken in 64 bits,
// and an answer that would end beyond the 32-bit range keeps its size with the corner moved back.
TEST_F(EditorViewTest, ExtremeRectanglesAreMeasuredWithoutOverflow) {
    constexpr int32 lo = std::numeric_limits<int32>::min();
    constexpr int32 hi = std::numeric_limits<int32>::max();
    // From lo to hi the width is 2^32 - 1, which clamps to 2688; in 32 bits it would wrap to -1
    // and come out as 168. With left at hi, adding 168 would pass the range, so right becomes hi
    // and left hi - 168.
    const struct {
        ViewRect in, out;
    } constrained[] = {
        {{lo, 0, hi, 100}, {lo, 0, lo + 2688, 3808}},
        {{0, lo, 100, hi}, {0, lo, 168, lo + 238}},
        {{hi, 0, lo, 0}, {hi - 168, 0, hi, 238}},
        {{0, hi, 720, 0}, {0, hi - 1020, 720, hi}},
        {{hi - 10, hi - 10, hi, hi}, {hi - 168, hi - 238, hi, hi}},
    };
    for (const auto& c : constrained) {
        ViewRect r = c.in;
        EXPECT_EQ(editor->checkSizeConstraint(&r), kResultOk);
        EXPECT_EQ(std::vector<int32>({r.left, r.top, r.right, r.bottom}),
                  std::vector<int32>({c.out.left, c.out.top, c.out.right, c.out.bottom}))
            << c.in.left << ", " << c.in.top << ", " << c.in.right << ", " << c.in.bottom;
    }

    ASSERT_TRUE(attach());
    // Each would wrap to an accepted 720 x 1020 in 32 bits.
    const ViewRect refused[] = {
        {hi, hi, lo + 719, lo + 1019},
        {hi, 0, lo + 719, 1020},
        {0, hi, 720, lo + 1019},
    };
    for (ViewRect r : refused) EXPECT_EQ(editor->onSize(&r), kResultFalse) << r.left << ", " << r.top;
    // Still the design size: the refusals changed nothing, and the earlier checkSizeConstraint
    // calls adjusted just the rectangles they were given.
    EXPECT_EQ(size().getWidth(), 360);
    EXPECT_EQ(size().getHeight(), 510);
    // A far corner is no reason to refuse: the edges fit in 32 bits and the distance between them
    // is a plain 720 x 1020.
    ViewRect farAway(hi - 720, hi - 1020, hi, hi);
    EXPECT_EQ(editor->onSize(&farAway), kResultOk);
    EXPECT_EQ(size().getWidth(), 720);
}

// Records what the editor asks of the host's frame and answers as told.
struct FakeFrame : IPlugFrame {
    tresult answer = kResultOk;
    std::vector<std::pair<int, int>> requests;
    // Records the request without calling onSize on the view, so a size change seen after an
    // accepted request was made by the editor itself.
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect* r) override {
        requests.push_back({r->getWidth(), r->getHeight()});
        return answer;
    }
    tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
    // The frame lives on the test's stack, so references are not counted and release deletes
    // nothing.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

TEST_F(EditorViewTest, ContentScaleAsksTheHostThenResizes) {
    FakeFrame frame;
    editor->setFrame(&frame);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The request is the design size times the factor: 1.5 gives 540 x 765. 0.49, 8.5 and NaN are
    // turned down before the host hears of them, although 0.49 would give a width of about 176,
    // above the 168 minimum. 8.0 does reach the host, but 2880 exceeds the 2688 width limit, so
    // the call fails even though the frame agreed.
    const struct {
        float factor;
        tresult expected;
        int w, h;  // requested from the host; 0 when not asked
    } cases[] = {
        {2.0f, kResultOk, 720, 1020}, {0.5f, kResultOk, 180, 255}, {1.5f, kResultOk, 540, 765},
        {0.49f, kResultFalse, 0, 0},  {nan, kResultFalse, 0, 0},   {8.5f, kResultFalse, 0, 0},
        {8.0f, kResultFalse, 2880, 4080},
    };
    for (const auto& c : cases) {
        frame.requests.clear();
        EXPECT_EQ(editor->setContentScaleFactor(c.factor), c.expected) << c.factor;
        if (c.w == 0)
            EXPECT_TRUE(frame.requests.empty()) << c.factor;
        else
            EXPECT_EQ(frame.requests, (std::vector<std::pair<int, int>>{{c.w, c.h}})) << c.factor;
    }
    EXPECT_EQ(size().getWidth(), 540) << "the last accepted factor holds";
    EXPECT_EQ(size().getHeight(), 765);
    // The fixture's editor outlives this local frame, so the pointer must be cleared before the
    // test returns.
    editor->setFrame(nullptr);
}

TEST_F(EditorViewTest, ContentScalePassesTheHostsRefusalBack) {
    FakeFrame frame;
    frame.answer = kResultFalse;
    editor->setFrame(&frame);
    EXPECT_EQ(editor->setContentScaleFactor(2.0f), kResultFalse);
    // The size may change just after the host agrees; a refusal leaves the design size.
    EXPECT_EQ(size().getWidth(), 360);
    editor->setFrame(nullptr);
    EXPECT_EQ(editor->setContentScaleFactor(2.0f), kResultOk) << "without a frame the view resizes itself";
    EXPECT_EQ(size().getWidth(), 720);
}

TEST_F(EditorViewTest, AttachRefusesBadRequestsAndASecondWindow) {
    EXPECT_EQ(editor->attached(nullptr, kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(editor->attached(&parentWindow, nullptr), kResultFalse);
    EXPECT_EQ(editor->attached(&parentWindow, kPlatformTypeX11EmbedWindowID), kResultFalse);
    // The arguments are checked before anything is loaded, so three bad requests cost no artwork
    // load.
    EXPECT_EQ(log.artworkLoads, 0);
    ASSERT_TRUE(attach());
    EXPECT_FALSE(attach());
    EXPECT_EQ(log.windowsCreated, 1);
    EXPECT_TRUE(platform->hasWindow());
    EXPECT_EQ(editor->removed(), kResultOk);
    EXPECT_FALSE(platform->hasWindow());
    EXPECT_EQ(editor->artwork(), nullptr);
    EXPECT_TRUE(attach()) << "a removed editor attaches again";
    // Two loads for two successful attaches: the refused second window in between loaded nothing.
    EXPECT_EQ(log.artworkLoads, 2);
}

// Attaching goes through graphics, artwork and window in that order. Failing one stage at a time
// shows that later stages are not reached, and the last attach shows that no failed attempt leaves
// the editor looking attached.
TEST_F(EditorViewTest, AttachFailsCleanlyWithoutGraphicsArtworkOrWindow) {
    platform->graphics = false;
    EXPECT_FALSE(attach());
    EXPECT_EQ(log.artworkLoads, 0);
    platform->graphics = true;
    platform->artworkLoads = false;
    EXPECT_FALSE(attach());
    EXPECT_EQ(log.windowsCreated, 0);
    EXPECT_EQ(editor->artwork(), nullptr);
    platform->artworkLoads = true;
    platform->windowCreates = false;
    EXPECT_FALSE(attach());
    EXPECT_FALSE(platform->hasWindow());
    platform->windowCreates = true;
    EXPECT_TRUE(attach());
}

TEST_F(EditorViewTest, FirstTickAnnouncesEveryValueAndLaterTicksOnlyChanges) {
    using Events = std::vector<std::pair<AccessEvent, int32_t>>;
    ASSERT_TRUE(attach());
    editor->pollTick();
    // There are no earlier values to compare with on the first tick, so all three shown parameters
    // are announced, yet with a single repaint.
    EXPECT_EQ(log.events, (Events{{AccessEvent::kValueChange, 1}, {AccessEvent::kValueChange, 2},
                                  {AccessEvent::kValueChange, 3}}));
    EXPECT_EQ(log.repaints, 1);

    editor->pollTick();
    EXPECT_EQ(log.events.size(), 3u) << "an idle tick raises nothing";
    EXPECT_EQ(log.repaints, 1) << "and repaints nothing";

    model.values[kLowCutId] = 0.25;
    editor->pollTick();
    EXPECT_EQ(log.events.back(), std::make_pair(AccessEvent::kValueChange, 3));
    EXPECT_EQ(log.events.size(), 4u);
    EXPECT_EQ(log.repaints, 2);

    model.values[kBypassId] = 1.0;
    editor->pollTick();
    EXPECT_EQ(log.repaints, 2) << "bypass is not shown";

    model.undoable = true;
    editor->pollTick();
    EXPECT_EQ(log.events.size(), 4u) << "history changes repaint without a value event";
    EXPECT_EQ(log.repaints, 3);

    model.values[kMixId] = std::numeric_limits<double>::quiet_NaN();
    editor->pollTick();
    editor->pollTick();
    // NaN compares unequal even to itself, so the two ticks add one event each: 4 + 2 = 6.
    EXPECT_EQ(log.events.size(), 6u) << "a NaN value counts as changed on every tick";
}

TEST_F(EditorViewTest, AttachingAgainAnnouncesTheValuesAgain) {
    ASSERT_TRUE(attach());
    editor->pollTick();
    // Removal forgets the values last announced. Without that, the unchanged model would raise no
    // events for the new window.
    editor->removed();
    log.events.clear();
    ASSERT_TRUE(attach());
    editor->pollTick();
    EXPECT_EQ(log.events.size(), 3u);
}

TEST_F(EditorViewTest, FocusRulesOfTheWindow) {
    ASSERT_TRUE(attach());
    editor->focusGained();
    EXPECT_EQ(editor->ui().focusIndex, kControlDecay) << "focus arriving selects the Decay knob";
    // Focus is moved off Decay to show that a second arrival keeps an existing selection.
    editor->ui().focusIndex = kControlHelp;
    editor->focusGained();
    EXPECT_EQ(editor->ui().focusIndex, kControlHelp);

    // A reference to the editor's live state, so the checks after focusLost see what the editor
    // changed.
    UiState& ui = editor->ui();
    ui.menuOpen = true;
    ui.focusCuesVisible = true;
    ui.updateStatus = UpdateStatus::Checking;
    ui.dragIndex = kControlDecay;
    editor->focusLost();
    EXPECT_FALSE(ui.menuOpen);
    EXPECT_FALSE(ui.focusCuesVisible);
    EXPECT_EQ(ui.updateStatus, UpdateStatus::Idle);
    EXPECT_EQ(ui.dragIndex, kNoControl);
    EXPECT_EQ(model.calls, (std::vector<std::string>{"end 2"}));

    ui.aboutOpen = true;
    editor->focusLost();
    EXPECT_TRUE(ui.aboutOpen) << "an open About panel stays open";

    EXPECT_EQ(editor->onFocus(true), kResultOk);
    EXPECT_EQ(log.focusRequests, 1);
    EXPECT_EQ(editor->onFocus(false), kResultOk);
    // Losing focus through onFocus asks the platform for nothing; the count stays at one.
    EXPECT_EQ(log.focusRequests, 1);
}

TEST_F(EditorViewTest, RemovalEndsTheDragAndDropsEverything) {
    ASSERT_TRUE(attach());
    editor->ui().dragIndex = kControlLowCut;
    editor->ui().menuOpen = true;
    testing::RecordingDevice device;
    editor->paint(device);
    // The device keeps a running total. Two layers come from the first paint, and the total of 4
    // below shows that removal dropped them instead of reusing them.
    EXPECT_EQ(device.layersCreated.size(), 2u);
    editor->removed();
    EXPECT_EQ(model.calls, (std::vector<std::string>{"end 3"}));
    EXPECT_EQ(log.captureReleases, 1);
    EXPECT_EQ(editor->artwork(), nullptr);
    ASSERT_TRUE(attach());
    editor->paint(device);
    EXPECT_EQ(device.layersCreated.size(), 4u) << "both layers are built again after attaching";
}

// Stands outside the fixture because the editor here needs the update services as a fourth
// argument. They are declared before the editor and so are destroyed after it.
TEST(EditorUpdatePollTest, AFinishedCheckIsAdoptedOnceAndAnnounced) {
    using Events = std::vector<std::pair<AccessEvent, int32_t>>;
    orvex::updates::testing::FakePlatform services;
    services.transport.answers = false;  // the request fails, so the check ends as Failed
    FakeModel model;
    PlatformLog log;
    IPtr<Editor> editor = owned(new Editor(model, nullptr, std::make_unique<FakePlatform>(log), &services.platform));
    ASSERT_EQ(editor->attached(&parentWindow, kPlatformTypeHWND), kResultOk);
    // The first tick announces the parameter values; it is spent here and the log reset, so later
    // counts belong to the update check alone.
    editor->pollTick();
    log.events.clear();
    log.repaints = 0;

    // Starting the check just queues work on the fake scheduler. Nothing finishes until
    // runPending, which lets the test tick once while the check is still running.
    ASSERT_TRUE(editor->updateChecker().start(orvex::updates::kThisRelease));
    editor->ui().menuOpen = true;
    editor->ui().updateStatus = UpdateStatus::Checking;
    editor->pollTick();
    EXPECT_EQ(editor->ui().updateStatus, UpdateStatus::Checking);
    EXPECT_TRUE(log.events.empty()) << "nothing to tell while the check runs";
    EXPECT_EQ(log.repaints, 0);

    services.scheduler.runPending();
    // Finishing the check does not by itself update the UI; the next tick picks up the result,
    // raises the two events and repaints once.
    editor->pollTick();
    EXPECT_EQ(editor->ui().updateStatus, UpdateStatus::Failed);
    EXPECT_EQ(log.events, (Events{{AccessEvent::kReorder, 0}, {AccessEvent::kNameChange, 11}}));
    EXPECT_EQ(log.repaints, 1);

    editor->pollTick();
    EXPECT_EQ(log.events.size(), 2u) << "a shown result is not polled again";
    EXPECT_EQ(editor->ui().updateStatus, UpdateStatus::Failed);
}

}  // namespace
}  // namespace lumeokit
