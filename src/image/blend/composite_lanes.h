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
// 254 / 255), and a product a * k with k up to 65025 is divided by 65025
// from the high and low halves of one 16-bit product
// (composite_math::div65025_of_product). Each computes its scalar kernel's
// bytes exactly; the tests hold all of them to the formulas on every input.
//
// The alpha bytes get weight 0, which every formula maps to d. So does a
// colour weight of 0, and the normal formula maps weight 255 to s, so a
// register whose pixels all have weight 0 is left as it is, and in the
// normal kernel one whose pixels all have weight 255 takes the source
// colours: the same bytes, without the arithmetic, for the transparent and
// opaque stretches most layers are made of.
#pragma once

#include <cstddef>
#include <cstring>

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
    // floor(a k / 65025) for a from 0 to 255, given as a * 257 (the byte in
    // both halves of its lane: doubled_low, doubled_high), and k from 0 to
    // 65025, from the two halves of one 16-bit product. 257 a k is below
    // 2^32, so it is 65536 h + l with h and l the high and low halves of
    // k * (257 a); as 65536 = 65535 + 1, it is also 65535 h + (h + l), and
    // h + l is below twice 65535, so floor(257 a k / 65535) is h, plus 1
    // where h + l >= 65535: where h + l + 1 reaches 2^16, which is the top
    // bit of the rounded mean (h + l + 1) >> 1. That quotient v is at most
    // 65025, and floor(v / 255) is floor(257 a k / (65535 * 255)) =
    // floor(a k / 65025), which scale_257 gives.
    static reg div65025_of_product(reg a257, reg k)
    {
        const reg h = L::mulhi(k, a257), l = L::mul(k, a257);
        return scale_257(L::add(h, L::template shr<15>(L::avg(h, l))));
    }
    // (y * 257 + 255) >> 16 for y up to 65025 (see the top of this file).
    static reg scale_257(reg y) { return L::mulhi(L::add(y, L::c16(1)), L::c16(257)); }
};

// Each operation takes 16-bit lanes of destination, source and weight, the
// destination and source as its `dest_in` and `source_in` give them (on the
// whole bytes of a register, before they are unpacked), and its result goes
// through `dest_out` after the pack; with `dest_doubled` the destination's
// lanes hold each byte in both their halves (the value times 257), which
// its unpacking gives at no cost. Screen works on inverted destination
// values and multiply on the inverted source, so one exclusive or of the
// register does for both halves; the alpha byte, inverted too, keeps its
// value through weight 0 and is inverted back.
template <class L>
struct plain_bytes {
    static typename L::reg dest_in(typename L::reg dv) { return dv; }
    static typename L::reg source_in(typename L::reg sv) { return sv; }
    static typename L::reg dest_out(typename L::reg v) { return v; }
};

template <class L>
struct normal_op : composite_math<L>, plain_bytes<L> {
    static constexpr bool channels_in_place = true;
    static constexpr bool dest_doubled = false;
    using M = composite_math<L>;
    static typename L::reg apply(typename L::reg d, typename L::reg s, typename L::reg w)
    {
        return M::scale_257(L::add(L::mul(d, M::inverse(w)), L::mul(s, w)));
    }
};

// Multiply and screen fold the weight into one factor: (255 - w) d +
// d w s / 255 = d (65025 - w (255 - s)) / 255, and the floor of the
// whole quotient equals (255 - w) d plus the floor of d w s / 255, the
// first term being a multiple of 255 over 255. The formula's last step,
// (y * 257 + 255) >> 16, is floor(y / 255) for y up to 65025, and the
// floor of a floor of quotients is the floor of the whole, so the result is
// floor(d (65025 - w (255 - s)) / 65025): one product of d and a 16-bit
// factor, divided by 65025 (div65025_of_product, which takes d as d * 257).
// Screen is multiply on the inverted values, where 255 - (255 - s) = s.
template <class L>
struct multiply_op : plain_bytes<L> {
    static constexpr bool channels_in_place = false;
    static constexpr bool dest_doubled = true;
    using M = composite_math<L>;
    static typename L::reg source_in(typename L::reg sv) { return L::bits_not(sv); }
    // d is the destination value times 257, s is 255 - the source value.
    static typename L::reg apply(typename L::reg d, typename L::reg s, typename L::reg w)
    {
        const typename L::reg k = L::sub(L::c16(short(65025)), L::mul(w, s));
        return M::div65025_of_product(d, k);
    }
};

