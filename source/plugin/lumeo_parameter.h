// The four parameters' mappings between normalized and plain values, display texts and typed input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "product/parameters.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace lumeokit {

// Plain value for display (percent, seconds, hertz); n is clamped to [0, 1] first.
double toPlainValue(int32_t index, double n);
// Normalized value of a plain value; a non-finite plain value gives the parameter's default.
double toNormalizedValue(int32_t index, double p);
// The display text without its unit ("3.00", "141", "On"); nothing for a Mix, Decay or Low Cut
// value that is not finite. Bypass shows the switch for any value (a NaN is Off).
std::optional<std::u16string> displayText(int32_t index, double n);
// Typed text as the host or the user enters it; nullopt when it does not parse.
std::optional<double> parseText(int32_t index, std::u16string_view text);

class LumeoParameter : public Steinberg::Vst::Parameter {
public:
    LumeoParameter(const Steinberg::Vst::TChar* title, ParamId id, const Steinberg::Vst::TChar* units,
                   double defaultNormalized, Steinberg::int32 stepCount, Steinberg::int32 flags);
    // The parameter a row of the table describes, automatable; Bypass is the host's bypass switch.
    explicit LumeoParameter(const ParameterRow& row);
    ~LumeoParameter() override;

    // Leaves the string alone for a value without a text.
    void toString(Steinberg::Vst::ParamValue n, Steinberg::Vst::String128 string) const override;
    // The text of n into string; false, and the string untouched, when n has none.
    bool writeText(Steinberg::Vst::ParamValue n, Steinberg::Vst::String128 string) const;
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& n) const override;
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue n) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue p) const override;

    Steinberg::int32 index;
};

}  // namespace lumeokit
