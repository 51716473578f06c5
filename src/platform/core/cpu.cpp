/*
 * Finds the widest instruction set the processor runs and settles on one for the pixel kernels.
 * The probed set and the FP_ISA setting go through a lowering step that can narrow the choice but
 * not widen it. The result is cached on first use, so a later change to FP_ISA has no effect.
 * Processors other than x86 get scalar.
 */
#include "platform/core/cpu.h"

#include <cstdlib>
#include <cstring>

bool sse2_available()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = __builtin_cpu_supports("sse2");
    return available;
#else
    return false;
#endif
}

namespace {

constexpr instruction_set all_sets[] = {instruction_set::scalar, instruction_set::sse2, instruction_set::avx2,
    instruction_set::avx512, instruction_set::avx512vbmi};

instruction_set widest_on_this_processor()
{
#if defined(__x86_64__) || defined(__i386__)
    if (!__builtin_cpu_supports("sse2"))
        return instruction_set::scalar;
    // Every processor with AVX2 also has the fused multiply-adds, which the
    // AVX2 merge kernels use; one that reports AVX2 alone takes SSE2.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        return instruction_set::sse2;
    // AVX-512 needs both the foundation and the byte and word instructions; a processor with only
    // the first stays at avx2.
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw"))
        return instruction_set::avx2;
    if (!__builtin_cpu_supports("avx512vbmi"))
        return instruction_set::avx512;
    return instruction_set::avx512vbmi;
#else
    return instruction_set::scalar;
#endif
}

}  // namespace

const char* instruction_set_name(instruction_set set)
{
    switch (set) {
    case instruction_set::scalar:
        return "scalar";
    case instruction_set::sse2:
        return "sse2";
    case instruction_set::avx2:
        return "avx2";
    case instruction_set::avx512:
        return "avx512";
    case instruction_set::avx512vbmi:
        return "avx512vbmi";
    }
    return "scalar";
}

instruction_set lowered_instruction_set(instruction_set widest, const char* requested)
{
    if (!requested)
        return widest;
    // The comparison relies on the enum running from narrowest to widest. With avx2 as the widest,
    // "sse2" gives sse2 and "avx512" gives avx2; "scalar" is skipped and leaves the widest set in
    // place.
    for (instruction_set set : all_sets)
        if (set != instruction_set::scalar && std::strcmp(requested, instruction_set_name(set)) == 0)
            return set < widest ? set : widest;
    return widest;
}

instruction_set kernel_instruction_set()
{
    static const instruction_set set = lowered_instruction_set(widest_on_this_processor(), std::getenv("FP_ISA"));
    return set;
}
