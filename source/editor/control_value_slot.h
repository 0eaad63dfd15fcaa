// A knob value handed over by address, for requests that carry only integers (as a backend's
// accessible object sends them): the sender arms the slot with the value and sends the returned
// address at once; the receiver takes it, which disarms the slot whatever the address. Any other
// address, from this process or another, is refused unread.
#pragma once

#include <cstdint>
#include <optional>

namespace lumeokit {

class ControlValueSlot {
public:
    const double* arm(double value);
    // The armed value when address is the slot's own; nullopt for any other address or when unarmed.
    std::optional<double> take(intptr_t address);

private:
    double value_ = 0.0;
    bool armed_ = false;
};

}  // namespace lumeokit
