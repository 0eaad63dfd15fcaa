// A knob drag against the real plug-in while other input arrives at the same time: the host must see
// only well-formed gestures, and the drag must stay one undo step (none after Escape).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_input.h"
#include "fakes.h"
#include "host/host.h"
#include "plugin/plugin.h"
#include "updates/fake_platform.h"

namespace lumeokit {
namespace {

using namespace Steinberg;
using Event = lumeokit::host::RecordingHandler::Event;
using Kind = lumeokit::host::RecordingHandler::Kind;

// Its address serves as the parent handed to attached; the value is not read here.
int parentWindow;

constexpr PointF kDecayCentre{180, 215};
constexpr PointF kMixCentre{104, 383};

// Every performEdit lies inside a beginEdit/endEdit of its own parameter, gestures never overlap and
// none is left open.
::testing::AssertionResult wellFormed(const std::vector<Event>& events) {
    // Holds the id of the parameter whose gesture is open, or -1 when none is.
    int open = -1;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        const int id = static_cast<int>(e.id);
        // A Begin fits when nothing is open, a Restart fits anywhere, and a Perform or End must
        // carry the open id. Begin 2, Perform 2, End 2 passes, whereas Begin 2, Begin 1 fails at
        // call 1.
        const bool fits = e.kind == Kind::Begin ? open < 0 : e.kind == Kind::Restart || open == id;
        if (!fits) return ::testing::AssertionFailure() << "call " << i << " (kind " << int(e.kind) << ", id " << id
                                                        << ") with gesture " << open << " open";
        if (e.kind == Kind::Begin) open = id;
        if (e.kind == Kind::End) open = -1;
    }
    if (open >= 0) return ::testing::AssertionFailure() << "gesture " << open << " left open";
    return ::testing::AssertionSuccess();
}

// Joins a real Plugin, a handler that records what the host is told, and an Editor on a fake
// platform. The input goes in through the editor, and the results are read from the handler's
// events and the plug-in's value and history.
class DragGestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
        ASSERT_EQ(plugin->setComponentHandler(&handler), kResultOk);
        auto fake = std::make_unique<testing::FakePlatform>(log);
        // The raw pointer is taken before the move, because the editor owns the platform from the
        // next line on.
        platform = fake.get();
        editor = owned(new Editor(*plugin, plugin->unknownCast(), std::move(fake), &services.platform));
        ASSERT_EQ(editor->attached(&parentWindow, kPlatformTypeHWND), kResultOk);
        platform->keyboardFocus = true;
    }
    void TearDown() override {
        // The order matters: the editor refers to the plug-in, so it is detached and let go first.
        // The handler is unset before terminate, and release gives up the reference that came with
        // new.
        editor->removed();
        editor = nullptr;
        plugin->setComponentHandler(nullptr);
        plugin->terminate();
        plugin->release();
    }
    double decay() { return plugin->getNormalized(kDecayId); }

    Plugin* plugin = new Plugin;
    lumeokit::host::RecordingHandler handler;
    testing::PlatformLog log;
    testing::FakePlatform* platform = nullptr;
    orvex::updates::testing::FakePlatform services;
    IPtr<Editor> editor;
};

// What else may arrive while the Decay knob is held: each is tried in the middle of a drag.
struct Interruption {
    const char* name;
    std::function<void(Editor&)> act;
};

// The typed values go through armControlValue, whose returned address receiveControlValue expects
// back. In the onKeyDown row, 9 is the host's code for End.
const Interruption kInterruptions[] = {
    {"wheel over the dragged knob", [](Editor& e) { e.applyWheel(3, kDecayCentre); }},
    {"wheel over another knob", [](Editor& e) { e.applyWheel(-2, kMixCentre); }},
    {"host wheel", [](Editor& e) { e.onWheel(1); }},
    {"arrow key", [](Editor& e) { e.handleKey(Key::kUp, false, false); }},
    {"Home", [](Editor& e) { e.handleKey(Key::kHome, false, false); }},
    {"End from the host", [](Editor& e) { e.onKeyDown(0, 9, 0); }},
    {"typed value on the dragged knob",
     [](Editor& e) {
         e.receiveControlValue(kControlDecay, reinterpret_cast<intptr_t>(e.armControlValue(0.1)));
     }},
    {"typed value on another knob",
     [](Editor& e) { e.receiveControlValue(kControlMix, reinterpret_cast<intptr_t>(e.armControlValue(0.1))); }},
    {"arrow key on a knob focused by a screen reader",
     [](Editor& e) {
         e.focusControl(kControlLowCut);
         e.handleKey(Key::kUp, false, false);
     }},
    {"a second press on another knob", [](Editor& e) { e.pointerPressed(kMixCentre); }},
};

