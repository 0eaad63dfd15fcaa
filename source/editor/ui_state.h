// What the editor shows beyond the parameter values: focus, hover, drag, overlays, update status.
#pragma once

#include <cstdint>

#include "design.h"
#include "updates/update_status.h"

namespace lumeokit {

using ControlIndex = int32_t;
using orvex::updates::UpdateStatus;

inline constexpr ControlIndex kNoControl = -1;

struct UiState {
    bool menuOpen = false;
    bool aboutOpen = false;
    bool guideOpen = false;
    bool focusCuesVisible = false;
    UpdateStatus updateStatus = UpdateStatus::Idle;
    ControlIndex focusIndex = kNoControl;
    ControlIndex hoverIndex = kNoControl;
    ControlIndex dragIndex = kNoControl;
    PointF dragStartPoint;  // design point where the running drag began
    double dragStartValue = 0.0;
};

}  // namespace lumeokit
