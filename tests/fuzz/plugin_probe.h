// What the plug-in fuzz targets share: an initialised instance, its four values read through the
// controller, state bytes in and out, and the reading of a state stream as its format defines it,
// written independently of the plug-in's reader so that the two can be compared.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "product/parameters.h"
#include "plugin/plugin.h"
#include "public.sdk/source/common/memorystream.h"

namespace lumeokit::fuzz {

using namespace Steinberg;
using lumeokit::kParamCount;
using lumeokit::ParamId;
using Values = std::array<double, kParamCount>;

// A broken invariant: print what and where, then abort so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, long detail = 0) {
    std::fprintf(stderr, "invariant broken: %s (%ld)\n", what, detail);
    std::abort();
}
inline void require(bool condition, const char* what, long detail = 0) {
    if (!condition) fail(what, detail);
}

inline uint64_t bitsOf(double d) {
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    return v;
}
inline bool sameBits(const Values& a, const Values& b) {
    for (int i = 0; i < kParamCount; ++i)
        if (bitsOf(a[i]) != bitsOf(b[i])) return false;
    return true;
}

inline IPtr<lumeokit::Plugin> newPlugin() {
    IPtr<lumeokit::Plugin> plugin = owned(new lumeokit::Plugin);
    require(plugin->initialize(nullptr) == kResultOk, "initialize");
    return plugin;
}

inline Values valuesOf(lumeokit::Plugin& plugin) {
    Vst::IEditController* controller = &plugin;
    Values v;
    for (ParamId id = 0; id < kParamCount; ++id) v[id] = controller->getParamNormalized(id);
    return v;
}

inline std::vector<uint8_t> savedState(lumeokit::Plugin& plugin) {
    MemoryStream stream;
    Vst::IComponent* component = &plugin;
    require(component->getState(&stream) == kResultOk, "getState");
    const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
    return std::vector<uint8_t>(data, data + stream.getSize());
}

enum class StateEntry { Component, Controller };

inline tresult loadState(lumeokit::Plugin& plugin, const uint8_t* data, size_t size, StateEntry entry) {
    MemoryStream stream(const_cast<uint8_t*>(data), static_cast<TSize>(size));
    if (entry == StateEntry::Component) return static_cast<Vst::IComponent&>(plugin).setState(&stream);
    return static_cast<Vst::IEditController&>(plugin).setComponentState(&stream);
}

// The stream format: "OLK1", version 1 or 2, four doubles in [0, 1] (version 1: a fifth one and
// Decay in the old mapping, 0.5 s * 2^(7 n)), little-endian. The values as a load must apply them.
inline std::optional<Values> expectedLoad(const uint8_t* data, size_t size) {
    auto field = [&](size_t offset, size_t width, uint64_t& out) {
        if (offset + width > size) return false;
        out = 0;
        for (size_t i = 0; i < width; ++i) out |= uint64_t(data[offset + i]) << (8 * i);
        return true;
    };
    auto number = [&](size_t offset, double& out) {
        uint64_t raw;
        if (!field(offset, 8, raw)) return false;
        std::memcpy(&out, &raw, 8);
        return std::isfinite(out) && out >= 0.0 && out <= 1.0;
    };
    uint64_t magic, version;
    if (!field(0, 4, magic) || std::memcmp(data, "OLK1", 4) != 0) return std::nullopt;
    if (!field(4, 4, version) || (version != 1 && version != 2)) return std::nullopt;
    Values v;
    for (int i = 0; i < kParamCount; ++i)
        if (!number(8 + 8 * size_t(i), v[i])) return std::nullopt;
    if (version == 1) {
        double fifth;
        if (!number(40, fifth)) return std::nullopt;
        const double seconds = std::fmin(0.5 * std::exp2(7.0 * v[lumeokit::kDecayId]), 12.0);
        v[lumeokit::kDecayId] = std::fmin(std::fmax(std::log(2.0 * seconds) / lumeokit::kLn24, 0.0), 1.0);
    }
    for (ParamId id = 0; id < kParamCount; ++id) v[id] = lumeokit::clampNormalized(id, v[id]);
    return v;
}

}  // namespace lumeokit::fuzz
