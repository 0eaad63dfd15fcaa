/*
 * Converts parameter values between the normalized 0 to 1 scale, plain units and text, in free
 * functions that switch on the parameter index; the class forwards to them with its own index.
 * Display goes from normalized to plain to printed text, and typed text takes the reverse path.
 * Mix is linear, while Decay and Low Cut are exponential, so equal normalized steps multiply the
 * plain value by equal factors.
 */
#include "lumeo_parameter.h"

#include <algorithm>
#include <cmath>

#include "number_text.h"

namespace lumeokit {

double toPlainValue(int32_t index, double n) {
    n = clampUnit(n);
    switch (index) {
        case kMixId: return 100.0 * n;
        // 24 is 12 s over 0.5 s: 0 gives 0.5 s, 1 gives 12 s and the default 0.5638 gives 0.5 * 6
        // = 3 s.
        case kDecayId: return 0.5 * std::pow(24.0, n);
        case kLowCutId: return 20.0 * std::pow(50.0, n);
        default: return n;
    }
}

double toNormalizedValue(int32_t index, double p) {
    // The index must be 0 to 3, since it picks from the defaults table unchecked.
    if (!std::isfinite(p)) return kDefaultNormalized[index];
    switch (index) {
        case kMixId: return clampUnit(p / 100.0);
        // The floor of 0.5 keeps the logarithm's argument at 1 or more, so zero or negative input
        // gives 0 and not a NaN.
        case kDecayId: return clampUnit(std::log(2.0 * std::max(p, 0.5)) / kLn24);
        case kLowCutId: return clampUnit(std::log(std::max(p, 20.0) / 20.0) / kLn50);
        default: return clampNormalized(kBypassId, p);
    }
}

std::optional<std::u16string> displayText(int32_t index, double n) {
    if (index != kBypassId && !std::isfinite(n)) return std::nullopt;
    switch (index) {
        case kMixId: return fixedText(toPlainValue(index, n), 1);
        case kDecayId: return fixedText(toPlainValue(index, n), 2);
        case kLowCutId: return fixedText(toPlainValue(index, n), 0);
        default: return n >= 0.5 ? u"On" : u"Off";
    }
}

std::optional<double> parseText(int32_t index, std::u16string_view text) {
    // Bypass text that is neither word is read as a number and snaps at 0.5, so "0.7" gives 1.
    if (index == kBypassId) {
        if (equalsIgnoringAsciiCase(text, u"On")) return 1.0;
        if (equalsIgnoringAsciiCase(text, u"Off")) return 0.0;
    }
    const ReadNumber number = readNumber(text);
    // An overflowing number reads as infinity and is refused here, because toNormalizedValue would
    // turn it into the default.
    if (number.consumed == 0 || !std::isfinite(number.value)) return std::nullopt;
    std::u16string_view unit = text.substr(number.consumed);
    while (!unit.empty() && unit.front() == u' ') unit.remove_prefix(1);
    // The unit does not scale the number, and other trailing text is refused: "2 kHz" does not
    // parse.
    if (!unit.empty() && !equalsIgnoringAsciiCase(unit, u"s") && !equalsIgnoringAsciiCase(unit, u"Hz") &&
        !equalsIgnoringAsciiCase(unit, u"%"))
        return std::nullopt;
    return clampNormalized(static_cast<ParamId>(index), toNormalizedValue(index, number.value));
}

LumeoParameter::LumeoParameter(const Steinberg::Vst::TChar* title, ParamId id,
                               const Steinberg::Vst::TChar* units, double defaultNormalized,
                               Steinberg::int32 stepCount, Steinberg::int32 flags)
    : Parameter(title, id, units, defaultNormalized, stepCount, flags, Steinberg::Vst::kRootUnitId),
      index(static_cast<Steinberg::int32>(id)) {}

LumeoParameter::~LumeoParameter() = default;

void LumeoParameter::toString(Steinberg::Vst::ParamValue n, Steinberg::Vst::String128 string) const {
    writeText(n, string);
}

bool LumeoParameter::writeText(Steinberg::Vst::ParamValue n, Steinberg::Vst::String128 string) const {
    const std::optional<std::u16string> text = displayText(index, n);
    if (!text) return false;
    size_t i = 0;
    // String128 holds 128 units; stopping at 127 leaves room for the terminator.
    for (; i < text->size() && i < 127; ++i) string[i] = static_cast<Steinberg::Vst::TChar>((*text)[i]);
    string[i] = 0;
    return true;
}

bool LumeoParameter::fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& n) const {
    if (!string) return false;
    std::u16string text;  // the SDK's UTF-16 unit type differs between compilers
    for (const Steinberg::Vst::TChar* c = string; *c; ++c) text.push_back(static_cast<char16_t>(*c));
    const std::optional<double> parsed = parseText(index, text);
    if (!parsed) return false;
    n = *parsed;
    return true;
}

Steinberg::Vst::ParamValue LumeoParameter::toPlain(Steinberg::Vst::ParamValue n) const {
    return toPlainValue(index, n);
}

Steinberg::Vst::ParamValue LumeoParameter::toNormalized(Steinberg::Vst::ParamValue p) const {
    return toNormalizedValue(index, p);
}

}  // namespace lumeokit
