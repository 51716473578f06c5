#include "platform/core/cpu.h"

#include <gtest/gtest.h>

namespace {

// FP_ISA only ever lowers the set the kernels take; names it does not know,
// and sets wider than the processor runs, change nothing.
TEST(Cpu, RequestedInstructionSetOnlyLowersTheProcessorsOwn)
{
    using enum instruction_set;
    struct row {
        instruction_set widest;
        const char* requested;
        instruction_set expected;
    };
    const row rows[] = {
        {avx512vbmi, nullptr, avx512vbmi},
        {avx512vbmi, "avx512", avx512},
        {avx512vbmi, "avx2", avx2},
        {avx512vbmi, "sse2", sse2},
        {avx512, "avx512vbmi", avx512},
        {avx2, "avx512", avx2},
        {avx512, "AVX2", avx512},
        {avx512, "", avx512},
        {avx512, "scalar", avx512},
        {sse2, "avx2", sse2},
        {scalar, "sse2", scalar},
    };
    for (const row& r : rows)
        EXPECT_EQ(lowered_instruction_set(r.widest, r.requested), r.expected)
            << instruction_set_name(r.widest) << " asked " << (r.requested ? r.requested : "(none)");
    for (instruction_set set : {sse2, avx2, avx512, avx512vbmi})
        EXPECT_EQ(lowered_instruction_set(avx512vbmi, instruction_set_name(set)), set);
}

}  // namespace
