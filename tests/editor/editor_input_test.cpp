// Pointer, wheel and keyboard scripts against a fake model and platform: the gestures the model sees,
// focus and overlay changes, events, repaints and opened addresses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "editor/accessible_model.h"
#include "editor/editor.h"
#include "editor/editor_input.h"
#include "fakes.h"
#include "product/product.h"
#include "updates/fake_platform.h"

namespace lumeokit {
namespace {

using namespace Steinberg;
using testing::FakeModel;
using testing::FakePlatform;
using testing::PlatformLog;
using Calls = std::vector<std::string>;
using Events = std::vector<std::pair<AccessEvent, int32_t>>;

// Its address serves as the parent handed to attached; the value is not read here.
int parentWindow;

constexpr PointF kDecayCentre{180, 215};
constexpr PointF kMixCentre{104, 383};
constexpr PointF kUndoCentre{274, 16};
constexpr PointF kHelpCentre{338, 16};
constexpr PointF kEmptyHeader{150, 16};

// The middle of a menu row: rows start at y 101, are 31 apart and 29 high. Report an issue gives
// 101 + 31 + 14 = 146, and Download 101 + 155 + 14 = 270. The row must exist in the current state,
// or the press lands on something else.
PointF menuRow(ControlIndex i) { return {200, 101 + 31.0f * (i - kControlUserGuide) + 14}; }

// Drives an Editor whose model and platforms are fakes. The model writes down gestures and
// commands as text, the log collects accessibility events, repaints, captures and opened
// addresses, and services decides how an update check is started and answered.
class EditorInputTest : public ::testing::Test {
protected:
    EditorInputTest() {
        auto fake = std::make_unique<FakePlatform>(log);
        // Kept before the editor takes ownership, so that a test can still change Shift and the
        // keyboard focus.
        platform = fake.get();
        editor = owned(new Editor(model, nullptr, std::move(fake), &services.platform));
        EXPECT_EQ(editor->attached(&parentWindow, kPlatformTypeHWND), kResultOk);
        platform->keyboardFocus = true;
        services.transport.answers = false;  // a check that runs ends as Failed
    }
    ~EditorInputTest() override {
        editor->removed();
        // Only one check may be under way in the process: let a started worker finish.
        if (services.scheduler.pending) services.scheduler.runPending();
    }

    // These helpers return references, so a test can set a state or value directly. Such a write
    // makes no gesture, event or repaint, which keeps the logs free for the input under test.
    UiState& ui() { return editor->ui(); }
    double& decay() { return model.values[kDecayId]; }
    double& mix() { return model.values[kMixId]; }
    // Forgets what happened so far, so that a script's own effects stand alone.
    void clearLogs() {
        // Captures, focus requests and opened addresses are left as they are. Tests that look at
        // those compare with an earlier count or expect the whole list.
        model.calls.clear();
        log.events.clear();
        log.repaints = 0;
    }
    void press(PointF p) { editor->pointerPressed(p); }
    void move(PointF p) { editor->pointerMoved(p); }
    void release() { editor->endDrag(); }
    // The false is the flag for Control or Alt; tests that need it set call handleKey directly.
    bool key(Key k, bool shift = false) { return editor->handleKey(k, false, shift); }
    // Takes the same path as a user, so it moves the focus and writes events. Scripts that compare
    // events or calls clear the logs afterwards.
    void openMenu() {
        editor->activateControl(kControlHelp);
        ASSERT_TRUE(ui().menuOpen);
    }
    // The About panel is reached through its menu row, which is enabled only while the menu is
    // open.
    void openAbout() {
        openMenu();
        editor->activateControl(kControlAbout);
        ASSERT_TRUE(ui().aboutOpen);
    }

