/*
 * Passes one double by address: the incoming address is only compared with the slot's own, and the
 * value comes from the member.
 */
#include "control_value_slot.h"

namespace lumeokit {

const double* ControlValueSlot::arm(double value) {
    value_ = value;
    armed_ = true;
    return &value_;
}

std::optional<double> ControlValueSlot::take(intptr_t address) {
    const bool ours = armed_ && address == reinterpret_cast<intptr_t>(&value_);
    armed_ = false;
    if (!ours) return std::nullopt;
    return value_;
}

}  // namespace lumeokit
