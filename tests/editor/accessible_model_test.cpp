/*
 * Checks what the accessibility layer tells a client about the plugin editor: which children
 * exist, their names, roles, states, values and rectangles, and what selecting or activating them
 * does. The fixture attaches a real Editor to a fake model and a fake platform; each test then
 * puts the UI state into a mode, builds a fresh AccessibleModel over the editor and compares its
 * answers. Most tests walk a table of modes and child ids. Child ids depend on the mode, so an id
 * means something only together with the mode it was read in.
 */
#include "editor/accessible_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "editor/editor.h"
#include "fakes.h"

namespace lumeokit {
namespace {

using namespace Steinberg;
using testing::FakeModel;
using testing::FakePlatform;
using testing::PlatformLog;
using namespace access_state;

// Only the address matters: it gives attached() a non-null parent handle. It is not a real window,
// so the platform behind the editor has to be the fake one.
int parentWindow;

// Short aliases keep an expected flag set on one table row. The flags are combined with |, so kF |
// kU is a control that can take focus in principle but is disabled now.
constexpr uint32_t kF = kFocusable;
constexpr uint32_t kU = kUnavailable;
constexpr uint32_t kI = kInvisible;

// The editor's modes as a client meets them.
enum class Mode { kPlain, kMenuIdle, kMenuChecking, kMenuUpToDate, kMenuFailed, kMenuUpdateAvailable, kAbout };

// GoogleTest builds a new fixture for each test, so nothing leaks between tests. Within one test
// the editor and the model persist, so table rows have to set all the state they depend on.
class AccessibleModelTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the unique_ptr is moved into the editor, because the tests
    // still need to switch the fake's keyboard focus. owned() adopts the reference that new Editor
    // starts with, so the IPtr's release balances it.
    AccessibleModelTest() {
        auto fake = std::make_unique<FakePlatform>(log);
        platform = fake.get();
        editor = owned(new Editor(model, nullptr, std::move(fake)));
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_EQ(editor->attached(&parentWindow, kPlatformTypeHWND), kResultOk);
    }

    UiState& ui() { return editor->ui(); }
    void resize(int w, int h) {
        ViewRect r(0, 0, w, h);
        // A failed ASSERT here leaves only resize(); the calling test carries on with the old
        // size.
        ASSERT_EQ(editor->onSize(&r), kResultOk);
    }
    // Built anew for every expectation, so each answer has to come from the current editor and
    // model state, not from something remembered by an earlier call.
    AccessibleModel accessible() { return AccessibleModel(*editor); }

    // Writes the UI state directly instead of clicking through the menu. Both open flags are
    // assigned on each call, so the menu and the About panel are never open together, and the
    // status falls back to Idle so that no row inherits the previous row's result. The focus index
    // and the undo history are left alone.
    void enter(Mode mode) {
        ui().menuOpen = mode != Mode::kPlain && mode != Mode::kAbout;
        ui().aboutOpen = mode == Mode::kAbout;
        switch (mode) {
            case Mode::kMenuChecking: ui().updateStatus = UpdateStatus::Checking; break;
            case Mode::kMenuUpToDate: ui().updateStatus = UpdateStatus::UpToDate; break;
            case Mode::kMenuFailed: ui().updateStatus = UpdateStatus::Failed; break;
            case Mode::kMenuUpdateAvailable: ui().updateStatus = UpdateStatus::UpdateAvailable; break;
            default: ui().updateStatus = UpdateStatus::Idle; break;
        }
    }

