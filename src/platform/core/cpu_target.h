// Code built for one instruction set inside an ordinary file: every function
// defined between FP_TARGET_BEGIN_<SET> and FP_TARGET_END may use that set's
// instructions, and is called only when kernel_instruction_set() (cpu.h)
// reports the set. Include the headers the block needs, above all
// <immintrin.h> and the standard library, before the block opens: an inline
// function a header defines inside it is built for the set too, and the
// linker may keep that copy for every caller.
//
//   FP_TARGET_BEGIN_AVX2          AVX2
//   FP_TARGET_BEGIN_AVX2_FMA      AVX2 with the fused multiply-adds (FMA),
//                                 which the AVX2 set counts on
//   FP_TARGET_BEGIN_AVX512        AVX-512 foundation and byte/word
//   FP_TARGET_BEGIN_AVX512VBMI    the same with the byte permutes (VBMI)
//   FP_TARGET_BEGIN_AVX512VNNI    AVX-512 F and BW with the 16-bit dot
//                                 products (VNNI)
#pragma once

#define FP_TARGET_PRAGMA(...) _Pragma(#__VA_ARGS__)

#if defined(__clang__)

#define FP_TARGET_BEGIN_SET(set) \
    FP_TARGET_PRAGMA(clang attribute push(__attribute__((target(set))), apply_to = function))
#define FP_TARGET_BEGIN_AVX2 FP_TARGET_BEGIN_SET("avx2")
#define FP_TARGET_BEGIN_AVX2_FMA FP_TARGET_BEGIN_SET("avx2,fma")
#define FP_TARGET_BEGIN_AVX512 FP_TARGET_BEGIN_SET("avx512f,avx512bw")
#define FP_TARGET_BEGIN_AVX512VBMI FP_TARGET_BEGIN_SET("avx512f,avx512bw,avx512vbmi")
#define FP_TARGET_BEGIN_AVX512VNNI FP_TARGET_BEGIN_SET("avx512f,avx512bw,avx512vnni")
#define FP_TARGET_END FP_TARGET_PRAGMA(clang attribute pop)

#else

#define FP_TARGET_BEGIN_SET(set) \
    FP_TARGET_PRAGMA(GCC push_options) FP_TARGET_PRAGMA(GCC target(set)) FP_TARGET_PRAGMA(GCC diagnostic push)
// GCC 12's AVX-512 headers fill the unused merge source of unmasked
// operations with a deliberately unset "undefined" vector, which its own
// uninitialised-use checks then report wherever they are inlined.
#define FP_TARGET_QUIET_AVX512_HEADERS \
    FP_TARGET_PRAGMA(GCC diagnostic ignored "-Wmaybe-uninitialized") \
    FP_TARGET_PRAGMA(GCC diagnostic ignored "-Wuninitialized")
#define FP_TARGET_BEGIN_AVX2 FP_TARGET_BEGIN_SET("avx2")
#define FP_TARGET_BEGIN_AVX2_FMA FP_TARGET_BEGIN_SET("avx2,fma")
#define FP_TARGET_BEGIN_AVX512 FP_TARGET_BEGIN_SET("avx512f,avx512bw") FP_TARGET_QUIET_AVX512_HEADERS
#define FP_TARGET_BEGIN_AVX512VBMI \
    FP_TARGET_BEGIN_SET("avx512f,avx512bw,avx512vbmi") FP_TARGET_QUIET_AVX512_HEADERS
#define FP_TARGET_BEGIN_AVX512VNNI \
    FP_TARGET_BEGIN_SET("avx512f,avx512bw,avx512vnni") FP_TARGET_QUIET_AVX512_HEADERS
#define FP_TARGET_END FP_TARGET_PRAGMA(GCC diagnostic pop) FP_TARGET_PRAGMA(GCC pop_options)

#endif
