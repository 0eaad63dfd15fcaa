// Undo and redo of the user's own edits. One entry is one completed gesture on one parameter, kept as
// the four values from before it. Any change that did not come through this history (automation, the
// host's setParamNormalized, a state load) empties it the next time it looks; a host handing back
// the value the plug-in holds, at the host's float precision, is not such a change (see Plugin).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "product/parameter_ids.h"
#include "parameter_store.h"

namespace lumeokit {

using Snapshot = std::array<double, kParamCount>;

inline constexpr int kHistoryDepth = 128;

// The host-facing calls an edit makes besides publishing into the store.
class EditHost {
public:
    virtual ~EditHost() = default;
    virtual void beginEdit(ParamId id) = 0;
    virtual void performEdit(ParamId id, double normalized) = 0;
    virtual void endEdit(ParamId id) = 0;
    // Makes the controller's parameter object follow a value already published into the store.
    virtual void setParameterObject(ParamId id, double normalized) = 0;
};

// UI thread only. Recording, undo and redo never allocate: both stacks are reserved up front.
class EditHistory {
public:
    EditHistory(ParameterStore& store, EditHost& host);

    void beginChange(ParamId id);
    void changeValue(ParamId id, double v);
    void endChange();
    void undo();
    void redo();
    bool canUndo();
    bool canRedo();

    // After a state load: forget everything and take the store as it is now as the known state.
    // An open gesture stays open but will not be recorded.
    void reset();

private:
    struct Baseline {
        Snapshot values;
        uint64_t sequences[kParamCount];
    };

    // Returns true (and empties the history) when the store changed behind the history's back.
    bool resync();
    void applySnapshot(const Snapshot& target);
    void takeStore();
    void noteSequence(ParamId id) { baseline_.sequences[id] = store_.sequence(id); }
    static void pushBounded(std::vector<Snapshot>& stack, const Snapshot& snapshot);

    ParameterStore& store_;
    EditHost& host_;
    std::vector<Snapshot> undoStack_;
    std::vector<Snapshot> redoStack_;
    Baseline baseline_;
    Snapshot gestureStart_;
    bool gestureStartValid_ = true;
    int32_t activeGesture_ = -1;
};

}  // namespace lumeokit