    // Declared before the editor on purpose: members are destroyed in reverse order, so the editor
    // and the platform it owns go first, while the model and log they work with still exist.
    FakeModel model;
    PlatformLog log;
    FakePlatform* platform;
    IPtr<Editor> editor;
};

// Three knobs and three header buttons make 6. The open menu adds four items (10), a finished
// check adds a status row (11), and an available update also adds Download (12). The About panel
// instead adds a close button and two links: 6 + 3 = 9.
TEST_F(AccessibleModelTest, ChildrenFollowTheMode) {
    const struct {
        Mode mode;
        int32_t count;
    } cases[] = {{Mode::kPlain, 6},        {Mode::kMenuIdle, 10},   {Mode::kMenuChecking, 10},
                 {Mode::kMenuUpToDate, 11}, {Mode::kMenuFailed, 11}, {Mode::kMenuUpdateAvailable, 12},
                 {Mode::kAbout, 9}};
    for (const auto& c : cases) {
        enter(c.mode);
        // On failure the mode prints as its position in Mode, counted from 0: 4 is kMenuFailed.
        EXPECT_EQ(accessible().childCount(), c.count) << int(c.mode);
        // Child 0 is the pane itself: valid in each mode but not part of the count, so valid ids
        // run from 0 to count inclusive.
        EXPECT_TRUE(accessible().isValidChild(0));
        EXPECT_TRUE(accessible().isValidChild(c.count));
        EXPECT_FALSE(accessible().isValidChild(c.count + 1));
        EXPECT_FALSE(accessible().isValidChild(kNotAChild));
    }
}

TEST_F(AccessibleModelTest, NamesFollowTheMode) {
    const struct {
        Mode mode;
        ChildId id;
        // nullopt means the id names no child in this mode, which differs from a child with an
        // empty name. Id 11, for instance, is absent in the idle menu and is the status row once a
        // check has finished.
        std::optional<std::u16string> name;
    } cases[] = {
        {Mode::kPlain, 0, u"Lumeo controls"},
        {Mode::kPlain, 1, u"Decay"},
        {Mode::kPlain, 3, u"Low Cut"},
        {Mode::kPlain, 6, u"Help"},
        {Mode::kPlain, 7, std::nullopt},  // the menu is closed
        {Mode::kPlain, kNotAChild, std::nullopt},
        {Mode::kMenuIdle, 8, u"Report an issue"},
        {Mode::kMenuIdle, 9, u"Check for updates"},
        {Mode::kMenuIdle, 11, std::nullopt},
        {Mode::kMenuChecking, 9, u"Checking..."},
        {Mode::kMenuUpToDate, 11, u"You're up to date."},
        {Mode::kMenuFailed, 11, u"Could not check for updates."},
        {Mode::kMenuUpdateAvailable, 11, u"A new version is available."},
        {Mode::kMenuUpdateAvailable, 12, u"Download"},
        {Mode::kMenuUpdateAvailable, 13, std::nullopt},
        {Mode::kAbout, 0, u"Lumeo controls"},
        {Mode::kAbout, 1, u"Decay"},
        {Mode::kAbout, 7, u"Close About"},
        {Mode::kAbout, 8, u"Orvex website"},
        {Mode::kAbout, 9, u"Lumeo plugin page"},
        {Mode::kAbout, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        enter(c.mode);
        EXPECT_EQ(accessible().name(c.id), c.name) << int(c.mode) << " child " << c.id;
    }
}

TEST_F(AccessibleModelTest, OnlyKnobsHaveValues) {
    EXPECT_EQ(accessible().value(1), u"3.0 s");
    EXPECT_EQ(accessible().value(2), u"100%");
    EXPECT_EQ(accessible().value(3), u"20 Hz");
    // Changing the model is enough to change the text: the normalised 0.5 is read and formatted at
    // the time of the call.
    model.values[kLowCutId] = 0.5;
    EXPECT_EQ(accessible().value(3), u"141 Hz");
    for (ChildId id : {kChildSelf, 4, 6, kNotAChild}) EXPECT_EQ(accessible().value(id), std::nullopt) << id;
}

// The same id can change role with the mode: 7 is a menu item in the menu, a push button in the
// About panel and nothing in plain mode.
TEST_F(AccessibleModelTest, RolesFollowTheMode) {
    const struct {
        Mode mode;
        ChildId id;
        std::optional<AccessRole> role;
    } cases[] = {
        {Mode::kPlain, 0, AccessRole::kPane},
        {Mode::kPlain, 1, AccessRole::kDial},
        {Mode::kPlain, 3, AccessRole::kDial},
        {Mode::kPlain, 4, AccessRole::kPushButton},
        {Mode::kPlain, 6, AccessRole::kPushButton},
        {Mode::kPlain, 7, std::nullopt},
        {Mode::kMenuIdle, 7, AccessRole::kMenuItem},
        {Mode::kMenuIdle, 10, AccessRole::kMenuItem},
        {Mode::kMenuUpToDate, 11, AccessRole::kStaticText},
        {Mode::kMenuUpdateAvailable, 12, AccessRole::kMenuItem},
        {Mode::kAbout, 2, AccessRole::kDial},
        {Mode::kAbout, 7, AccessRole::kPushButton},
        {Mode::kAbout, 8, AccessRole::kLink},
        {Mode::kAbout, 9, AccessRole::kLink},
        {Mode::kAbout, 10, std::nullopt},
        {Mode::kPlain, kNotAChild, std::nullopt},
    };
    for (const auto& c : cases) {
        enter(c.mode);
        EXPECT_EQ(accessible().role(c.id), c.role) << int(c.mode) << " child " << c.id;
    }
}

TEST_F(AccessibleModelTest, StatesFollowTheModeAndTheHistory) {
    const struct {
        Mode mode;
        bool undoable, redoable;
        ChildId id;
        // 0 and nullopt are different answers: 0 is an existing child with no flags, such as the
        // pane or the status row, while nullopt is no child at all. Under the About panel children
        // 1 to 6 stay in the list but turn unavailable and invisible, even when undo and redo are
        // possible.
        std::optional<uint32_t> state;
    } cases[] = {
        {Mode::kPlain, false, false, 0, 0},
        {Mode::kPlain, false, false, 1, kF},
        {Mode::kPlain, false, false, 4, kF | kU},
        {Mode::kPlain, true, false, 4, kF},
        {Mode::kPlain, true, false, 5, kF | kU},
        {Mode::kPlain, false, true, 5, kF},
        {Mode::kPlain, false, false, 6, kF},
        {Mode::kMenuIdle, false, false, 9, kF},
        {Mode::kMenuChecking, false, false, 9, kF | kU},
        {Mode::kMenuUpToDate, false, false, 11, 0},
        {Mode::kMenuUpdateAvailable, false, false, 12, kF},
        {Mode::kAbout, true, true, 1, kF | kU | kI},
        {Mode::kAbout, true, true, 4, kF | kU | kI},
        {Mode::kAbout, false, false, 6, kF | kU | kI},
        {Mode::kAbout, false, false, 7, kF},
        {Mode::kAbout, false, false, 9, kF},
        {Mode::kAbout, false, false, 0, 0},
        {Mode::kAbout, false, false, 10, std::nullopt},
        {Mode::kPlain, false, false, kNotAChild, std::nullopt},
    };
    for (const auto& c : cases) {
        enter(c.mode);
        // Both history flags are set on each row because the model outlives the row. Undo (4) and
        // redo (5) each follow their own flag.
        model.undoable = c.undoable;
        model.redoable = c.redoable;
        EXPECT_EQ(accessible().state(c.id), c.state) << int(c.mode) << " child " << c.id;
    }
}

// Two conditions have to hold for kFocused: the control is the editor's focus index and the window
// has the keyboard. Without the keyboard there is no focused child; with it but with no control
// chosen, the pane itself is the answer.
TEST_F(AccessibleModelTest, TheFocusedControlIsFocusedOnlyWhileTheWindowHasTheKeyboardFocus) {
    ui().focusIndex = kControlMix;
    EXPECT_EQ(accessible().state(2), kF);
    EXPECT_EQ(accessible().focusedChild(), std::nullopt);
    platform->keyboardFocus = true;
    EXPECT_EQ(accessible().state(2), kF | kFocused);
    EXPECT_EQ(accessible().state(1), kF);
    EXPECT_EQ(accessible().focusedChild(), 2);
    ui().focusIndex = kNoControl;
    EXPECT_EQ(accessible().focusedChild(), kChildSelf);
}

// The action's name describes the kind of control, so a disabled button keeps it. Whether the
// action can run now is a separate question, answered by defaultActionTarget().
TEST_F(AccessibleModelTest, DefaultActionsNameButtonsAndItemsWhetherOrNotEnabled) {
    const struct {
        Mode mode;
        ChildId id;
        std::optional<std::u16string> action;
    } cases[] = {
        {Mode::kPlain, 6, u"Open"},
        {Mode::kPlain, 4, u"Press"},  // even with nothing to undo
        {Mode::kPlain, 5, u"Press"},
        {Mode::kPlain, 0, std::nullopt},
        {Mode::kPlain, 2, std::nullopt},
        {Mode::kPlain, 7, std::nullopt},
        {Mode::kPlain, kNotAChild, std::nullopt},
        {Mode::kMenuChecking, 9, u"Press"},
        {Mode::kMenuUpToDate, 11, std::nullopt},
        {Mode::kMenuUpdateAvailable, 12, u"Press"},
        {Mode::kAbout, 7, u"Press"},
        {Mode::kAbout, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        enter(c.mode);
        EXPECT_EQ(accessible().defaultAction(c.id), c.action) << int(c.mode) << " child " << c.id;
    }
}

// The design is 360 by 510, so at 720 by 1020 the Decay knob's 108, 143, 144, 144 doubles to 216,
// 286, 288, 288. Children covered by the About panel still report a rectangle, as child 2 does.
TEST_F(AccessibleModelTest, LocationsScaleTheDesignRectangles) {
    const struct {
        Mode mode;
        ChildId id;
        int w, h;
        PixelRect rect;
    } cases[] = {
        {Mode::kPlain, 1, 360, 510, {108, 143, 144, 144}},
        {Mode::kPlain, 1, 720, 1020, {216, 286, 288, 288}},
        {Mode::kPlain, 0, 720, 1020, {0, 0, 720, 1020}},
        {Mode::kPlain, 4, 540, 765, {390, 5, 42, 39}},  // 4.5 rounds away from zero
        {Mode::kMenuIdle, 7, 360, 510, {135, 101, 211, 29}},
        {Mode::kMenuUpdateAvailable, 12, 360, 510, {135, 256, 211, 29}},
        {Mode::kAbout, 7, 360, 510, {299, 175, 25, 25}},
        {Mode::kAbout, 9, 720, 1020, {382, 592, 258, 64}},
        {Mode::kAbout, 2, 360, 510, {64, 343, 80, 80}},
    };
    for (const auto& c : cases) {
        enter(c.mode);
        resize(c.w, c.h);
        EXPECT_EQ(accessible().location(c.id), c.rect) << int(c.mode) << " child " << c.id;
    }
    enter(Mode::kPlain);
    EXPECT_EQ(accessible().location(7), std::nullopt);
    EXPECT_EQ(accessible().location(kNotAChild), std::nullopt);
}

// The first two arguments are the pixel, the last two the window's client size. The client size
// decides whether the pixel is inside at all; the size given to onSize() decides where the
// controls lie.
TEST_F(AccessibleModelTest, HitTestingGivesTheChildUnderAClientPixel) {
    EXPECT_EQ(accessible().childAt(180, 215, 360, 510), 1);
    // A host that sized the window itself: what is hit is what the view draws, at the view's size.
    EXPECT_EQ(accessible().childAt(180, 215, 720, 1020), 1);
    // The view is still 360 by 510 here, so this pixel lies past the drawing but within the 720 by
    // 1020 window, and the pane takes the hit.
    EXPECT_EQ(accessible().childAt(400, 700, 720, 1020), kChildSelf) << "beyond the drawing, inside the window";
    resize(720, 1020);
    EXPECT_EQ(accessible().childAt(360, 430, 720, 1020), 1);
    // At x = 360 the pixel is just outside a client width of 360, whose valid columns are 0 to
    // 359, though the enlarged view would draw the knob there.
    EXPECT_EQ(accessible().childAt(360, 430, 360, 510), std::nullopt) << "outside a window kept smaller";
    resize(360, 510);
    EXPECT_EQ(accessible().childAt(100, 10, 360, 510), kChildSelf);  // header left of the buttons
    EXPECT_EQ(accessible().childAt(330, 10, 360, 510), 6);
    // Edges are half-open: 0 is inside, the width and height are not. Only the first pair needs
    // its type spelled out; it fixes the element type for the braces that follow.
    for (auto [x, y] : {std::pair{-1, 10}, {10, -1}, {360, 10}, {10, 510}})
        EXPECT_EQ(accessible().childAt(x, y, 360, 510), std::nullopt) << x << "," << y;
    enter(Mode::kMenuUpToDate);
    EXPECT_EQ(accessible().childAt(200, 110, 360, 510), 7);
    EXPECT_EQ(accessible().childAt(200, 240, 360, 510), kChildSelf);  // the status row
    enter(Mode::kAbout);
    // This pixel was the centre of the Decay knob in plain mode. The panel now covers it, so the
    // pane answers instead of the hidden knob.
    EXPECT_EQ(accessible().childAt(180, 215, 360, 510), kChildSelf);
    EXPECT_EQ(accessible().childAt(300, 180, 360, 510), 7);
}

TEST_F(AccessibleModelTest, SelectingTakesTheFocusOfEnabledControlsOnly) {
    // Drops anything recorded earlier, so that the checks below count only events caused by
    // select().
    log.events.clear();
    // A disabled child is accepted and ignored: the outcome is kDone, yet focus, focus cues and
    // events stay as they were. Callers cannot take kDone as proof that the focus moved.
    EXPECT_EQ(accessible().select(true, 5), SelectOutcome::kDone);  // nothing to redo
    EXPECT_EQ(ui().focusIndex, kNoControl);
    EXPECT_FALSE(ui().focusCuesVisible);
    EXPECT_TRUE(log.events.empty());

    EXPECT_EQ(accessible().select(false, 2), SelectOutcome::kNotSupported);  // selection alone
    EXPECT_EQ(ui().focusIndex, kNoControl);

    EXPECT_EQ(accessible().select(true, 2), SelectOutcome::kDone);
    EXPECT_EQ(ui().focusIndex, kControlMix);
    EXPECT_TRUE(ui().focusCuesVisible);
    EXPECT_EQ(log.focusRequests, 1);
    // ASSERT, because reading events[0] below needs the element to exist.
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], std::make_pair(AccessEvent::kFocus, 2));

    // The pane passes isValidChild() but cannot be selected, so it is refused just like an unknown
    // id.
    for (ChildId id : {kChildSelf, 7, kNotAChild})
        EXPECT_EQ(accessible().select(true, id), SelectOutcome::kInvalidChild) << id;

    enter(Mode::kAbout);
    // Child 1 is disabled under the panel, so the focus stays on the control chosen before the
    // mode changed.
    EXPECT_EQ(accessible().select(true, 1), SelectOutcome::kDone);
    EXPECT_EQ(ui().focusIndex, kControlMix);
    EXPECT_EQ(accessible().select(true, 8), SelectOutcome::kDone);
    EXPECT_EQ(ui().focusIndex, kControlWebsite);
}

// defaultActionTarget() only names the control to activate; the tests run no action. nullopt
// covers unknown ids, children without an action and disabled ones alike.
TEST_F(AccessibleModelTest, DefaultActionsActivateOnlyEnabledButtonsAndItems) {
    const struct {
        Mode mode;
        bool undoable;
        ChildId id;
        std::optional<ControlIndex> target;
    } cases[] = {
        {Mode::kPlain, false, 4, std::nullopt},  // empty history
        {Mode::kPlain, true, 4, kControlUndo},
        {Mode::kPlain, false, 5, std::nullopt},
        {Mode::kPlain, false, 6, kControlHelp},
        {Mode::kPlain, false, 1, std::nullopt},
        {Mode::kPlain, false, 0, std::nullopt},
        {Mode::kPlain, false, 7, std::nullopt},
        {Mode::kPlain, false, kNotAChild, std::nullopt},
        {Mode::kMenuIdle, false, 9, kControlCheckUpdates},
        {Mode::kMenuChecking, false, 9, std::nullopt},
        {Mode::kMenuUpToDate, false, 11, std::nullopt},
        {Mode::kMenuUpdateAvailable, false, 12, kControlDownload},
        {Mode::kMenuIdle, false, 11, std::nullopt},
        {Mode::kAbout, true, 4, std::nullopt},
        {Mode::kAbout, false, 6, std::nullopt},
        {Mode::kAbout, false, 7, kControlCloseAbout},
        {Mode::kAbout, false, 9, kControlPluginPage},
        {Mode::kAbout, false, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        enter(c.mode);
        model.undoable = c.undoable;
        EXPECT_EQ(accessible().defaultActionTarget(c.id), c.target) << int(c.mode) << " child " << c.id;
    }
}

// Surrounding spaces and a matching unit are accepted, and a unit of another knob is rejected.
// Results are normalised values compared exactly, so a change in the arithmetic that alters even
// the last bit fails here.
TEST_F(AccessibleModelTest, TypedValuesReachOnlyKnobsOutsideTheAboutPanel) {
    EXPECT_EQ(accessible().valueFromText(1, u" 3 s "), 0.5637914160289369);
    EXPECT_EQ(accessible().valueFromText(2, u"50 %"), 0.5);
    EXPECT_EQ(accessible().valueFromText(2, u"50 Hz"), std::nullopt);
    for (ChildId id : {kChildSelf, 4, kNotAChild}) EXPECT_EQ(accessible().valueFromText(id, u"3"), std::nullopt);
    enter(Mode::kAbout);
    EXPECT_EQ(accessible().valueFromText(1, u"3"), std::nullopt);
}

// Once the window is gone, names, values and roles still answer, and states gain kInvisible.
// Whatever needs a window gives nothing: no children counted, no rectangle, hit, focus, action
// target or typed value.
TEST_F(AccessibleModelTest, WithoutAWindowTheStateStillAnswers) {
    enter(Mode::kMenuUpToDate);
    editor->removed();
    // Setting the mode again keeps the expectations independent of what removed() does to the menu
    // state.
    enter(Mode::kMenuUpToDate);  // menu state as it was; only the window is gone
    EXPECT_EQ(accessible().childCount(), 0);
    EXPECT_EQ(accessible().name(11), u"You're up to date.");
    EXPECT_EQ(accessible().value(1), u"3.0 s");
    EXPECT_EQ(accessible().role(11), AccessRole::kStaticText);
    EXPECT_EQ(accessible().state(11), kI);
    EXPECT_EQ(accessible().state(1), kF | kI);
    EXPECT_EQ(accessible().state(0), kI);
    EXPECT_EQ(accessible().location(1), std::nullopt);
    EXPECT_EQ(accessible().childAt(180, 215, 360, 510), std::nullopt);
    EXPECT_EQ(accessible().focusedChild(), std::nullopt);
    EXPECT_EQ(accessible().defaultActionTarget(6), std::nullopt);
    EXPECT_EQ(accessible().valueFromText(1, u"3"), std::nullopt);
    // Selecting still stores the focus index, but with no window the platform is not asked for the
    // keyboard focus, hence zero requests.
    EXPECT_EQ(accessible().select(true, 2), SelectOutcome::kDone);
    EXPECT_EQ(ui().focusIndex, kControlMix);
    EXPECT_EQ(log.focusRequests, 0);
}

}  // namespace
}  // namespace lumeokit
