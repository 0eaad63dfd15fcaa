/*
 * Records completed gestures as snapshots of all parameter values and replays them through the
 * store and the host. The baseline holds the values and store sequence numbers last known here;
 * edits, undo and redo compare it with the store through resync, and a mismatch empties both
 * stacks. After its own publishing and host calls the class notes the sequence again, so that its
 * edits do not look foreign.
 */
#include "edit_history.h"

#include <cmath>

namespace lumeokit {

EditHistory::EditHistory(ParameterStore& store, EditHost& host) : store_(store), host_(host) {
    undoStack_.reserve(kHistoryDepth);
    redoStack_.reserve(kHistoryDepth);
    for (int i = 0; i < kParamCount; ++i) {
        baseline_.values[i] = kDefaultNormalized[i];
        baseline_.sequences[i] = 0;
        gestureStart_[i] = kDefaultNormalized[i];
    }
}

void EditHistory::takeStore() {
    for (ParamId id = 0; id < kParamCount; ++id) {
        baseline_.values[id] = store_.shown(id);
        noteSequence(id);
    }
}

// The sequence numbers catch what values cannot: a parameter moved from 0.5 to 0.7 and back
// compares equal but has been published again.
bool EditHistory::resync() {
    bool changed = false;
    for (ParamId id = 0; id < kParamCount; ++id) {
        // Written as a negated equality so that a NaN on either side counts as a change.
        if (!(store_.shown(id) == baseline_.values[id]) || store_.sequence(id) != baseline_.sequences[id])
            changed = true;
    }
    if (!changed) return false;
    undoStack_.clear();
    redoStack_.clear();
    takeStore();
    gestureStartValid_ = false;
    return true;
}

void EditHistory::reset() {
    undoStack_.clear();
    redoStack_.clear();
    takeStore();
    gestureStartValid_ = false;
}

void EditHistory::pushBounded(std::vector<Snapshot>& stack, const Snapshot& snapshot) {
    // Dropping the oldest entry first keeps the size within the reserved capacity, so the push
    // does not reallocate.
    if (stack.size() == kHistoryDepth) stack.erase(stack.begin());
    stack.push_back(snapshot);
}

void EditHistory::beginChange(ParamId id) {
    if (id >= kParamCount) return;
    // One gesture is open at a time; an unfinished one is closed, and recorded if it qualifies,
    // before the next begins.
    if (activeGesture_ >= 0) endChange();
    resync();
    gestureStart_ = baseline_.values;
    gestureStartValid_ = true;
    activeGesture_ = static_cast<int32_t>(id);
    host_.beginEdit(id);
    noteSequence(id);
}

void EditHistory::changeValue(ParamId id, double v) {
    if (id >= kParamCount || !std::isfinite(v)) return;
    // Must precede the publishing below, whose noteSequence would otherwise hide a foreign change
    // to this parameter.
    resync();
    v = clampNormalized(id, v);
    baseline_.values[id] = v;
    store_.publish(id, v);
    host_.setParameterObject(id, v);
    host_.performEdit(id, v);
    // A host that answers performEdit by setting the same value back has published again.
    noteSequence(id);
}

void EditHistory::endChange() {
    if (activeGesture_ < 0) return;
    resync();
    const auto id = static_cast<ParamId>(activeGesture_);
    host_.endEdit(id);
    noteSequence(id);
    activeGesture_ = -1;
    // The host may have changed values during endEdit; the history is then already emptied and the
    // gesture goes unrecorded.
    if (resync()) return;
    if (!gestureStartValid_) return;
    // A drag from 0.2 to 0.6 and back to 0.2 leaves no entry and keeps the redo stack.
    if (gestureStart_ == baseline_.values) return;
    pushBounded(undoStack_, gestureStart_);
    redoStack_.clear();
}

bool EditHistory::canUndo() {
    resync();
    return !undoStack_.empty();
}

bool EditHistory::canRedo() {
    resync();
    return !redoStack_.empty();
}

void EditHistory::undo() {
    if (activeGesture_ >= 0) endChange();
    if (resync() || undoStack_.empty()) return;
    // With 0.2 on the undo stack and 0.6 current, 0.6 moves to redo and 0.2 is applied; redo does
    // the reverse.
    pushBounded(redoStack_, baseline_.values);
    // Copied, because pop_back destroys the element.
    const Snapshot target = undoStack_.back();
    undoStack_.pop_back();
    applySnapshot(target);
}

void EditHistory::redo() {
    if (activeGesture_ >= 0) endChange();
    if (resync() || redoStack_.empty()) return;
    pushBounded(undoStack_, baseline_.values);
    const Snapshot target = redoStack_.back();
    redoStack_.pop_back();
    applySnapshot(target);
}

void EditHistory::applySnapshot(const Snapshot& target) {
    baseline_.values = target;
    for (ParamId id = 0; id < kParamCount; ++id) {
        // Only parameters that differ get a host edit gesture, so undoing one knob does not touch
        // the others.
        if (store_.shown(id) == target[id]) continue;
        host_.beginEdit(id);
        const double v = clampNormalized(id, target[id]);
        store_.publish(id, v);
        host_.setParameterObject(id, v);
        host_.performEdit(id, target[id]);
        host_.endEdit(id);
        noteSequence(id);
    }
}

}  // namespace lumeokit
