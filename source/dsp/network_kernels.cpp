/*
 * Selects the instruction set whose kernels do the network's arithmetic. The choice comes from the
 * environment or from what the processor reports, and the chosen set then picks one constant table
 * of function pointers. Fetching a table checks nothing, so only an offered set may be used to run
 * its kernels.
 */
#include "dsp/network_kernels.h"

#include <cstdlib>

namespace lumeokit {
namespace sse2 {
// Without extern, a const object at namespace scope has internal linkage and could not refer to
// the table defined in another file.
extern const NetworkKernels kKernels;
}
namespace avx2 {
extern const NetworkKernels kKernels;
}
namespace avx512 {
extern const NetworkKernels kKernels;
}

const NetworkKernels& networkKernels(InstructionSet set) {
    switch (set) {
        case InstructionSet::Avx512: return avx512::kKernels;
        case InstructionSet::Avx2: return avx2::kKernels;
        case InstructionSet::Sse2: break;
    }
    return sse2::kKernels;
}

std::string_view nameOf(InstructionSet set) {
    switch (set) {
        case InstructionSet::Avx512: return "avx512";
        case InstructionSet::Avx2: return "avx2";
        case InstructionSet::Sse2: break;
    }
    return "sse2";
}

std::optional<InstructionSet> instructionSetNamed(std::string_view name) {
    for (InstructionSet set : kInstructionSets) {
        if (nameOf(set) == name) return set;
    }
    return std::nullopt;
}

bool isOffered(InstructionSet set) {
    // The checks include the system's support for the wider registers.
    __builtin_cpu_init();
    switch (set) {
        case InstructionSet::Avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
        case InstructionSet::Avx2: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case InstructionSet::Sse2: break;
    }
    return true;
}

std::vector<InstructionSet> offeredInstructionSets() {
    std::vector<InstructionSet> offered;
    for (InstructionSet set : kInstructionSets) {
        if (isOffered(set)) offered.push_back(set);
    }
    return offered;
}

InstructionSet bestInstructionSet() {
    // Widest first, since the first offered set wins.
    for (InstructionSet set : {InstructionSet::Avx512, InstructionSet::Avx2}) {
        if (isOffered(set)) return set;
    }
    return InstructionSet::Sse2;
}

InstructionSet chosenInstructionSet() {
    const char* forced = std::getenv("LUMEO_INSTRUCTION_SET");
    // An unset variable, an unknown name and a set this processor lacks all end in the best set.
    // Names must match exactly, so "AVX2" counts as unknown.
    const std::optional<InstructionSet> named = forced ? instructionSetNamed(forced) : std::nullopt;
    return named && isOffered(*named) ? *named : bestInstructionSet();
}

}  // namespace lumeokit
