#include "lumeo_parameter.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace lumeokit {
namespace {

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

bool equalsIgnoringCase(const wchar_t* text, const wchar_t* word) {
    for (; *text && *word; ++text, ++word)
        if (std::towlower(*text) != std::towlower(*word)) return false;
    return *text == 0 && *word == 0;
}

}  // namespace

double toPlainValue(int32_t index, double n) {
    n = clamp01(n);
    switch (index) {
        case kMixId: return 100.0 * n;
        case kDecayId: return 0.5 * std::pow(24.0, n);
        case kLowCutId: return 20.0 * std::pow(50.0, n);
        default: return n;
    }
}

double toNormalizedValue(int32_t index, double p) {
    if (!std::isfinite(p)) return kDefaultNormalized[index];
    switch (index) {
        case kMixId: return clamp01(p / 100.0);
        case kDecayId: return clamp01(std::log(2.0 * std::max(p, 0.5)) / kLn24);
        case kLowCutId: return clamp01(std::log(std::max(p, 20.0) / 20.0) / kLn50);
        default: return clampNormalized(kBypassId, p);
    }
}

std::wstring displayText(int32_t index, double n) {
    wchar_t text[128];
    switch (index) {
        case kMixId: std::swprintf(text, 128, L"%.1f", toPlainValue(index, n)); break;
        case kDecayId: std::swprintf(text, 128, L"%.2f", toPlainValue(index, n)); break;
        case kLowCutId: std::swprintf(text, 128, L"%.0f", toPlainValue(index, n)); break;
        default: return n >= 0.5 ? L"On" : L"Off";
    }
    return text;
}

std::optional<double> parseText(int32_t index, const wchar_t* text) {
    if (!text) return std::nullopt;
    if (index == kBypassId) {
        if (equalsIgnoringCase(text, L"On")) return 1.0;
        if (equalsIgnoringCase(text, L"Off")) return 0.0;
    }
    wchar_t* end = nullptr;
    const double number = std::wcstod(text, &end);
    if (end == text || !std::isfinite(number)) return std::nullopt;
    while (*end == L' ') ++end;
    if (*end != 0 && !equalsIgnoringCase(end, L"s") && !equalsIgnoringCase(end, L"Hz") &&
        !equalsIgnoringCase(end, L"%"))
        return std::nullopt;
    return clampNormalized(static_cast<ParamId>(index), toNormalizedValue(index, number));
}

LumeoParameter::LumeoParameter(const Steinberg::Vst::TChar* title, ParamId id,
                               const Steinberg::Vst::TChar* units, double defaultNormalized,
                               Steinberg::int32 stepCount, Steinberg::int32 flags)
    : Parameter(title, id, units, defaultNormalized, stepCount, flags, Steinberg::Vst::kRootUnitId),
      index(static_cast<Steinberg::int32>(id)) {}

LumeoParameter::~LumeoParameter() = default;

void LumeoParameter::toString(Steinberg::Vst::ParamValue n, Steinberg::Vst::String128 string) const {
    const std::wstring text = displayText(index, n);
    size_t i = 0;
    for (; i < text.size() && i < 127; ++i) string[i] = static_cast<Steinberg::Vst::TChar>(text[i]);
    string[i] = 0;
}

bool LumeoParameter::fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& n) const {
    if (!string) return false;
    // UTF-16 units widened one by one: only ASCII can form a number or a unit.
    std::wstring text;
    for (const Steinberg::Vst::TChar* c = string; *c; ++c) text.push_back(static_cast<wchar_t>(*c));
    const std::optional<double> parsed = parseText(index, text.c_str());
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
