// Processor features, probed once.
#pragma once

// True when the processor runs SSE2 instructions. The first call probes the
// processor (CPUID) and caches the answer; make it on the user-interface
// thread during start-up, before any worker runs.
bool sse2_available();

// The instruction sets the pixel kernels have paths for, narrowest first.
// avx2 includes the fused multiply-adds (FMA); avx512 is the foundation with the byte and word instructions (F, BW);
// avx512vbmi adds the byte permutes (VBMI).
enum class instruction_set { scalar, sse2, avx2, avx512, avx512vbmi };

// The widest set the kernels may use: the widest this processor runs,
// lowered to the one named by the environment variable FP_ISA (sse2, avx2,
// avx512 or avx512vbmi) when that is narrower, so each path can be measured
// and tested on one machine. A name the processor does not run, or one not
// in the list, changes nothing. Probed once, like sse2_available.
instruction_set kernel_instruction_set();
// The set's name as FP_ISA spells it ("scalar" for none).
const char* instruction_set_name(instruction_set set);
// The widest set of a processor that runs `widest`, under an FP_ISA value
// (null for none): what kernel_instruction_set returns, apart for tests.
instruction_set lowered_instruction_set(instruction_set widest, const char* requested);
