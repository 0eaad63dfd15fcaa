/*
 * Turns normalized values into plain values and display text, turns typed text back into
 * normalized values, and wraps these functions in a VST parameter object. Display runs from
 * clampUnit through plainOf to fixedText; input runs through readNumber and a unit check to
 * normalizedOf. The object adds only index, which equals its id and picks the row of kParameters
 * and the entry of kDefaultNormalized, so the table must stay in id order.
 */
#include "lumeo_parameter.h"

#include <cmath>

#include "number_text.h"

namespace lumeokit {

namespace {

// Into a String128, cut at 127 units. The SDK's UTF-16 unit type differs between compilers.
void copyText(std::u16string_view text, Steinberg::Vst::String128 to) {
    size_t i = 0;
    for (; i < text.size() && i < 127; ++i) to[i] = static_cast<Steinberg::Vst::TChar>(text[i]);
    // The last of the 128 slots is kept for this terminator, so a text that was cut still ends in
    // a zero.
    to[i] = 0;
}

// Any parameter's unit may follow the number.
bool isParameterUnit(std::u16string_view unit) {
    // Rows with an empty unit are skipped, so an empty text never matches here; parseText lets a
    // bare number through itself.
    for (const ParameterRow& p : kParameters)
        if (*p.unit && equalsIgnoringAsciiCase(unit, p.unit)) return true;
    return false;
}

}  // namespace

double toPlainValue(int32_t index, double n) { return plainOf(kParameters[index], clampUnit(n)); }

double toNormalizedValue(int32_t index, double p) {
    if (!std::isfinite(p)) return kDefaultNormalized[index];
    return normalizedOf(kParameters[index], p);
}

std::optional<std::u16string> displayText(int32_t index, double n) {
    const ParameterRow& p = kParameters[index];
    // Has to come before the finite check, or a NaN switch value would have no text.
    if (p.curve == Curve::Switch) return n >= 0.5 ? u"On" : u"Off";
    if (!std::isfinite(n)) return std::nullopt;
    return fixedText(toPlainValue(index, n), p.textDecimals);
}

// The unit is only checked, not used to scale the number. In "2.5 s" the number consumes 3
// characters, the space is dropped and "s" is looked up among the units of all rows.
std::optional<double> parseText(int32_t index, std::u16string_view text) {
    if (kParameters[index].curve == Curve::Switch) {
        if (equalsIgnoringAsciiCase(text, u"On")) return 1.0;
        if (equalsIgnoringAsciiCase(text, u"Off")) return 0.0;
    }
    const ReadNumber number = readNumber(text);
    // A number such as 1e999 reads as infinity and is refused here; toNormalizedValue would turn
    // it into the default.
    if (number.consumed == 0 || !std::isfinite(number.value)) return std::nullopt;
    std::u16string_view unit = text.substr(number.consumed);
    while (!unit.empty() && unit.front() == u' ') unit.remove_prefix(1);
    if (!unit.empty() && !isParameterUnit(unit)) return std::nullopt;
    return toNormalizedValue(index, number.value);
}

LumeoParameter::LumeoParameter(const Steinberg::Vst::TChar* title, ParamId id,
                               const Steinberg::Vst::TChar* units, double defaultNormalized,
                               Steinberg::int32 stepCount, Steinberg::int32 flags)
    : Parameter(title, id, units, defaultNormalized, stepCount, flags, Steinberg::Vst::kRootUnitId),
      index(static_cast<Steinberg::int32>(id)) {}

LumeoParameter::LumeoParameter(const ParameterRow& row)
    : LumeoParameter(STR16(""), row.id, nullptr, kDefaultNormalized[row.id], row.stepCount,
                     Steinberg::Vst::ParameterInfo::kCanAutomate |
                         (row.curve == Curve::Switch ? Steinberg::Vst::ParameterInfo::kIsBypass : 0)) {
    // The base class was given an empty title and no unit, because the row's texts first need
    // converting to the SDK's character type.
    copyText(row.name, info.title);
    copyText(row.unit, info.units);
}

LumeoParameter::~LumeoParameter() = default;

void LumeoParameter::toString(Steinberg::Vst::ParamValue n, Steinberg::Vst::String128 string) const {
    writeText(n, string);
}

bool LumeoParameter::writeText(Steinberg::Vst::ParamValue n, Steinberg::Vst::String128 string) const {
    const std::optional<std::u16string> text = displayText(index, n);
    if (!text) return false;
    copyText(*text, string);
    return true;
}

bool LumeoParameter::fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& n) const {
    if (!string) return false;
    std::u16string text;  // the SDK's UTF-16 unit type differs between compilers
    for (const Steinberg::Vst::TChar* c = string; *c; ++c) text.push_back(static_cast<char16_t>(*c));
    const std::optional<double> parsed = parseText(index, text);
    if (!parsed) return false;
    // Written only after a successful parse, so a refused text leaves the caller's value as it
    // was.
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