TEST_F(DragGestureTest, OtherEditsDuringADragLeaveItOneGestureAndOneUndoStep) {
    for (const Interruption& other : kInterruptions) {
        // Read anew in each round; the undo at the end brings the value back, so every
        // interruption starts from the same place.
        const double start = decay();
        handler.events.clear();
        editor->pointerPressed(kDecayCentre);
        editor->pointerMoved({180, 205});
        other.act(*editor);
        // The offset counts from the press at y 215, and 160 upwards is the whole range: (215 -
        // 195) / 160 = 0.125. Whatever the interruption did in between must leave no trace in this
        // value.
        editor->pointerMoved({180, 195});  // 20 up: +0.125
        editor->endDrag();

        EXPECT_TRUE(wellFormed(handler.events)) << other.name;
        EXPECT_NEAR(decay(), start + 0.125, 1e-9) << other.name << ": the drag decides the value";
        ASSERT_TRUE(plugin->canUndo()) << other.name;
        // A single undo has to reach the start value; an interruption recorded as its own step
        // would stop it halfway.
        plugin->undo();
        EXPECT_NEAR(decay(), start, 1e-12) << other.name << ": one undo takes the whole drag back";
    }
}

TEST_F(DragGestureTest, EscapeAfterAnInterruptedDragLeavesNoHistory) {
    // The sequence a user reported: drag, wheel, drag on, Escape.
    const double start = decay();
    editor->pointerPressed(kDecayCentre);
    editor->pointerMoved({180, 175});
    editor->applyWheel(1, kDecayCentre);
    editor->pointerMoved({180, 135});
    EXPECT_TRUE(editor->handleKey(Key::kEscape, false, false));
    editor->endDrag();  // the capture change that follows

    EXPECT_TRUE(wellFormed(handler.events));
    // The five events are Begin, one Perform for each of the two moves, the Perform that puts the
    // start value back, and End. The wheel turn in the middle adds none.
    ASSERT_EQ(handler.events.size(), 5u);
    EXPECT_EQ(handler.events.front(), (Event{Kind::Begin, kDecayId, 0.0}));
    EXPECT_EQ(handler.events[3], (Event{Kind::Perform, kDecayId, start})) << "the start value comes back";
    EXPECT_EQ(handler.events.back(), (Event{Kind::End, kDecayId, 0.0}));
    // Compared exactly, since Escape writes the stored start value back and does not compute it
    // from the offset.
    EXPECT_EQ(decay(), start);
    EXPECT_FALSE(plugin->canUndo()) << "a cancelled drag is no history entry";
}

TEST_F(DragGestureTest, AnActivationDuringADragEndsItFirst) {
    const double start = decay();
    editor->pointerPressed(kDecayCentre);
    editor->pointerMoved({180, 195});
    // Ending the drag here keeps what it reached, unlike Escape, and records it. The later move
    // must not change the value, and Escape now finds the menu and no drag, so the undo below
    // still takes back 0.125.
    editor->activateControl(kControlHelp);  // as a screen reader's default action does
    EXPECT_TRUE(editor->ui().menuOpen);
    EXPECT_EQ(editor->ui().dragIndex, kNoControl);
    editor->pointerMoved({180, 100});  // the button is still down, but the drag is over
    EXPECT_TRUE(editor->handleKey(Key::kEscape, false, false)) << "closes the menu";
    editor->endDrag();

    EXPECT_TRUE(wellFormed(handler.events));
    EXPECT_NEAR(decay(), start + 0.125, 1e-9);
    plugin->undo();
    EXPECT_NEAR(decay(), start, 1e-12);
}

}  // namespace
}  // namespace lumeokit
