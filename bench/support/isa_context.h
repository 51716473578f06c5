// Names, in the header of every run, the instruction set the pixel kernels
// took (the widest of the processor, or the narrower one FP_ISA asks for),
// so a figure always says which path it measured.
#pragma once

#include <benchmark/benchmark.h>

#include "platform/core/cpu.h"

namespace fp_bench {

inline const bool isa_named = [] {
    benchmark::AddCustomContext("kernel_isa", instruction_set_name(kernel_instruction_set()));
    return true;
}();

}  // namespace fp_bench
