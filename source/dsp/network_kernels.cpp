#include "dsp/network_kernels.h"

namespace lumeokit {
namespace sse2 {
extern const NetworkKernels kKernels;
}
namespace avx2 {
extern const NetworkKernels kKernels;
}

const NetworkKernels& networkKernels(InstructionSet set) {
    return set == InstructionSet::Avx2 ? avx2::kKernels : sse2::kKernels;
}

InstructionSet bestInstructionSet() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? InstructionSet::Avx2 : InstructionSet::Sse2;
}

}  // namespace lumeokit
