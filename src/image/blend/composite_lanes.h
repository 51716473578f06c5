// The vector paths of the composite kernels, written once over a lane type
// of pixel_lanes.h and built per instruction set by composite_sse2.cpp,
// composite_avx2.cpp and composite_avx512.cpp, which include this header
// with the processor target raised to their set. Every lane type runs the
// same 16-bit arithmetic, so all paths give the same bytes; each passes the
// pixels its registers do not fill to the next narrower path, and the SSE2
// path passes the last one to three to the scalar kernel, so pixels never
// depend on the processor.
//
// Normal: per colour channel d := ((d * (255 - w) + s * w) * 257 + 256) >>
// 16. With x = d * (255 - w) + s * w (at most 65025, so it fits a 16-bit
// lane), (x * 257 + 256) >> 16 equals ((x + 1) * 257) >> 16 for every x
// below 65535: the two differ only when (x + 1) * 257 is a multiple of
// 65536, which needs x + 1 = 65536. So the high half of an unsigned 16-bit
// multiply gives the 32-bit formula bit for bit. (The scalar normal kernel
// rounds d + (s - d) w differently, by at most 1.)
//
// The other kernels' formulas divide by 255 exactly (integer division), so
// the vector code must too: floor(t / 255) = (t * 0x8081) >> 23, the high
// half of an unsigned 16-bit multiply shifted by 7, for every 16-bit t
// (0x8081 / 2^23 exceeds 1 / 255 by 127 / (255 2^23), which raises t / 255
// by less than 1 / 255 below 2^16, and a fraction of t / 255 is at most
// 254 / 255), and a product a * k with k up to 65025 is split as
// 255 * (k / 255) * a + (k % 255) * a so every step stays within 16 bits
// (composite_math::div255_of_product). Each computes its scalar kernel's
// bytes exactly; the tests hold all of them to the formulas on every input.
//
// The alpha bytes get weight 0, which every formula maps to d. So does a
// colour weight of 0, and the normal formula maps weight 255 to s, so a
// register whose pixels all have weight 0 is left as it is, and in the
// normal kernel one whose pixels all have weight 255 takes the source
// colours: the same bytes, without the arithmetic, for the transparent and
// opaque stretches most layers are made of.
#pragma once

#include "image/blend/alpha_tables.h"
#include "image/blend/composite_kernels.h"
#include "image/blend/pixel_lanes.h"