    // Members are destroyed from the last to the first, so the editor goes before the model, log
    // and services it refers to. Keep it declared last.
    FakeModel model;
    PlatformLog log;
    FakePlatform* platform;
    orvex::updates::testing::FakePlatform services;
    IPtr<Editor> editor;
};

TEST_F(EditorInputTest, DragOffsetsFromThePressPointSetTheValue) {
    // A full range is 160 upwards or 640 to the right, and both parts add up: 320 / 640 + 40 / 160
    // = 0.75. Shift makes the offset count a tenth, so 160 up moves 0.5 to 0.6. Results are
    // clamped to 0..1, so 400 down from 0.5 ends at 0.
    const struct {
        double start;
        float dx, dy;  // upwards positive
        bool shift;
        double expected;
    } cases[] = {
        {0.0, 0, 160, false, 1.0},  {0.5, 0, 80, false, 1.0},  {0.0, 640, 0, false, 1.0},
        {0.0, 320, 40, false, 0.75}, {0.5, 0, 160, true, 0.6}, {0.5, 0, -400, false, 0.0},
        {0.3, -80, 0, false, 0.175},
    };
    for (const auto& c : cases) {
        decay() = c.start;
        clearLogs();
        press(kDecayCentre);
        platform->shift = c.shift;
        // Moving in two steps shows that the value follows the offset from the press and is not
        // summed per move: from 0.3 and 80 to the left, 0.3 - 80 / 640 = 0.175, where adding both
        // offsets would give 0.1125.
        move({kDecayCentre.x + c.dx / 2, kDecayCentre.y - c.dy / 2});
        move({kDecayCentre.x + c.dx, kDecayCentre.y - c.dy});
        release();
        platform->shift = false;
        EXPECT_NEAR(decay(), c.expected, 1e-6) << c.start << " moved " << c.dx << ", " << c.dy;
        // The number in a call is the parameter id, not the control index: Decay is control 0 but
        // parameter 2.
        EXPECT_EQ(model.calls, (Calls{"begin 2", "change 2", "change 2", "end 2"})) << "one gesture per drag";
    }
}

TEST_F(EditorInputTest, PressStartsADragWithoutChangingTheValueAndReleaseEndsIt) {
    decay() = 0.4;
    press(kDecayCentre);
    EXPECT_EQ(ui().dragIndex, kControlDecay);
    // Pressing a knob also gives it the focus, so that keys and the host's wheel then act on it.
    EXPECT_EQ(ui().focusIndex, kControlDecay);
    EXPECT_EQ(log.captures, 1);
    EXPECT_EQ(model.calls, (Calls{"begin 2"}));
    EXPECT_EQ(decay(), 0.4);
    // The point lies on Redo, which would be hovered if no drag were running.
    move({300, 10});  // a drag goes on over the header and does not hover
    EXPECT_EQ(ui().hoverIndex, kNoControl);
    release();
    EXPECT_EQ(ui().dragIndex, kNoControl);
    EXPECT_EQ(log.captureReleases, 1);
    // Releasing the capture brings a second notice on a real platform. It must neither close the
    // gesture twice nor release the capture again.
    release();  // the capture change that follows finds no drag
    EXPECT_EQ(model.calls, (Calls{"begin 2", "change 2", "end 2"}));
}

TEST_F(EditorInputTest, ShiftDuringADragRescalesTheWholeOffsetAtOnce) {
    decay() = 0.2;
    press(kDecayCentre);
    move({180, 135});  // 80 up
    EXPECT_NEAR(decay(), 0.7, 1e-9);
    platform->shift = true;
    // The pointer stays where it is and only Shift differs. The 80 up since the press count 0.5
    // without Shift and 0.05 with it, so the value jumps from 0.7 to 0.25 and back.
    move({180, 135});
    EXPECT_NEAR(decay(), 0.25, 1e-9);
    platform->shift = false;
    move({180, 135});
    EXPECT_NEAR(decay(), 0.7, 1e-9);
    release();
}

TEST_F(EditorInputTest, EscapeDuringADragRestoresTheStartValueAsOneGesture) {
    mix() = 0.3;
    press(kMixCentre);
    move({104, 303});
    EXPECT_NEAR(mix(), 0.8, 1e-9);
    EXPECT_TRUE(key(Key::kEscape));
    // The stored start value is written back, so it is compared exactly. That write comes before
    // the end of the gesture, as the second change in the list below.
    EXPECT_EQ(mix(), 0.3);
    EXPECT_EQ(ui().dragIndex, kNoControl);
    EXPECT_EQ(log.captureReleases, 1);
    EXPECT_EQ(model.calls, (Calls{"begin 1", "change 1", "change 1", "end 1"}));
    // The button may still be down after Escape; these late moves and the release must not start
    // or end anything, so the list stays at four calls.
    move({104, 200});
    release();
    EXPECT_EQ(mix(), 0.3) << "the drag is over";
    EXPECT_EQ(model.calls.size(), 4u);
    EXPECT_FALSE(key(Key::kEscape)) << "Escape without drag or menu is not handled";
}

TEST_F(EditorInputTest, WheelChangesTheKnobUnderThePointerOrElseTheFocusedOne) {
    mix() = 0.5;
    // Switched on beforehand to show that the wheel hides the focus cues, whereas a handled key
    // shows them.
    ui().focusCuesVisible = true;
    // One step is 0.01, or 0.001 with Shift, so two steps down with Shift take 0.51 to 0.508. The
    // turn also moves the focus to the knob under the pointer.
    editor->applyWheel(1, kMixCentre);
    EXPECT_NEAR(mix(), 0.51, 1e-12);
    EXPECT_EQ(ui().focusIndex, kControlMix);
    EXPECT_FALSE(ui().focusCuesVisible);
    // Events number the controls from 1: Mix is control 1 and so child 2.
    EXPECT_EQ(log.events.back(), std::make_pair(AccessEvent::kFocus, 2));
    platform->shift = true;
    editor->applyWheel(-2, kMixCentre);
    EXPECT_NEAR(mix(), 0.508, 1e-12);
    platform->shift = false;

    decay() = 0.5;
    clearLogs();
    // Half a step adds 0.005 to 0.508. Undo under the pointer takes no wheel, so the turn goes to
    // Mix, which still has the focus.
    editor->applyWheel(0.5, kUndoCentre);  // fine-resolution wheel over a button
    EXPECT_NEAR(mix(), 0.513, 1e-12) << "the focused knob changes";
    EXPECT_EQ(decay(), 0.5);
    EXPECT_EQ(model.calls, (Calls{"begin 1", "change 1", "end 1"}));

    mix() = 0.995;
    editor->applyWheel(3, kMixCentre);
    EXPECT_EQ(mix(), 1.0) << "clamped";

    ui().focusIndex = kControlHelp;
    clearLogs();
    editor->applyWheel(1, kUndoCentre);
    EXPECT_TRUE(model.calls.empty()) << "no knob focused: nothing";
    openMenu();
    clearLogs();
    // Without the menu this point would turn Decay; the open menu stops the wheel altogether.
    editor->applyWheel(1, kDecayCentre);
    EXPECT_TRUE(model.calls.empty()) << "nothing with the menu open";
}

TEST_F(EditorInputTest, HostWheelChangesTheFocusedKnobOnly) {
    model.values[kLowCutId] = 0.5;
    // The host passes no pointer position, so only the focused control counts, and a button there
    // means the wheel is declined.
    ui().focusIndex = kControlRedo;
    EXPECT_EQ(editor->onWheel(1), kResultFalse);
    ui().focusIndex = kControlLowCut;
    EXPECT_EQ(editor->onWheel(2), kResultOk);
    EXPECT_NEAR(model.values[kLowCutId], 0.52, 1e-12);
    openMenu();
    // Set again because opening the menu moved the focus to its first row. The return value
    // depends on the focused knob and the About panel but not on the menu: the call is accepted,
    // yet no gesture follows.
    ui().focusIndex = kControlLowCut;
    clearLogs();
    EXPECT_EQ(editor->onWheel(1), kResultOk) << "accepted although the open menu stops it";
    EXPECT_TRUE(model.calls.empty());
    editor->activateControl(kControlAbout);
    ui().focusIndex = kControlLowCut;
    EXPECT_EQ(editor->onWheel(1), kResultFalse);
}

TEST_F(EditorInputTest, ANonFiniteWheelDistanceChangesNothing) {
    model.values[kLowCutId] = 0.5;
    ui().focusIndex = kControlLowCut;
    ui().focusCuesVisible = true;
    clearLogs();
    // A distance that is not finite has to be turned away before anything else happens. With the
    // pointer over Mix, a normal turn would move the focus there and hide the cues, so both are
    // checked as well as the values.
    for (float distance : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(editor->onWheel(distance), kInvalidArgument) << distance;
        editor->applyWheel(distance, kMixCentre);
    }
    EXPECT_EQ(model.values[kLowCutId], 0.5);
    EXPECT_EQ(mix(), 1.0);
    EXPECT_TRUE(model.calls.empty()) << "no gesture at all";
    EXPECT_EQ(ui().focusIndex, kControlLowCut);
    EXPECT_TRUE(ui().focusCuesVisible);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(EditorInputTest, KeysOnAKnobStepItOneGesturePerPress) {
    // Arrows step by 0.01, or 0.001 with Shift, and Home and End go to the ends of the range.
    // Return and Space do nothing on a knob and are reported as not handled, so the host can use
    // them.
    const struct {
        Key key;
        bool shift;
        bool handled;
        double expected;
    } cases[] = {
        {Key::kUp, false, true, 0.51},   {Key::kRight, false, true, 0.51}, {Key::kDown, false, true, 0.49},
        {Key::kLeft, true, true, 0.499}, {Key::kUp, true, true, 0.501},    {Key::kHome, false, true, 0.0},
        {Key::kEnd, false, true, 1.0},   {Key::kOther /* Page Up */, false, false, 0.5},
        {Key::kReturn, false, false, 0.5}, {Key::kSpace, false, false, 0.5},
    };
    ui().focusIndex = kControlDecay;
    for (const auto& c : cases) {
        decay() = 0.5;
        ui().focusCuesVisible = false;
        clearLogs();
        EXPECT_EQ(key(c.key, c.shift), c.handled) << static_cast<int>(c.key);
        EXPECT_NEAR(decay(), c.expected, 1e-12) << static_cast<int>(c.key);
        EXPECT_EQ(ui().focusCuesVisible, c.handled) << "handled keys show the focus cues";
        if (c.handled) {
            // A key press is a complete gesture of its own, so no begin stays open until the key
            // comes up.
            EXPECT_EQ(model.calls, (Calls{"begin 2", "change 2", "end 2"}));
        }
    }
    decay() = 0.5;
    EXPECT_FALSE(editor->handleKey(Key::kUp, true, false)) << "Control or Alt: never handled";
    EXPECT_EQ(decay(), 0.5);
    ui().focusIndex = kNoControl;
    EXPECT_FALSE(key(Key::kUp));
    ui().focusIndex = kControlHelp;
    EXPECT_FALSE(key(Key::kUp)) << "arrows on a button";
}

TEST_F(EditorInputTest, TabCyclesTheMainControlsSkippingUnavailableHistoryButtons) {
    // Starts from a given focus, presses Tab as often as asked and returns the control reached
    // after each press.
    auto tabs = [&](ControlIndex from, bool shift, int count) {
        ui().focusIndex = from;
        std::vector<ControlIndex> seen;
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(key(Key::kTab, shift));
            seen.push_back(ui().focusIndex);
        }
        return seen;
    };
    using Order = std::vector<ControlIndex>;
    // Undo (3) and Redo (4) are skipped while the model has nothing to undo or redo, and the order
    // wraps from Help (5) to Decay (0).
    EXPECT_EQ(tabs(kNoControl, false, 5), (Order{0, 1, 2, 5, 0}));
    // Going backwards without a focus starts just before Help: Redo if enabled, else Undo, else
    // Low Cut, as the next lines show by enabling them in turn.
    EXPECT_EQ(tabs(kNoControl, true, 1), (Order{2}));
    model.undoable = true;
    EXPECT_EQ(tabs(kNoControl, true, 1), (Order{3}));
    model.redoable = true;
    EXPECT_EQ(tabs(kNoControl, true, 1), (Order{4}));
    EXPECT_EQ(tabs(kControlLowCut, false, 4), (Order{3, 4, 5, 0}));
    EXPECT_EQ(tabs(kControlDecay, true, 3), (Order{5, 4, 3}));
    EXPECT_EQ(log.events.back(), std::make_pair(AccessEvent::kFocus, 4));

    model.redoable = false;
    openMenu();
    // Closing the menu puts the focus on Help, and the same key press then moves on from there,
    // which gives Decay.
    EXPECT_EQ(tabs(ui().focusIndex, false, 1), (Order{0})) << "Tab closes the menu and goes on from Help";
    EXPECT_FALSE(ui().menuOpen);
    press(kDecayCentre);
    EXPECT_TRUE(key(Key::kTab));
    EXPECT_EQ(ui().dragIndex, kNoControl) << "Tab ends a drag";
    // The drag is ended and not cancelled, so the value it reached stays.
    EXPECT_EQ(model.calls.back(), "end 2");
}

// Rows that cannot be used are stepped over: the status row 10 in every state that has it, and
// Check for updates (8) while a check runs. Both ends wrap, to 11 if Download is there and to 9
// otherwise.
TEST_F(EditorInputTest, ArrowKeysMoveAmongTheUsableMenuRows) {
    const struct {
        UpdateStatus status;
        ControlIndex from;
        Key key;
        ControlIndex expected;
    } cases[] = {
        {UpdateStatus::UpToDate, 6, Key::kUp, 9},        {UpdateStatus::UpToDate, 9, Key::kDown, 6},
        {UpdateStatus::Idle, 9, Key::kDown, 6},          {UpdateStatus::Idle, 6, Key::kDown, 7},
        {UpdateStatus::UpdateAvailable, 9, Key::kDown, 11}, {UpdateStatus::UpdateAvailable, 11, Key::kDown, 6},
        {UpdateStatus::UpdateAvailable, 6, Key::kUp, 11}, {UpdateStatus::Checking, 7, Key::kDown, 9},
        {UpdateStatus::Checking, 9, Key::kUp, 7},        {UpdateStatus::Failed, 5, Key::kDown, 7},
    };
    openMenu();
    for (const auto& c : cases) {
        ui().updateStatus = c.status;
        // In the last case the focus is on Help, outside the rows. It is taken as the first row,
        // 6, so Down leads to 7.
        ui().focusIndex = c.from;
        EXPECT_TRUE(key(c.key));
        EXPECT_EQ(ui().focusIndex, c.expected) << static_cast<int>(c.status) << " from " << c.from;
    }
    ui().updateStatus = UpdateStatus::Idle;
    ui().focusIndex = kControlReportIssue;
    EXPECT_FALSE(key(Key::kLeft)) << "other keys in the menu are not handled";
    EXPECT_TRUE(key(Key::kReturn));
    EXPECT_EQ(model.calls.back(), "help 1");
    EXPECT_FALSE(ui().menuOpen);
}

TEST_F(EditorInputTest, OpeningTheMenuFocusesUserGuideAndEscapeGoesBackToHelp) {
    clearLogs();
    press(kHelpCentre);
    EXPECT_TRUE(ui().menuOpen);
    EXPECT_EQ(ui().focusIndex, kControlUserGuide);
    // Child 6 is Help and child 7 the first menu row. The press focuses Help before activating it,
    // hence two focus events; the reorder event carries 0 and not a control's number.
    EXPECT_EQ(log.events, (Events{{AccessEvent::kFocus, 6}, {AccessEvent::kFocus, 7}, {AccessEvent::kReorder, 0}}))
        << "the click's focus, then the menu's";
    clearLogs();
    EXPECT_TRUE(key(Key::kEscape));
    EXPECT_FALSE(ui().menuOpen);
    EXPECT_EQ(ui().focusIndex, kControlHelp);
    EXPECT_EQ(log.events, (Events{{AccessEvent::kFocus, 6}, {AccessEvent::kReorder, 0}}));
    press(kHelpCentre);
    // With the menu open, a press on Help only closes it and must not open it again in the same
    // click.
    press(kHelpCentre);
    EXPECT_FALSE(ui().menuOpen) << "Help again closes it";
}

TEST_F(EditorInputTest, DoubleClickReturnsAKnobToItsDefault) {
    // Listed by control index, because k also selects the parameter and the default of each knob
    // below.
    const PointF centres[kKnobCount] = {kDecayCentre, kMixCentre, {256, 383}};
    for (int k = 0; k < kKnobCount; ++k) {
        model.values[kControlToParam[k]] = 0.25;
        press(centres[k]);  // the first click of the pair is a drag that moved nowhere
        release();
        // The first click has already recorded a begin and an end; without them the list shows the
        // double click's own gesture.
        clearLogs();
        editor->pointerDoubleClicked(centres[k]);
        EXPECT_EQ(model.values[kControlToParam[k]], kKnobDefaults[k]) << k;
        const std::string p = std::to_string(kControlToParam[k]);
        EXPECT_EQ(model.calls, (Calls{"begin " + p, "change " + p, "end " + p}));
    }
    // With something to undo, a second activation of the button would show up in the calls.
    model.undoable = true;
    clearLogs();
    editor->pointerDoubleClicked(kUndoCentre);
    EXPECT_TRUE(model.calls.empty()) << "the second click on a button does nothing more";
}

TEST_F(EditorInputTest, ADoubleClickWhileAKnobIsHeldChangesNothing) {
    // The second point is the held knob, another knob, then a button, and none of them may act
    // while the drag runs.
    for (PointF second : {kDecayCentre, kMixCentre, kUndoCentre}) {
        decay() = 0.25;
        mix() = 0.5;
        model.undoable = true;
        press(kDecayCentre);
        // 16 up is 0.1 of the range, so 0.25 becomes 0.35, which must survive the double click.
        move({kDecayCentre.x, kDecayCentre.y - 16});
        clearLogs();
        editor->pointerDoubleClicked(second);
        EXPECT_TRUE(model.calls.empty()) << second.x;
        EXPECT_EQ(ui().dragIndex, kControlDecay) << "the drag goes on";
        EXPECT_NEAR(decay(), 0.35, 1e-9);
        EXPECT_EQ(mix(), 0.5);
        release();
        // The begin and the change were cleared from the log above, so a proper end is the single
        // call left to see.
        EXPECT_EQ(model.calls, (Calls{"end 2"})) << "one gesture from press to release";
    }
}

TEST_F(EditorInputTest, MenuOpenPressesOnTheMainControlsOnlyCloseIt) {
    model.undoable = true;
    decay() = 0.4;
    // The Decay knob left of the panel; its centre lies under the About row.
    for (PointF p : {kUndoCentre, PointF{115, 250}, kEmptyHeader, PointF{200, 225}}) {
        openMenu();
        clearLogs();
        press(p);
        EXPECT_FALSE(ui().menuOpen);
        EXPECT_EQ(ui().focusIndex, kControlHelp);
        EXPECT_EQ(ui().dragIndex, kNoControl);
        EXPECT_TRUE(model.calls.empty()) << "no undo, no drag";
        EXPECT_GT(log.repaints, 0);
    }
    openMenu();
    press(menuRow(kControlReportIssue));
    EXPECT_EQ(model.calls, (Calls{"help 1"}));
    EXPECT_FALSE(ui().menuOpen);
    // The same point that only closed the menu before now reaches the button.
    press(kUndoCentre);
    EXPECT_EQ(model.calls.back(), "undo") << "with the menu closed Undo acts";
}

TEST_F(EditorInputTest, MenuEntriesCloseTheMenuBeforeTheyAct) {
    openMenu();
    editor->activateControl(kControlUserGuide);
    EXPECT_EQ(model.calls, (Calls{"help 0"}));
    EXPECT_FALSE(ui().menuOpen);
    EXPECT_EQ(ui().focusIndex, kControlHelp);

    openMenu();
    // Set by hand so that the Download row exists; the press at y 270 would otherwise land below
    // the panel.
    ui().updateStatus = UpdateStatus::UpdateAvailable;
    press(menuRow(kControlDownload));
    EXPECT_EQ(log.openedAddresses, (std::vector<std::string>{product::kProductPageUrl}));
    EXPECT_FALSE(ui().menuOpen);
    // Closing the menu also drops the result, so the next time it opens without a status row.
    EXPECT_EQ(ui().updateStatus, UpdateStatus::Idle);
    EXPECT_EQ(ui().focusIndex, kControlHelp);
}

TEST_F(EditorInputTest, CheckForUpdatesFromDownloadMovesFocusAndDropsTheOldResult) {
    openMenu();
    ui().updateStatus = UpdateStatus::UpdateAvailable;
    // This row disappears as soon as a new check starts, so the focus has to move to a row that
    // remains.
    ui().focusIndex = kControlDownload;
    clearLogs();
    // As the accessible object's default action does: activation without moving the focus first.
    editor->activateControl(kControlCheckUpdates);
    EXPECT_EQ(ui().focusIndex, kControlCheckUpdates);
    EXPECT_TRUE(ui().menuOpen) << "the menu stays open";
    EXPECT_EQ(ui().updateStatus, UpdateStatus::Checking);
    EXPECT_EQ(controlCount(ui()), 10) << "the Download row is gone, and no status row while checking";
    // The focus goes to Check for updates, child 9, then the set of rows changes, and then that
    // row is reported as disabled.
    EXPECT_EQ(log.events, (Events{{AccessEvent::kFocus, 9}, {AccessEvent::kReorder, 0}, {AccessEvent::kStateChange, 9}}));
    EXPECT_FALSE(isEnabled(ui(), model, kControlCheckUpdates));

    // The check runs when the test lets the scheduler go, and its result reaches the state at the
    // next tick. The transport gives no answer, so it ends as Failed.
    services.scheduler.runPending();
    editor->pollTick();
    EXPECT_EQ(ui().updateStatus, UpdateStatus::Failed);
    ui().focusIndex = kControlAbout;
    EXPECT_TRUE(key(Key::kDown));
    EXPECT_EQ(ui().focusIndex, kControlUserGuide) << "the status row is passed over";
}

TEST_F(EditorInputTest, ARefusedCheckShowsAsFailedAtOnce) {
    services.scheduler.accepts = false;
    openMenu();
    editor->activateControl(kControlCheckUpdates);
    // No worker was started, so the failure has to be set at once; no tick would bring a result.
    EXPECT_EQ(ui().updateStatus, UpdateStatus::Failed);
    EXPECT_TRUE(ui().menuOpen);
}

TEST_F(EditorInputTest, LosingTheFocusCancelsACheckAndClosesTheMenuButNotTheAboutPanel) {
    openMenu();
    editor->activateControl(kControlCheckUpdates);
    ASSERT_EQ(ui().updateStatus, UpdateStatus::Checking);
    ui().focusIndex = kControlAbout;
    // The platform already reports the focus as gone when the editor is told, as in a real window.
    // That is why the focus returns to Help without a focus event.
    platform->keyboardFocus = false;
    clearLogs();
    editor->focusLost();
    EXPECT_FALSE(ui().menuOpen);
    EXPECT_EQ(ui().updateStatus, UpdateStatus::Idle);
    EXPECT_EQ(editor->updateChecker().poll(), UpdateStatus::Idle) << "the running check was dropped";
    EXPECT_EQ(ui().focusIndex, kControlHelp) << "the row is gone: the focus is back on Help";
    EXPECT_EQ(log.events, (Events{{AccessEvent::kReorder, 0}})) << "no focus event while another window has it";
    platform->keyboardFocus = true;
    // Dropping a check does not stop its worker. It still runs to its end here, and the tick must
    // then ignore the outcome.
    services.scheduler.runPending();
    editor->pollTick();
    EXPECT_EQ(ui().updateStatus, UpdateStatus::Idle) << "its result is never shown";
    openMenu();
    EXPECT_EQ(controlCount(ui()), 10) << "reopened without a status row";
    editor->activateControl(kControlAbout);
    // The About panel has no check to cancel and stays open when another window takes the focus.
    editor->focusLost();
    EXPECT_TRUE(ui().aboutOpen);
}

TEST_F(EditorInputTest, AFocusLeftOnAMenuRowComesBackOnHelpAndStillActs) {
    openMenu();
    EXPECT_TRUE(key(Key::kDown));
    ASSERT_EQ(ui().focusIndex, kControlReportIssue);
    platform->keyboardFocus = false;
    editor->focusLost();
    platform->keyboardFocus = true;
    clearLogs();
    editor->focusGained();
    EXPECT_TRUE(log.events.empty()) << "the focus did not move while the window was away";
    // Asks as a screen reader would. The focused child must be a control that exists now; child 8,
    // the old row, would lie beyond the six that are left with the menu closed.
    const AccessibleModel answers(*editor);
    EXPECT_EQ(answers.focusedChild(), kControlHelp + 1);
    EXPECT_LE(*answers.focusedChild(), answers.childCount());
    EXPECT_TRUE(key(Key::kReturn));
    EXPECT_TRUE(ui().menuOpen) << "Enter acts on the focused Help button";

    // Closing the window with a row focused leaves an existing control for the next window too.
    EXPECT_TRUE(key(Key::kDown));
    // Detaching has to move the focus off the row just as losing the focus does, since the UI
    // state outlives the window.
    editor->removed();
    EXPECT_EQ(ui().focusIndex, kControlHelp);
    // Attached again so that the removal in the fixture's destructor has a window to take down.
    EXPECT_EQ(editor->attached(&parentWindow, kPlatformTypeHWND), kResultOk);
}

// Each step of a screen-reader session and what the reader is told: a focus event whenever the
// focused control changes and a reorder event whenever the set of controls does.
TEST_F(EditorInputTest, EveryChangeOfFocusOrOfTheControlsIsAnnounced) {
    editor->pollTick();  // the first tick's value events
    // The steps run in this order and each starts from the state the one before left. Tab out of
    // the menu tells of one focus change, to Decay, as the stop on Help in between is passed over
    // in silence. A refused check adds the status row, so it reorders; starting a check takes that
    // row away again, and its end brings it back with a new name for child 11. No focus event
    // comes with the checks, because the focused row stays.
    const struct {
        const char* step;
        std::function<void()> act;
        Events told;
    } steps[] = {
        {"focus arrives", [&] { editor->focusGained(); }, {{AccessEvent::kFocus, 1}}},
        {"Help's default action", [&] { editor->activateControl(kControlHelp); },
         {{AccessEvent::kFocus, 7}, {AccessEvent::kReorder, 0}}},
        {"Down", [&] { key(Key::kDown); }, {{AccessEvent::kFocus, 8}}},
        {"Tab out of the menu", [&] { key(Key::kTab); }, {{AccessEvent::kReorder, 0}, {AccessEvent::kFocus, 1}}},
        {"Help again", [&] { editor->activateControl(kControlHelp); },
         {{AccessEvent::kFocus, 7}, {AccessEvent::kReorder, 0}}},
        {"a refused check", [&] {
             services.scheduler.accepts = false;
             editor->activateControl(kControlCheckUpdates);
             services.scheduler.accepts = true;
         },
         {{AccessEvent::kReorder, 0}, {AccessEvent::kStateChange, 9}}},
        {"a check that runs", [&] { editor->activateControl(kControlCheckUpdates); },
         {{AccessEvent::kReorder, 0}, {AccessEvent::kStateChange, 9}}},
        {"its end", [&] {
             services.scheduler.runPending();
             editor->pollTick();
         },
         {{AccessEvent::kReorder, 0}, {AccessEvent::kNameChange, 11}}},
        {"About", [&] { editor->activateControl(kControlAbout); }, {{AccessEvent::kFocus, 7}, {AccessEvent::kReorder, 0}}},
        {"Escape", [&] { key(Key::kEscape); }, {{AccessEvent::kFocus, 6}, {AccessEvent::kReorder, 0}}},
        {"Help by click", [&] { press(kHelpCentre); }, {{AccessEvent::kFocus, 6}, {AccessEvent::kFocus, 7}, {AccessEvent::kReorder, 0}}},
        {"User guide", [&] { editor->activateControl(kControlUserGuide); },
         {{AccessEvent::kFocus, 6}, {AccessEvent::kReorder, 0}}},
        {"Help by Enter", [&] { key(Key::kReturn); }, {{AccessEvent::kFocus, 7}, {AccessEvent::kReorder, 0}}},
        {"a click beside the menu", [&] { press(kEmptyHeader); }, {{AccessEvent::kFocus, 6}, {AccessEvent::kReorder, 0}}},
    };
    for (const auto& s : steps) {
        clearLogs();
        s.act();
        EXPECT_EQ(log.events, s.told) << s.step;
    }
}

TEST_F(EditorInputTest, OpeningAboutFocusesItsCloseButtonAndAnnouncesIt) {
    openMenu();
    // Set so that the later comparison shows the status being reset along with the menu.
    ui().updateStatus = UpdateStatus::UpToDate;
    clearLogs();
    // Clearing the logs does not touch this counter, so the test compares with its value from
    // before.
    const int focusRequests = log.focusRequests;
    editor->activateControl(kControlAbout);
    EXPECT_FALSE(ui().menuOpen);
    EXPECT_TRUE(ui().aboutOpen);
    EXPECT_EQ(ui().focusIndex, kControlCloseAbout);
    EXPECT_EQ(ui().updateStatus, UpdateStatus::Idle);
    EXPECT_EQ(log.focusRequests, focusRequests + 1);
    EXPECT_EQ(log.events, (Events{{AccessEvent::kFocus, 7}, {AccessEvent::kReorder, 0}}));
}

TEST_F(EditorInputTest, AboutPanelPressesCloseOutsideTheBoxOnlyAndLinksLeaveItOpen) {
    openAbout();
    // Set by hand, since the control it names is gone once the panel closes and the hover has to
    // be cleared with it.
    ui().hoverIndex = kControlWebsite;
    // The box includes its left and top edges, 22 and 162, and excludes 338 and 348. The points
    // here lie just inside, with two in its interior away from the links, and the later ones lie
    // just outside.
    for (PointF inside : {PointF{22, 162}, PointF{337.9f, 347.9f}, kDecayCentre, PointF{100, 290}}) {
        clearLogs();
        press(inside);
        EXPECT_TRUE(ui().aboutOpen) << inside.x << ", " << inside.y;
        EXPECT_TRUE(model.calls.empty());
    }
    press({110, 312});
    press({250, 312});
    EXPECT_EQ(log.openedAddresses,
              (std::vector<std::string>{std::string(product::kWebSite) + "/", product::kProductPageUrl}));
    EXPECT_TRUE(ui().aboutOpen);

    for (PointF outside : {PointF{21.9f, 200}, PointF{338, 200}, PointF{180, 161.9f}, PointF{180, 348}}) {
        clearLogs();
        press(outside);
        EXPECT_FALSE(ui().aboutOpen);
        EXPECT_EQ(ui().focusIndex, kControlHelp);
        EXPECT_EQ(ui().hoverIndex, kNoControl);
        EXPECT_EQ(log.events, (Events{{AccessEvent::kFocus, 6}, {AccessEvent::kReorder, 0}}));
        // Opened again for the next round and, after the last, for the press on the close button.
        openAbout();
    }
    press({311, 187});
    EXPECT_FALSE(ui().aboutOpen) << "the close button";
}

TEST_F(EditorInputTest, KeysWithTheAboutPanelOpen) {
    openAbout();
    std::vector<ControlIndex> order;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(key(Key::kTab));
        order.push_back(ui().focusIndex);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(key(Key::kTab, true));
        order.push_back(ui().focusIndex);
    }
    // Tab goes round the three entries 6 to 8 in both directions and never reaches the main
    // controls behind the panel.
    EXPECT_EQ(order, (std::vector<ControlIndex>{7, 8, 6, 8, 7, 6}));
    ui().focusIndex = kControlPluginPage;
    EXPECT_TRUE(key(Key::kSpace));
    EXPECT_EQ(log.openedAddresses, (std::vector<std::string>{product::kProductPageUrl}));
    decay() = 0.5;
    // Puts the focus on a control behind the panel. The key is reported as taken, so the host does
    // not act on it either, but the knob must not move.
    ui().focusIndex = kControlDecay;
    EXPECT_TRUE(key(Key::kUp)) << "every key is taken while the panel is open";
    EXPECT_EQ(decay(), 0.5);
    EXPECT_TRUE(key(Key::kTab));
    // The first entry is Close, 6, so Tab from there leads to the website, 7.
    EXPECT_EQ(ui().focusIndex, kControlWebsite) << "a focus outside the panel is taken as its first entry";
    EXPECT_FALSE(editor->handleKey(Key::kEscape, true, false));
    EXPECT_TRUE(key(Key::kEscape));
    EXPECT_FALSE(ui().aboutOpen);
    EXPECT_EQ(ui().focusIndex, kControlHelp);
}

TEST_F(EditorInputTest, AbsentOrDisabledControlsAreNotActivated) {
    model.undoable = false;
    model.redoable = false;
    openMenu();
    // Makes Check for updates present but disabled, and leaves the status and Download rows out,
    // so the loop covers controls that are disabled, absent or out of range. A knob cannot be
    // activated either, and none of these calls may even close the menu.
    ui().updateStatus = UpdateStatus::Checking;
    const UiState before = ui();
    clearLogs();
    for (ControlIndex i : {-1, -100, kControlUndo, kControlRedo, kControlCheckUpdates, kControlUpdateStatus,
                           kControlDownload, 12, 1000, kControlDecay})
        editor->activateControl(i);
    EXPECT_TRUE(model.calls.empty());
    EXPECT_TRUE(log.openedAddresses.empty());
    EXPECT_EQ(ui().menuOpen, before.menuOpen);
    EXPECT_EQ(ui().focusIndex, before.focusIndex);
    EXPECT_EQ(ui().updateStatus, UpdateStatus::Checking);

    editor->activateControl(kControlAbout);
    // Undo would now work without the panel, so a refusal in the loop is due to the panel and not
    // to an empty history.
    model.undoable = true;
    clearLogs();
    for (ControlIndex i : {kControlUndo, kControlHelp, 9, 11, -1})
        editor->activateControl(i);
    EXPECT_TRUE(model.calls.empty()) << "under the About panel only its own entries act";
    EXPECT_TRUE(ui().aboutOpen);
    EXPECT_FALSE(ui().menuOpen);
}

TEST_F(EditorInputTest, UndoAndRedoEndARunningDragFirst) {
    model.undoable = true;
    model.redoable = true;
    press(kDecayCentre);
    editor->activateControl(kControlUndo);
    editor->activateControl(kControlRedo);
    // The open gesture is ended before the command goes out, so the drag is complete in the
    // history by the time undo looks at it.
    EXPECT_EQ(model.calls, (Calls{"begin 2", "end 2", "undo", "redo"}));
}

TEST_F(EditorInputTest, HoverFollowsThePointerAndLeaving) {
    move(kUndoCentre);
    EXPECT_EQ(ui().hoverIndex, kControlUndo);
    // The next move stays within Undo; repainting on every pointer move would be wasted work.
    const int repaints = log.repaints;
    move({kUndoCentre.x + 1, kUndoCentre.y});
    EXPECT_EQ(log.repaints, repaints) << "no repaint while the hover stays";
    editor->pointerLeft();
    EXPECT_EQ(ui().hoverIndex, kNoControl);
}

TEST_F(EditorInputTest, ControlValueMessagesReadOnlyTheArmedSlot) {
    mix() = 1.0;
    // Arming stores the value in the editor and returns the slot's address, and the message must
    // bring that address back. The editor reads its own slot, never a pointer it was merely given.
    EXPECT_TRUE(editor->receiveControlValue(1, reinterpret_cast<intptr_t>(editor->armControlValue(0.25))));
    EXPECT_EQ(mix(), 0.25);
    EXPECT_EQ(model.calls, (Calls{"begin 1", "change 1", "end 1"}));

    // A perfectly readable double, but not the slot, so its 0.75 must not be used.
    double elsewhere = 0.75;
    const intptr_t foreign = reinterpret_cast<intptr_t>(&elsewhere);
    // The slot keeps its address for the life of the editor, so this one serves the whole table,
    // also as the stale address after the slot was used.
    const intptr_t slot = reinterpret_cast<intptr_t>(editor->armControlValue(0.5));
    editor->receiveControlValue(9, slot);  // refused, and it disarms the slot
    clearLogs();
    const struct {
        uintptr_t index;
        bool arm;
        intptr_t address;  // 0 stands for the slot
    } refused[] = {
        {1, false, 0},     // a stale address once the slot was used
        {1, true, foreign},  // any other pointer
        {1, true, 1},      // null, or nonsense
        {1, true, -1},
        {3, true, 0},      // not a knob
        {static_cast<uintptr_t>(-1), true, 0},
    };
    for (const auto& r : refused) {
        const intptr_t address = r.address ? r.address : slot;
        // Each row is tried once as listed, then again with the right index and address. The
        // second must fail too, because the first message has used up the arming even though it
        // was refused.
        if (r.arm) editor->armControlValue(0.5);
        EXPECT_FALSE(editor->receiveControlValue(r.index, address)) << r.index << " " << address;
        EXPECT_FALSE(editor->receiveControlValue(1, slot)) << "every message disarms the slot";
    }
    // A literal 0 needs its own check, as the table uses 0 to mean the slot.
    EXPECT_FALSE(editor->receiveControlValue(1, 0));
    EXPECT_TRUE(model.calls.empty());
    EXPECT_EQ(mix(), 0.25);

    // Infinity becomes 0 and is not clamped to 1, the same rule the value texts follow; a finite
    // 7.0 is clamped to 1.
    EXPECT_TRUE(editor->receiveControlValue(
        0, reinterpret_cast<intptr_t>(editor->armControlValue(std::numeric_limits<double>::infinity()))));
    EXPECT_EQ(decay(), 0.0) << "not finite: 0";
    EXPECT_TRUE(editor->receiveControlValue(2, reinterpret_cast<intptr_t>(editor->armControlValue(7.0))));
    EXPECT_EQ(model.values[kLowCutId], 1.0) << "clamped";

    openAbout();
    clearLogs();
    // Index, address and arming are all correct here, so the panel is the one reason for the
    // refusal.
    EXPECT_FALSE(editor->receiveControlValue(1, reinterpret_cast<intptr_t>(editor->armControlValue(0.5))));
    EXPECT_TRUE(model.calls.empty()) << "refused while the About panel is open";
}

TEST(HostKeys, CodesMapOntoTheKeysTheEditorHandles) {
    // Codes 4 and 19 both mean Return, so either Enter key works. Codes without a key in the table
    // give no value, and the editor then leaves the key to the host.
    const struct {
        int16_t code;
        std::optional<Key> key;
    } cases[] = {{2, Key::kTab},    {4, Key::kReturn},  {6, Key::kEscape},  {7, Key::kSpace},
                 {9, Key::kEnd},    {10, Key::kHome},   {11, Key::kLeft},   {12, Key::kUp},
                 {13, Key::kRight}, {14, Key::kDown},   {19, Key::kReturn}, {0, std::nullopt},
                 {1, std::nullopt}, {3, std::nullopt},  {15, std::nullopt}, {-1, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(keyFromHostKeyCode(c.code), c.key) << c.code;
    EXPECT_TRUE(hostModifiersHaveShift(1));
    EXPECT_FALSE(hostModifiersHaveCtrlOrAlt(1));
    // Three separate bits count as Control or Alt, and 0xE sets all of them at once; Shift is the
    // bit of value 1 and is not among them.
    for (int16_t m : {2, 4, 8, 0xE}) EXPECT_TRUE(hostModifiersHaveCtrlOrAlt(m));
}

TEST_F(EditorInputTest, HostKeyDownTakesTheSameRules) {
    ui().focusIndex = kControlDecay;
    decay() = 0.5;
    EXPECT_EQ(editor->onKeyDown(0, 12, 0), kResultTrue);   // Up
    EXPECT_EQ(editor->onKeyDown(0, 12, 1), kResultTrue);   // Shift+Up
    // One plain step and one with Shift: 0.5 + 0.01 + 0.001.
    EXPECT_NEAR(decay(), 0.511, 1e-12);
    EXPECT_EQ(editor->onKeyDown(0, 12, 4), kResultFalse);  // with Control
    EXPECT_EQ(editor->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(editor->onKeyDown(0, 15, 0), kResultFalse);  // Page Up
    EXPECT_EQ(editor->onKeyDown(0, 2, 1), kResultTrue);    // Shift+Tab
    // Shift+Tab from Decay, the first control, wraps round to Help, the last.
    EXPECT_EQ(ui().focusIndex, kControlHelp);
    EXPECT_EQ(editor->onKeyDown(0, 19, 0), kResultTrue);   // Enter opens the menu
    EXPECT_TRUE(ui().menuOpen);
    EXPECT_NEAR(decay(), 0.511, 1e-12);
}

}  // namespace
}  // namespace lumeokit