template <class L>
struct screen_op {
    static constexpr bool channels_in_place = false;
    static constexpr bool dest_doubled = true;
    using M = composite_math<L>;
    static typename L::reg dest_in(typename L::reg dv) { return L::bits_not(dv); }
    static typename L::reg source_in(typename L::reg sv) { return sv; }
    static typename L::reg dest_out(typename L::reg v) { return L::bits_not(v); }
    // d is 255 - the destination value, times 257; the result is 255 - the
    // new value.
    static typename L::reg apply(typename L::reg d, typename L::reg s, typename L::reg w)
    {
        const typename L::reg k = L::sub(L::c16(short(65025)), L::mul(w, s));
        return M::div65025_of_product(d, k);
    }
};

// Overlay's two branches are one on mirrored values: for d from 128 up,
// 255 - 2 (255 - d)(255 - s) / 255 is the low branch of 255 - d and
// 255 - s, inverted. 255 - x is x with its low byte flipped, so a lane mask
// of 0xFF where d >= 128 (and 0 elsewhere) mirrors both inputs and the
// result with three exclusive ors. Both inputs of the product are then at
// most 127 and 255, so 2 m n fits 16 bits.
template <class L>
struct overlay_op : plain_bytes<L> {
    static constexpr bool channels_in_place = false;
    static constexpr bool dest_doubled = false;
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
struct add_op : plain_bytes<L> {
    static constexpr bool channels_in_place = false;
    static constexpr bool dest_doubled = false;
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

// The weights of a register for the normal kernel, one a 32-bit lane:
// from the stream, the source's own alpha, or the source's alpha through an
// opacity below 255 (alpha * opacity / 255 as the high half of one 16-bit
// multiply by opacity_multiplier in the low half of each lane, whose high
// half stays 0; `opacity` holds the multiplier).
template <class L, weight_fetch Fetch>
typename L::reg normal_weights(const unsigned char* w, int stride, typename L::reg sv, typename L::reg opacity)
{
    if constexpr (Fetch == weight_fetch::contiguous) {
        return L::contiguous_weights32(w);
    } else if constexpr (Fetch == weight_fetch::source_alpha) {
        return L::template shr32<24>(sv);
    } else if constexpr (Fetch == weight_fetch::source_alpha_opacity) {
        return L::mulhi(L::template shr32<24>(sv), opacity);
    } else {
        return L::strided_weights32(w, stride);
    }
}

// Where lane types shuffle bytes within each 128-bit part (AVX2, AVX-512),
// a register's weights are shuffled straight into the form a kernel takes
// them in, one shuffle a half, instead of spread over the pixels' channels
// and then unpacked. The weight of pixel p of a part is a byte of the
// register the weights come from: byte 4 p + 3 of the source pixels (their
// own alpha), byte 4 k + p of part k of the contiguous weights (broadcast to
// every part), or byte 4 p of weights made one a 32-bit lane (through an
// opacity, or already spread). Index bit 7 gives 0, which every alpha lane
// takes.
enum class weight_byte { own_alpha, contiguous, low_byte };
enum class weight_form {
    spread,  // over blue, green and red of each pixel, 0 in alpha (the tests for all 0 and all 255)
    lanes,   // one half unpacked: a 16-bit lane a channel, the weight in its low byte
    pairs,   // one half unpacked: the weight in both bytes of a channel's 16-bit lane
};

struct shuffle_control {
    alignas(64) unsigned char bytes[64];
};

constexpr shuffle_control weight_control(weight_byte from, weight_form form, int half)
{
    shuffle_control c{};
    for (int part = 0; part < 4; ++part)
        for (int k = 0; k < 16; ++k) {
            // The pixel (of the part) and channel byte k of the result is for.
            const bool spread = form == weight_form::spread;
            const int pixel = spread ? k / 4 : 2 * half + k / 8;
            const int channel = spread ? k % 4 : k / 2 % 4;
            const int index = from == weight_byte::own_alpha    ? 4 * pixel + 3
                              : from == weight_byte::contiguous ? 4 * part + pixel
                                                                : 4 * pixel;
            const bool weight_byte_here = channel != 3 && (spread || form == weight_form::pairs || k % 2 == 0);
            c.bytes[16 * part + k] = static_cast<unsigned char>(weight_byte_here ? index : 0x80);
        }
    return c;
}

template <weight_byte From, weight_form Form, int Half = 0>
constexpr shuffle_control weight_control_of = weight_control(From, Form, Half);

template <weight_fetch Fetch>
constexpr weight_byte weight_byte_of = Fetch == weight_fetch::source_alpha ? weight_byte::own_alpha
                                       : Fetch == weight_fetch::contiguous ? weight_byte::contiguous
                                                                           : weight_byte::low_byte;

// The register a row's weights are shuffled from (the source pixels for
// their own alpha).
template <class L, weight_fetch Fetch>
typename L::reg weight_register(const unsigned char* w, int stride, typename L::reg sv, typename L::reg opacity)
{
    if constexpr (Fetch == weight_fetch::source_alpha)
        return sv;
    else if constexpr (Fetch == weight_fetch::contiguous)
        return L::contiguous_bytes(w);
    else if constexpr (Fetch == weight_fetch::source_alpha_opacity)
        return normal_weights<L, Fetch>(w, stride, sv, opacity);
    else
        return L::strided_weights(w, stride);
}

template <class L, weight_fetch Fetch, weight_form Form, int Half = 0>
typename L::reg shuffled_weights(typename L::reg from)
{
    return L::shuffle_bytes(from, L::load(weight_control_of<weight_byte_of<Fetch>, Form, Half>.bytes));
}

// Whether every weight of a register is 0, from its weight register.
template <class L, weight_fetch Fetch>
bool no_weight(typename L::reg from)
{
    if constexpr (Fetch == weight_fetch::source_alpha)
        return L::none_under(from, L::c32(-0x1000000));
    else
        return L::all_zero(from);
}

// Runs the whole registers of a row and gives how many pixels they covered.
template <class L, template <class> class Op, weight_fetch Fetch>
int composite_registers(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count)
{
    using reg = typename L::reg;
    using op = Op<L>;
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        unsigned char* dp = d + 4 * i;
        const reg dv = L::load(dp);
        const reg sv = L::load(s + 4 * i);
        reg wlo, whi;
        if constexpr (L::byte_shuffle) {
            const reg from = weight_register<L, Fetch>(w + i * stride, stride, sv, L::zero());
            if (no_weight<L, Fetch>(from))
                continue;
            wlo = shuffled_weights<L, Fetch, weight_form::lanes, 0>(from);
            whi = shuffled_weights<L, Fetch, weight_form::lanes, 1>(from);
        } else {
            reg wv;
            if constexpr (Fetch == weight_fetch::contiguous)
                wv = L::contiguous_weights(w + i);
            else if constexpr (Fetch == weight_fetch::source_alpha)
                wv = L::own_alpha_weights(sv);
            else
                wv = L::strided_weights(w + i * stride, stride);
            if (L::all_zero(wv))
                continue;
            wlo = L::low_half(wv);
            whi = L::high_half(wv);
        }
        const reg dx = op::dest_in(dv), sx = op::source_in(sv);
        const reg dlo = op::dest_doubled ? L::doubled_low(dx) : L::low_half(dx);
        const reg dhi = op::dest_doubled ? L::doubled_high(dx) : L::high_half(dx);
        const reg lo = op::apply(dlo, L::low_half(sx), wlo);
        const reg hi = op::apply(dhi, L::high_half(sx), whi);
        L::store(dp, op::dest_out(L::pack(lo, hi)));
    }
    return i;
}

// After a register of mixed weights the next three skip the test for one
// weight: on layers of scattered alpha the tests cost more than they saved
// (AVX2, one thread, megapixels per second, random alpha / stretches of
// 1-200 pixels of one kind: no tests 3880 / 4030, every register 3070 /
// 5280, every fourth 3880 / 4910).
constexpr int checks_skipped_after_mixed = 3;

// The normal kernel's registers where bytes cannot be multiplied and added
// in pairs (SSE2). Its formula is the same for every channel and needs no
// 16-bit lane beyond the weight, so the channels are split in place instead
// of unpacked: blue and red in the even bytes, green and
// alpha in the odd ones, each in the low byte of a 16-bit lane, with the
// weight w in the even lanes and (w, 0) in the odd ones. That keeps the
// shuffle unit, which unpacking and packing load, nearly idle.
template <class L, weight_fetch Fetch, bool Onto = false>
int normal_registers(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count,
    int opacity = 255, const unsigned char* below = nullptr)
{
    using reg = typename L::reg;
    using op = normal_op<L>;
    const reg even_bytes = L::c32(0x00FF00FF);
    const reg opacity_lanes = L::c32(opacity_multiplier(opacity));
    int unchecked = 0;
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        unsigned char* dp = d + 4 * i;
        const reg dv = L::load(Onto ? below + 4 * i : dp);
        const reg sv = L::load(s + 4 * i);
        const reg w32 = normal_weights<L, Fetch>(w + i * stride, stride, sv, opacity_lanes);
        if (unchecked == 0) {
            if (L::all_zero(w32)) {
                if constexpr (Onto)
                    L::store(dp, dv);
                continue;
            }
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

// The normal kernel's registers where the processor multiplies bytes and
// adds the pairs (AVX2, AVX-512): destination and source interleaved byte
// by byte, each moved to signed bytes by flipping its top bit (c - 128),
// and the weights as (255 - w, w) pairs, so one multiply-add gives
// (255 - w)(d - 128) + w (s - 128) = d (255 - w) + s w - 32640 per channel,
// within a signed 16-bit lane. Adding 32640 + 1 gives the x + 1 that
// scale_257 takes, so the bytes are those of normal_op. The alpha byte's
// weight pair is (255, 0), which keeps d. That is one multiply a channel
// instead of three, for the price of the unpacking the in-place split
// avoids. The pairs are shuffled from the weights' register with w in both
// bytes (0 in alpha) and flipped to (255 - w, w) by an exclusive or with
// 0x00FF lanes.
//
// Every fourth register (checks_skipped_after_mixed) is tested for weights
// of only 0 and 255, which take the source colours where the weight is 255
// and leave the rest, without the arithmetic. The test looks at the bytes
// of the weights' register (of the source pixels only the alpha bytes),
// which holds no other bytes than the weights and 0, and so needs no
// constant to stay in a register through the loop. The inverted weights are
// formed by an exclusive or rather than 255 - w, which compilers turn into
// a bitwise not that reads a stale register and chains each register's
// work to the last one's.
// Built into each entry point that calls it rather than called: a tile's
// blends call in a band at a time, and the call and its set-up were a
// measurable share of a band's instructions.
template <class L, weight_fetch Fetch, bool Onto = false>
[[gnu::always_inline]] inline int normal_registers_byte_madd(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count,
    int opacity = 255, const unsigned char* below = nullptr)
{
    using reg = typename L::reg;
    const reg opacity_lanes = L::c32(opacity_multiplier(opacity));
    // (Held: GCC 12 built the bias and the 257 again in every tested
    // register, six instructions of about twenty.)
    const reg flip = L::held(L::c16(short(0x8080)));
    const reg invert_low = L::held(L::c16(0x00FF));
    const reg bias = L::held(L::c16(32641));
    const reg times_257 = L::held(L::c16(257));
    // One register at pixel i through the arithmetic, whatever its weights.
    auto blend = [&](std::ptrdiff_t i, reg dv, reg sv, reg from) {
        const reg ds = L::bits_xor(dv, flip);
        const reg ss = L::bits_xor(sv, flip);
        const reg wlo = L::bits_xor(shuffled_weights<L, Fetch, weight_form::pairs, 0>(from), invert_low);
        const reg whi = L::bits_xor(shuffled_weights<L, Fetch, weight_form::pairs, 1>(from), invert_low);
        const reg lo = L::madd_bytes(wlo, L::interleave_low(ds, ss));
        const reg hi = L::madd_bytes(whi, L::interleave_high(ds, ss));
        L::store(d + 4 * i, L::pack(L::mulhi(L::add(lo, bias), times_257), L::mulhi(L::add(hi, bias), times_257)));
    };
    auto blend_unchecked = [&](std::ptrdiff_t i) {
        const reg sv = L::load(s + 4 * i);
        blend(i, L::load(Onto ? below + 4 * i : d + 4 * i), sv,
            weight_register<L, Fetch>(w + i * stride, stride, sv, opacity_lanes));
    };
    // Pointer-sized positions and bounds: no widening of the position for
    // every address.
    const std::ptrdiff_t n = count;
    std::ptrdiff_t i = 0;
    while (i + L::pixels <= n) {
        const reg dv = L::load(Onto ? below + 4 * i : d + 4 * i);
        const reg sv = L::load(s + 4 * i);
        const reg from = weight_register<L, Fetch>(w + i * stride, stride, sv, opacity_lanes);
        if (L::bytes_none_or_full(from, Fetch == weight_fetch::source_alpha)) {
            if (!no_weight<L, Fetch>(from))
                L::store(d + 4 * i, L::take_full(dv, sv, shuffled_weights<L, Fetch, weight_form::spread>(from)));
            else if constexpr (Onto)
                L::store(d + 4 * i, dv);
            i += L::pixels;
            continue;
        }
        blend(i, dv, sv, from);
        i += L::pixels;
        // The registers after a mixed one go without the test, written out
        // so that no count of them is kept from register to register.
        if (i + checks_skipped_after_mixed * L::pixels <= n) {
#pragma GCC unroll 4
            for (int k = 0; k < checks_skipped_after_mixed; ++k)
                blend_unchecked(i + k * L::pixels);
            i += checks_skipped_after_mixed * L::pixels;
        } else {
            for (; i + L::pixels <= n; i += L::pixels)
                blend_unchecked(i);
        }
    }
    return int(i);
}

// The normal kernel's registers on lane type L, by the fastest split it has.
// With Onto, the pixels blended over are read from below and the results
// written to d, which is then not read: the bytes of a copy of below into d
// followed by the blend in place, in one pass.
template <class L, weight_fetch Fetch, bool Onto = false>
int normal_path(unsigned char* d, const unsigned char* s, const unsigned char* w, int stride, int count,
    int opacity = 255, const unsigned char* below = nullptr)
{
    if constexpr (L::byte_madd)
        return normal_registers_byte_madd<L, Fetch, Onto>(d, s, w, stride, count, opacity, below);
    else
        return normal_registers<L, Fetch, Onto>(d, s, w, stride, count, opacity, below);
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
    // Through opacity 255 the weights are the alpha as it is.
    const int done = opacity == 255 ? normal_path<L, weight_fetch::source_alpha>(d, s, s + 3, 4, count)
                                    : normal_path<L, weight_fetch::source_alpha_opacity>(d, s, s + 3, 4, count, opacity);
    if (done == count)
        return;
    unsigned char weights[L::pixels];
    scale_alpha_by_opacity_scalar(opacity, weights, s + 4 * done + 3, 4, count - done);
    rest(d + 4 * done, s + 4 * done, weights, 1, count - done);
}

// normal_opacity_row over the pixels of below, written to d (which is not
// read): the bytes of below copied to d and normal_opacity_row on d. The
// pixels the registers leave are copied and go to `rest` in place.
template <class L>
void normal_onto_row(
    unsigned char* d, const unsigned char* below, const unsigned char* s, int opacity, int count, composite_kernel rest)
{
    const int done = opacity == 255
        ? normal_path<L, weight_fetch::source_alpha, true>(d, s, s + 3, 4, count, 255, below)
        : normal_path<L, weight_fetch::source_alpha_opacity, true>(d, s, s + 3, 4, count, opacity, below);
    if (done == count)
        return;
    std::memcpy(d + 4 * done, below + 4 * done, std::size_t(4 * (count - done)));
    unsigned char weights[L::pixels];
    scale_alpha_by_opacity_scalar(opacity, weights, s + 4 * done + 3, 4, count - done);
    rest(d + 4 * done, s + 4 * done, weights, 1, count - done);
}

}  // namespace
}  // namespace paint