namespace paint {
namespace {

template <class L>
struct composite_math {
    using reg = typename L::reg;
    static reg inverse(reg x) { return L::sub(L::c16(255), x); }
    static reg div255(reg t) { return L::template shr<7>(L::mulhi(t, L::c16(short(0x8081)))); }
    // (a * k) / 255 for a from 0 to 255 and k from 0 to 65025, with every
    // step within 16 bits: k = 255 q + r gives a k / 255 = a q + a r / 255,
    // and a q is a whole number. r is the low byte of k + q (that sum is
    // 256 q + r, r being at most 254), which spares the multiply of q by 255.
    static reg div255_of_product(reg a, reg k)
    {
        const reg q = div255(k);
        const reg r = L::bits_and(L::add(k, q), L::c16(0xFF));
        return L::add(L::mul(a, q), div255(L::mul(a, r)));
    }
    // (y * 257 + 255) >> 16 for y up to 65025 (see the top of this file).
    static reg scale_257(reg y) { return L::mulhi(L::add(y, L::c16(1)), L::c16(257)); }
};

// Each operation takes 16-bit lanes of destination, source and weight.
template <class L>
struct normal_op : composite_math<L> {
    static constexpr bool channels_in_place = true;
    using M = composite_math<L>;
    static typename L::reg apply(typename L::reg d, typename L::reg s, typename L::reg w)
    {
        return M::scale_257(L::add(L::mul(d, M::inverse(w)), L::mul(s, w)));
    }
};

// Multiply and screen fold the weight into one factor: (255 - w) d +
// d w s / 255 = d (65025 - w (255 - s)) / 255, and the floor of the
// whole quotient equals (255 - w) d plus the floor of d w s / 255, the
// first term being a multiple of 255 over 255. Screen is multiply on the
// inverted values, where 255 - (255 - s) = s.
template <class L>
struct multiply_op {
    static constexpr bool channels_in_place = false;
    using M = composite_math<L>;
    static typename L::reg apply(typename L::reg d, typename L::reg s, typename L::reg w)
    {
        const typename L::reg k = L::sub(L::c16(short(65025)), L::mul(w, M::inverse(s)));
        return M::scale_257(M::div255_of_product(d, k));
    }
};

template <class L>
struct screen_op {
    static constexpr bool channels_in_place = false;
    using M = composite_math<L>;
    static typename L::reg apply(typename L::reg d, typename L::reg s, typename L::reg w)
    {
        const typename L::reg k = L::sub(L::c16(short(65025)), L::mul(w, s));
        return M::inverse(M::scale_257(M::div255_of_product(M::inverse(d), k)));
    }
};

// Overlay's two branches are one on mirrored values: for d from 128 up,
// 255 - 2 (255 - d)(255 - s) / 255 is the low branch of 255 - d and
// 255 - s, inverted. 255 - x is x with its low byte flipped, so a lane mask
// of 0xFF where d >= 128 (and 0 elsewhere) mirrors both inputs and the
// result with three exclusive ors. Both inputs of the product are then at
// most 127 and 255, so 2 m n fits 16 bits.
template <class L>
struct overlay_op {
    static constexpr bool channels_in_place = false;
    using M = composite_math<L>;
    static typename L::reg apply(typename L::reg d, typename L::reg s, typename L::reg w)
    {
        using reg = typename L::reg;
        const reg mirror = L::template shr<8>(L::sub(L::zero(), L::template shr<7>(d)));
        const reg m = L::bits_xor(d, mirror), n = L::bits_xor(s, mirror);
        const reg b = L::bits_xor(M::div255(L::template shl<1>(L::mul(m, n))), mirror);
        return M::scale_257(L::add(L::mul(M::inverse(w), d), L::mul(b, w)));
    }
};

template <class L>
struct add_op {
    static constexpr bool channels_in_place = false;
    using M = composite_math<L>;
    // The pack saturates at 255: min(255, d + ...).
    static typename L::reg apply(typename L::reg d, typename L::reg s, typename L::reg w)
    {
        return L::add(d, M::scale_257(L::mul(s, w)));
    }
};

// How the weights are fetched: a contiguous stream, the source's own alpha
// bytes (taken from the loaded source pixels), or any other stride. All
// three give the same weights; they differ only in speed.
enum class weight_fetch { contiguous, source_alpha, strided, source_alpha_opacity };

// Runs the whole registers of a row and gives how many pixels they covered.
template <class L, template <class> class Op, weight_fetch Fetch>
int composite_registers(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    using reg = typename L::reg;
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        unsigned char* dp = d + 4 * i;
        const reg dv = L::load(dp);
        const reg sv = L::load(s + 4 * i);
        reg wv;
        if constexpr (Fetch == weight_fetch::contiguous)
            wv = L::contiguous_weights(w + i);
        else if constexpr (Fetch == weight_fetch::source_alpha)
            wv = L::own_alpha_weights(sv);
        else
            wv = L::strided_weights(w + i * stride, stride);
        if (L::all_zero(wv))
            continue;
        const reg lo = Op<L>::apply(L::low_half(dv), L::low_half(sv), L::low_half(wv));
        const reg hi = Op<L>::apply(L::high_half(dv), L::high_half(sv), L::high_half(wv));
        L::store(dp, L::pack(lo, hi));
    }
    return i;
}

// After a register of mixed weights the next three skip the test for one
// weight: on layers of scattered alpha the tests cost more than they saved
// (AVX2, one thread, megapixels per second, random alpha / stretches of
// 1-200 pixels of one kind: no tests 3880 / 4030, every register 3070 /
// 5280, every fourth 3880 / 4910).
constexpr int checks_skipped_after_mixed = 3;

// The weights of a register for the normal kernel, one a 32-bit lane:
// from the stream, the source's own alpha, or the source's alpha through an
// opacity (alpha * opacity / 255 for x = alpha * opacity <= 65025, which
// fits the low 16 bits of the lane: floor(x / 255) as div255 takes it, the
// high 16 bits staying 0 through the 16-bit multiplies; the same quotient as
// the (x + 1 + (x >> 8)) >> 8 the weight streams use, in two operations
// fewer).
template <class L, weight_fetch Fetch>
typename L::reg normal_weights(const unsigned char* w, int stride, typename L::reg sv, typename L::reg opacity)
{
    if constexpr (Fetch == weight_fetch::contiguous) {
        return L::contiguous_weights32(w);
    } else if constexpr (Fetch == weight_fetch::source_alpha) {
        return L::template shr32<24>(sv);
    } else if constexpr (Fetch == weight_fetch::source_alpha_opacity) {
        return composite_math<L>::div255(L::mul(L::template shr32<24>(sv), opacity));
    } else {
        return L::strided_weights32(w, stride);
    }
}

// The normal kernel's registers where bytes cannot be multiplied and added
// in pairs (SSE2). Its formula is the same for every channel and needs no
// 16-bit lane beyond the weight, so the channels are split in place instead
// of unpacked: blue and red in the even bytes, green and
// alpha in the odd ones, each in the low byte of a 16-bit lane, with the
// weight w in the even lanes and (w, 0) in the odd ones. That keeps the
// shuffle unit, which unpacking and packing load, nearly idle.
template <class L, weight_fetch Fetch>
int normal_registers(
    unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count, int opacity = 255)
{
    using reg = typename L::reg;
    using op = normal_op<L>;
    const reg even_bytes = L::c32(0x00FF00FF);
    const reg opacity_lanes = L::c32(opacity);
    int unchecked = 0;
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        unsigned char* dp = d + 4 * i;
        const reg dv = L::load(dp);
        const reg sv = L::load(s + 4 * i);
        const reg w32 = normal_weights<L, Fetch>(w + i * stride, stride, sv, opacity_lanes);
        if (unchecked == 0) {
            if (L::all_zero(w32))
                continue;
            if (L::all_equal32(w32, 255)) {
                L::store(dp, L::bits_or(L::bits_and(sv, L::c32(0x00FFFFFF)), L::bits_and(dv, L::c32(-0x1000000))));
                continue;
            }
            unchecked = checks_skipped_after_mixed;
        } else {
            --unchecked;
        }
        const reg even = op::apply(L::bits_and(dv, even_bytes), L::bits_and(sv, even_bytes),
            L::bits_or(w32, L::template shl32<16>(w32)));
        const reg odd = op::apply(L::template shr<8>(dv), L::template shr<8>(sv), w32);
        L::store(dp, L::bits_or(even, L::template shl<8>(odd)));
    }
    return i;
}

