// Pointer, wheel and keyboard input: knob drags and steps become model gestures, keys move the focus.
#include <algorithm>
#include <cmath>

#include "editor.h"

namespace lumeokit {

using namespace Steinberg;

namespace {

// The host's virtual key codes (VST 3 VirtualKeyCodes) that the editor answers to.
constexpr KeyCode kHostKeys[] = {
    {2, Key::kTab},    {4, Key::kReturn}, {6, Key::kEscape}, {7, Key::kSpace},
    {9, Key::kEnd},    {10, Key::kHome},  {11, Key::kLeft},  {12, Key::kUp},
    {13, Key::kRight}, {14, Key::kDown},  {19, Key::kReturn},
};
constexpr int16_t kHostShift = 1;
// Bits 1 to 3 as one mask. Shift is bit 0, so Shift alone gives 1 & 0xE = 0 and handleKey still
// takes the key.
constexpr int16_t kHostCtrlAltCommand = 0xE;

bool isKnob(ControlIndex i) { return i >= 0 && i < kKnobCount; }

}  // namespace

std::optional<Key> keyFor(std::span<const KeyCode> table, uint32_t code) {
    for (const KeyCode& k : table)
        if (k.code == code) return k.key;
    return std::nullopt;
}

std::optional<Key> keyFromHostKeyCode(int16_t keyCode) { return keyFor(kHostKeys, static_cast<uint16_t>(keyCode)); }

bool hostModifiersHaveCtrlOrAlt(int16_t modifiers) { return (modifiers & kHostCtrlAltCommand) != 0; }
bool hostModifiersHaveShift(int16_t modifiers) { return (modifiers & kHostShift) != 0; }

// The index is stored even without a window. Child numbers in accessibility events start at 1,
// because 0 stands for the editor as a whole, hence index + 1.
void Editor::focusControl(ControlIndex index) {
    ui_.focusIndex = index;
    if (!platform_->hasWindow()) return;
    platform_->takeFocus();
    platform_->notify(AccessEvent::kFocus, index + 1);
    platform_->repaint();
}

// One complete gesture: begin, change, end. It does nothing while a knob is held, because the drag
// already has a gesture open in the model and a second one would cut into it.
void Editor::setKnobValue(ControlIndex index, double value) {
    if (!isKnob(index) || dragging()) return;
    const ParamId p = kControlToParam[index];
    model_.beginChange(p);
    model_.changeValue(p, safeNormalized(value));
    model_.endChange(p);
    platform_->repaint();
}

// The gesture opened here stays open until endDrag or cancelDrag closes it. The start value serves
// twice: pointerMoved adds the offset to it and cancelDrag restores it.
void Editor::startDrag(ControlIndex knob, PointF point) {
    ui_.dragIndex = knob;
    ui_.dragStartValue = model_.getNormalized(kControlToParam[knob]);
    ui_.dragStartPoint = point;
    model_.beginChange(kControlToParam[knob]);
    platform_->captureMouse();
}

// Escape during a drag: the start value goes back and the gesture ends, so it leaves no net change.
void Editor::cancelDrag() {
    const ParamId p = kControlToParam[ui_.dragIndex];
    ui_.dragIndex = kNoControl;
    model_.changeValue(p, ui_.dragStartValue);
    model_.endChange(p);
    platform_->releaseCaptureIfHeld();
    platform_->repaint();
}

void Editor::pointerMoved(PointF point) {
    if (ui_.dragIndex >= 0) {
        // Always measured from the press point, so Shift going down or up rescales the whole offset.
        const float dx = point.x - ui_.dragStartPoint.x;
        // Screen y grows downwards, so the subtraction is turned round to make an upward move
        // raise the value.
        const float dy = ui_.dragStartPoint.y - point.y;
        const double fine = platform_->shiftHeld() ? kDragFineFactor : 1.0;
        // 16 units up give 16 / 160 = 0.1 of the range, 16 units to the right 16 * 0.25 / 160 =
        // 0.025; Shift makes these 0.01 and 0.0025.
        const double delta = (dx * kDragHorizontalWeight + dy) / kDragRange * fine;
        model_.changeValue(kControlToParam[ui_.dragIndex], safeNormalized(ui_.dragStartValue + delta));
        platform_->repaint();
        return;
    }
    const ControlIndex hover = hitTest(ui_, point.x, point.y);
    if (hover != ui_.hoverIndex) {
        ui_.hoverIndex = hover;
        platform_->repaint();
    }
}

void Editor::pointerLeft() {
    ui_.hoverIndex = kNoControl;
    platform_->repaint();
}

void Editor::pointerPressed(PointF point) {
    if (dragging()) return;  // the held knob keeps the pointer until it is released
    if (ui_.focusCuesVisible) {
        ui_.focusCuesVisible = false;
        platform_->repaint();
    }
    const ControlIndex i = hitTest(ui_, point.x, point.y);
    // A press beside the controls of an open panel: outside the box it closes the panel, inside it
    // does nothing, and in both cases it goes no further.
    if (i < 0 && ui_.aboutOpen) {
        if (!kAboutBox.contains(point.x, point.y)) closeAbout();
        return;
    }
    if (i < 0 && ui_.guideOpen) {
        if (!kGuideBox.contains(point.x, point.y)) closeGuide();
        return;
    }
    // This covers no control (negative), the knobs, Undo and Redo: the press just shuts the menu
    // and does not reach what it hit. Help and the menu rows go on to activateControl.
    if (i <= kControlRedo && ui_.menuOpen) {
        closeMenu();
        platform_->repaint();
        return;
    }
    if (i < 0) return;
    // The focus moves before the action, because the action may move it on, as Help does when it
    // opens the menu.
    focusControl(i);
    if (isKnob(i))
        startDrag(i, point);
    else
        activateControl(i);
}

void Editor::pointerDoubleClicked(PointF point) {
    if (dragging()) return;  // a second press while a knob is held, like pointerPressed
    if (ui_.focusCuesVisible) {
        ui_.focusCuesVisible = false;
        platform_->repaint();
    }
    const ControlIndex i = hitTest(ui_, point.x, point.y);
    if (isKnob(i)) setKnobValue(i, kKnobDefaults[i]);
}

void Editor::applyWheel(double steps, PointF point) {
    // A drag stays one gesture: the wheel waits for its release.
    if (!std::isfinite(steps) || dragging()) return;
    if (ui_.focusCuesVisible) {
        ui_.focusCuesVisible = false;
        platform_->repaint();
    }
    if (ui_.menuOpen || ui_.aboutOpen || ui_.guideOpen) return;
    ControlIndex i = hitTest(ui_, point.x, point.y);
    if (!isKnob(i)) i = ui_.focusIndex;
    if (!isKnob(i)) return;
    const double step = platform_->shiftHeld() ? kFineStep : kStep;
    const ParamId p = kControlToParam[i];
    const double v = model_.getNormalized(p);
    model_.beginChange(p);
    // steps may be fractional or negative: 2 notches add 0.02, or 0.002 with Shift, and -0.5 takes
    // off 0.005.
    model_.changeValue(p, safeNormalized(v + steps * step));
    model_.endChange(p);
    platform_->repaint();
    focusControl(i);
}

// Up and Down in the open menu: the next row in that direction that can be used, with wrap-around.
void Editor::moveFocusInMenu(int step) {
    // highest is the index of the last row, kControlUserGuide + rows - 1. The status text takes a
    // fifth row and Download a sixth.
    int rows = 4, highest = kControlAbout;
    if (ui_.updateStatus == UpdateStatus::UpToDate || ui_.updateStatus == UpdateStatus::Failed) {
        rows = 5;
        highest = kControlUpdateStatus;
    } else if (ui_.updateStatus == UpdateStatus::UpdateAvailable) {
        rows = 6;
        highest = kControlDownload;
    }
    int pos = ui_.focusIndex < kControlUserGuide ? 0 : std::min(ui_.focusIndex, highest) - kControlUserGuide;
    // Going up adds rows - 1 rather than -1, which keeps the remainder from turning negative: with
    // 4 rows, Up from row 0 gives 3 % 4 = 3, the last one.
    const int advance = step > 0 ? 1 : rows - 1;
    for (int tries = 0; tries < rows; ++tries) {
        pos = (pos + advance) % rows;
        const ControlIndex candidate = kControlUserGuide + pos;
        // The status row has no action, and the update check's own row is passed over while a
        // check runs. With 6 rows, Down from About (3) passes the status (4) and lands on Download
        // (5).
        const bool skipped = candidate == kControlUpdateStatus || candidate >= controlCount(ui_) ||
                             (candidate == kControlCheckUpdates && ui_.updateStatus == UpdateStatus::Checking);
        if (!skipped) {
            focusControl(candidate);
            return;
        }
    }
}

bool Editor::keyInAbout(Key key, bool shift) {
    if (key == Key::kTab) {
        // The clamp brings a focus from outside the panel to its nearest end. The three controls
        // form a ring: Shift+Tab adds 2, so from Close (0) it reaches the plugin page (2).
        const int k = std::clamp(ui_.focusIndex, kControlCloseAbout, kControlPluginPage);
        focusControl(kControlCloseAbout + (k - kControlCloseAbout + (shift ? 2 : 1)) % 3);
    } else if (key == Key::kReturn || key == Key::kSpace) {
        activateControl(ui_.focusIndex);
    } else if (key == Key::kEscape) {
        closeAbout();
    }
    return true;  // the panel is modal: every key stays with it
}

bool Editor::keyInGuide(Key key) {
    if (key == Key::kTab)
        focusControl(kControlCloseGuide);
    else if (key == Key::kEscape || key == Key::kReturn || key == Key::kSpace)
        closeGuide();
    return true;  // modal like the About panel
}

void Editor::tabToNextControl(bool shift) {
    endDrag();
    int next = ui_.focusIndex;
    if (ui_.menuOpen) {
        // Announced once, where the focus lands: the step over Help is not told.
        const Announced before = announced();
        dropMenu();
        // Passing the current focus as the earlier one holds back the focus event, so this tells
        // of the changed set of controls alone; focusControl below raises the focus event.
        announceChanges({ui_.focusIndex, before.childCount});
        next = kControlHelp;
    }
    // Truncating remainder: from no focus (-1) Tab reaches Decay and Shift+Tab Redo.
    const int advance = shift ? kMainControlCount - 1 : 1;
    // Undo and Redo are passed over when the model has nothing for them. The knobs are not, so the
    // search ends within one round.
    for (int tries = 0; tries < kMainControlCount; ++tries) {
        next = (next + advance) % kMainControlCount;
        if (next == kControlUndo && !model_.canUndo()) continue;
        if (next == kControlRedo && !model_.canRedo()) continue;
        break;
    }
    focusControl(next);
}

// A held knob goes first, and the menu is looked at when none is held. False means there was
// nothing to leave, so the key counts as unused.
bool Editor::escape() {
    if (ui_.dragIndex >= 0) {
        cancelDrag();
    } else if (ui_.menuOpen) {
        closeMenu();
        platform_->repaint();
    } else {
        return false;
    }
    return true;
}

bool Editor::keyInMenu(Key key) {
    if (key == Key::kReturn || key == Key::kSpace)
        activateControl(ui_.focusIndex);
    else if (key == Key::kUp || key == Key::kDown)
        moveFocusInMenu(key == Key::kDown ? 1 : -1);
    else
        return false;
    return true;
}

bool Editor::keyOnFocusedControl(Key key, bool shift) {
    const ControlIndex f = ui_.focusIndex;
    if (f < 0) return false;
    if (!isKnob(f)) {
        if (key != Key::kReturn && key != Key::kSpace) return false;
        activateControl(f);
        return true;
    }
    // The knob keys count as handled even when setKnobValue ignores them during a drag. A step may
    // pass the end, as 0.995 + 0.01 = 1.005, so setKnobValue sends it through safeNormalized.
    const double v = model_.getNormalized(kControlToParam[f]);
    const double step = shift ? kFineStep : kStep;
    switch (key) {
        case Key::kHome: setKnobValue(f, 0.0); return true;
        case Key::kEnd: setKnobValue(f, 1.0); return true;
        case Key::kUp:
        case Key::kRight: setKnobValue(f, v + step); return true;
        case Key::kDown:
        case Key::kLeft: setKnobValue(f, v - step); return true;
        default: return false;  // Enter, Space and the keys without a rule of their own, on a knob
    }
}

// The first rule that matches decides.
bool Editor::handleKey(Key key, bool ctrlOrAlt, bool shift) {
    // The editor has no shortcuts with Control or Alt; undo and redo are its buttons.
    if (ctrlOrAlt) return false;
    bool handled = true;
    if (ui_.aboutOpen)
        handled = keyInAbout(key, shift);
    else if (ui_.guideOpen)
        handled = keyInGuide(key);
    else if (key == Key::kTab)
        tabToNextControl(shift);
    else if (key == Key::kEscape)
        handled = escape();
    else if (ui_.menuOpen)
        handled = keyInMenu(key);
    else
        handled = keyOnFocusedControl(key, shift);

    if (handled && !ui_.focusCuesVisible) {
        ui_.focusCuesVisible = true;
        platform_->repaint();
    }
    return handled;
}

tresult PLUGIN_API Editor::onWheel(float distance) {
    if (!std::isfinite(distance)) return kInvalidArgument;
    if (ui_.aboutOpen || ui_.guideOpen || !isKnob(ui_.focusIndex)) return kResultFalse;
    const RectF& knob = kMainControlRects[ui_.focusIndex];
    // This call carries no pointer position, so a point 2 units inside the focused knob's
    // rectangle stands in for one.
    applyWheel(distance, {knob.x + 2, knob.y + 2});
    return kResultOk;
}

tresult PLUGIN_API Editor::onKeyDown(char16, int16 keyCode, int16 modifiers) {
    const std::optional<Key> key = keyFromHostKeyCode(keyCode);
    if (!key) return kResultFalse;
    return handleKey(*key, hostModifiersHaveCtrlOrAlt(modifiers), hostModifiersHaveShift(modifiers)) ? kResultTrue
                                                                                                      : kResultFalse;
}

// The index is unsigned, so one comparison covers its whole range. Requests during a drag are
// refused here because setKnobValue would drop them and the caller would still be told true.
bool Editor::receiveControlValue(uintptr_t index, intptr_t address) {
    const std::optional<double> value = controlValueSlot_.take(address);
    if (!value || index >= static_cast<uintptr_t>(kKnobCount) || ui_.aboutOpen || ui_.guideOpen || dragging())
        return false;
    setKnobValue(static_cast<ControlIndex>(index), *value);
    return true;
}

}  // namespace lumeokit