// The weights of a register for the byte multiply-add path, spread over
// blue, green and red with 0 in alpha: the same values as normal_weights.
template <class L, weight_fetch Fetch>
typename L::reg normal_spread_weights(const unsigned char* w, int stride, typename L::reg sv, typename L::reg opacity)
{
    if constexpr (Fetch == weight_fetch::contiguous)
        return L::contiguous_weights(w);
    else if constexpr (Fetch == weight_fetch::source_alpha)
        return L::own_alpha_weights(sv);
    else if constexpr (Fetch == weight_fetch::source_alpha_opacity)
        return L::spread_low_byte(normal_weights<L, Fetch>(w, stride, sv, opacity));
    else
        return L::strided_weights(w, stride);
}

// The normal kernel's registers where the processor multiplies bytes and
// adds the pairs (AVX2, AVX-512): destination and source interleaved byte
// by byte, each moved to signed bytes by flipping its top bit (c - 128),
// and the weights interleaved as (255 - w, w), so one multiply-add gives
// (255 - w)(d - 128) + w (s - 128) = d (255 - w) + s w - 32640 per channel,
// within a signed 16-bit lane. Adding 32640 + 1 gives the x + 1 that
// scale_257 takes, so the bytes are those of normal_op. The alpha byte's
// weight pair is (255, 0), which keeps d. That is one multiply a channel
// instead of three, for the price of the unpacking the in-place split
// avoids.
//
// Every fourth register (checks_skipped_after_mixed) is tested for weights
// of only 0 and 255, which take the source colours where the weight is 255
// and leave the rest, without the arithmetic. The inverted weights are
// formed by an exclusive or with 0x00FF lanes rather than 255 - w, which
// compilers turn into a bitwise not that reads a stale register and chains
// each register's work to the last one's.
template <class L, weight_fetch Fetch>
int normal_registers_byte_madd(
    unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count, int opacity = 255)
{
    using reg = typename L::reg;
    const reg opacity_lanes = L::c32(opacity);
    const reg flip = L::c16(short(0x8080));
    const reg invert_low = L::c16(0x00FF);
    const reg bias = L::c16(32641);
    const reg times_257 = L::c16(257);
    int unchecked = 0;
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        unsigned char* dp = d + 4 * i;
        const reg dv = L::load(dp);
        const reg sv = L::load(s + 4 * i);
        const reg wv = normal_spread_weights<L, Fetch>(w + i * stride, stride, sv, opacity_lanes);
        if (unchecked == 0) {
            if (L::none_or_full(wv)) {
                if (!L::all_zero(wv))
                    L::store(dp, L::take_full(dv, sv, wv));
                continue;
            }
            unchecked = checks_skipped_after_mixed;
        } else {
            --unchecked;
        }
        const reg ds = L::bits_xor(dv, flip);
        const reg ss = L::bits_xor(sv, flip);
        const reg lo = L::madd_bytes(L::bits_xor(L::interleave_low(wv, wv), invert_low), L::interleave_low(ds, ss));
        const reg hi = L::madd_bytes(L::bits_xor(L::interleave_high(wv, wv), invert_low), L::interleave_high(ds, ss));
        L::store(dp, L::pack(L::mulhi(L::add(lo, bias), times_257), L::mulhi(L::add(hi, bias), times_257)));
    }
    return i;
}

// The normal kernel's registers on lane type L, by the fastest split it has.
template <class L, weight_fetch Fetch>
int normal_path(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count, int opacity = 255)
{
    if constexpr (L::byte_madd)
        return normal_registers_byte_madd<L, Fetch>(d, s, w, stride, count, opacity);
    else
        return normal_registers<L, Fetch>(d, s, w, stride, count, opacity);
}

// A composite kernel's path on lane type L; `rest` takes the pixels left.
template <class L, template <class> class Op>
void composite_row(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count,
    composite_kernel rest)
{
    int done;
    if constexpr (Op<L>::channels_in_place) {
        if (stride == 1)
            done = normal_path<L, weight_fetch::contiguous>(d, s, w, stride, count);
        else if (stride == 4 && w == s + 3)
            done = normal_path<L, weight_fetch::source_alpha>(d, s, w, stride, count);
        else
            done = normal_path<L, weight_fetch::strided>(d, s, w, stride, count);
    } else if (stride == 1)
        done = composite_registers<L, Op, weight_fetch::contiguous>(d, s, w, stride, count);
    else if (stride == 4 && w == s + 3)
        done = composite_registers<L, Op, weight_fetch::source_alpha>(d, s, w, stride, count);
    else
        done = composite_registers<L, Op, weight_fetch::strided>(d, s, w, stride, count);
    if (done < count)
        rest(d + 4 * done, s + 4 * done, w + done * stride, stride, count - done);
}

// The normal kernel over a source whose weights are its alpha through an
// opacity, on lane type L: the bytes of scale_alpha_by_opacity followed by
// the kernel on that stream; `rest` takes the pixels left, with their
// weights computed the same way.
template <class L>
void normal_opacity_row(unsigned char* d, const unsigned char* s, int opacity, int count, composite_kernel rest)
{
    const int done = normal_path<L, weight_fetch::source_alpha_opacity>(d, s, s + 3, 4, count, opacity);
    if (done == count)
        return;
    unsigned char weights[L::pixels];
    scale_alpha_by_opacity_scalar(opacity, weights, s + 4 * done + 3, 4, count - done);
    rest(d + 4 * done, s + 4 * done, weights, 1, count - done);
}

}  // namespace
}  // namespace paint
