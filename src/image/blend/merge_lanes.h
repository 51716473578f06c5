// The vector paths of the merge kernels, of over-compositing and of a merge
// over an empty row, written once over a lane type of pixel_lanes.h (one
// pixel a 32-bit lane) and built per instruction set by merge_sse2.cpp,
// merge_avx2.cpp and merge_avx512.cpp. Each computes the scalar kernels'
// bytes exactly in single-precision lanes; each passes the pixels its
// registers do not fill to the next narrower path, and the SSE2 path the
// last one to three to the scalar kernel.
//
// Why floats are exact here: every product and sum the formulas build is an
// integer below 2^24 (the largest numerator is 255 x 65535), so each one is
// held exactly, and so a fused multiply-add gives the same value too.
// Integer division by the cover c then becomes one correctly rounded float
// division and a truncation: when num / c is not a whole number it lies at
// least 1 / c >= 1 / 65535 below the next one, while the rounding error of a
// quotient below 512 is at most 2^-16 < 1 / 65535, so truncation never
// crosses a whole number. Shifts by 8 or 16 are exact power-of-two scalings
// followed by truncation.
#pragma once

#include "image/blend/alpha_tables.h"
#include "image/blend/merge_kernels.h"
#include "image/blend/over_rows.h"
#include "image/blend/pixel_lanes.h"

namespace paint {
namespace {

template <class L>
struct merge_math {
    using freg = typename L::freg;
    static freg whole(freg x) { return L::to_float(L::truncate(x)); }
    // floor(x / 2^16) and floor(x / 2^8) for exact non-negative integers x.
    static freg shift16(freg x) { return whole(L::fmul(x, L::f(1.0f / 65536.0f))); }
    static freg shift8(freg x) { return whole(L::fmul(x, L::f(1.0f / 256.0f))); }
};

// Each operation gives the cover c, one colour channel (as the truncated
// quotient) and the alpha, from a and b (alpha after the tables), d (lower)
// and s (upper).
// The cover and the numerators are sums of the same exact integers however
// they are grouped, so the normal merge groups them around the factors its
// three channels share: c = 255 b + a (255 - b) and a channel's numerator
// s (255 b) + d (a (255 - b)), which leaves two multiplies and an add a
// channel (one fused multiply-add where the set has it). The alpha is
// (c * 257 + 255) >> 16, which equals ((c + 1) * 257) >> 16 for c below
// 65535 (composite_lanes.h): in 16-bit integer lanes the high half of one
// 16-bit multiply (c is at most 65025, so the high 16 bits of each 32-bit
// lane stay 0), which the multiply and screen merges take for their inner
// products; from the cover itself, (c + 1) 257 / 2^16 truncated (alpha).
template <class L>
struct merge_normal_op : merge_math<L> {
    using M = merge_math<L>;
    using freg = typename L::freg;
    using reg = typename L::reg;
    // Every colour is at most 255 where the upper alpha is not 0, and the
    // lanes where it is are replaced whole.
    static constexpr bool byte_colours = true;
    static freg upper_share(freg b) { return L::fmul(b, L::f(255.0f)); }
    static freg lower_share(freg a, freg b) { return L::fmul(a, L::fsub(L::f(255.0f), b)); }
    static freg cover(freg a, freg b) { return L::fmadd(a, L::fsub(L::f(255.0f), b), upper_share(b)); }
    static reg colour(freg a, freg b, freg c, freg d, freg s, reg, reg, reg)
    {
        const freg num = L::fmadd(d, lower_share(a, b), L::fmul(s, upper_share(b)));
        return L::truncate(L::fdiv(num, c));
    }
    // (x * 257 + 255) >> 16 for whole x up to 65025 in integer lanes.
    static reg alpha_of_cover(reg x) { return L::mulhi(L::add32(x, L::c32(1)), L::c32(257)); }
    // The same from the cover as it is: (c + 1) 257 / 2^16, a whole number
    // below 2^24 scaled by a power of two, is exact in a float, so its
    // truncation is the shift.
    static reg alpha(freg c)
    {
        const freg k = L::f(257.0f / 65536.0f);
        return L::truncate(L::fmadd(c, k, k));
    }
};

// Multiply and screen as normal: their numerators grouped around the
// factors the channels share, and the inner products' shifts ((x * 257 +
// 255) >> 16 of x = a s, or of (255 - s)(255 - d), at most 65025) taken in
// integer lanes from the channels' bytes, as the alpha is.
template <class L>
struct merge_multiply_op : merge_normal_op<L> {
    static constexpr bool byte_colours = false;
    using N = merge_normal_op<L>;
    using freg = typename L::freg;
    using reg = typename L::reg;
    static reg colour(freg a, freg b, freg c, freg d, freg s, reg ai, reg, reg si)
    {
        const freg m = L::to_float(N::alpha_of_cover(L::mul(ai, si)));
        const freg upper = L::fmul(b, L::fsub(L::f(255.0f), a));
        const freg num = L::fadd(L::fmul(s, upper), L::fmul(d, L::fadd(L::fmul(b, m), N::lower_share(a, b))));
        return L::truncate(L::fdiv(num, c));
    }
};

template <class L>
struct merge_screen_op : merge_normal_op<L> {
    static constexpr bool byte_colours = false;
    using N = merge_normal_op<L>;
    using freg = typename L::freg;
    using reg = typename L::reg;
    static reg colour(freg a, freg b, freg c, freg d, freg s, reg, reg di, reg si)
    {
        const reg k255 = L::c32(255);
        const reg k = L::sub(k255, N::alpha_of_cover(L::mul(L::sub(k255, si), L::sub(k255, di))));
        const freg upper = L::fmul(b, L::fsub(L::f(255.0f), a));
        const freg num = L::fadd(L::fadd(L::fmul(L::fmul(b, a), L::to_float(k)), L::fmul(s, upper)),
            L::fmul(d, N::lower_share(a, b)));
        return L::truncate(L::fdiv(num, c));
    }
};

template <class L>
struct merge_add_op : merge_math<L> {
    static constexpr bool byte_colours = false;
    using M = merge_math<L>;
    using freg = typename L::freg;
    using reg = typename L::reg;
    static freg cover(freg a, freg b) { return L::fsub(L::fmul(L::fadd(a, b), L::f(256.0f)), L::fmul(a, b)); }
    static reg colour(freg a, freg b, freg c, freg d, freg s, reg, reg, reg)
    {
        const freg num = L::fmul(L::fadd(L::fmul(b, s), L::fmul(a, d)), L::f(256.0f));
        // min(255, q), q below 512
        return L::min32(L::truncate(L::fdiv(num, c)), L::c32(255));
    }
    static reg alpha(freg c) { return L::truncate(M::shift8(c)); }
};

// Over-compositing: b the top alpha, a the bottom alpha (no tables).
template <class L>
struct merge_over_op : merge_add_op<L> {
    using freg = typename L::freg;
    using reg = typename L::reg;
    static reg colour(freg a, freg b, freg c, freg d, freg s, reg, reg, reg)
    {
        const freg num = L::fadd(L::fmul(L::fmul(s, b), L::f(256.0f)), L::fmul(L::fmul(d, a), L::fsub(L::f(256.0f), b)));
        return L::truncate(L::fdiv(num, c));
    }
};

// How a side's alpha goes through its table: the identity table (the lower
// tile of the composition tree, over-compositing) needs nothing, an opacity
// table (a layer's) is computed, any other table is looked up.
enum class alpha_table { identity, opacity, lookup };

inline alpha_table kind_of(const unsigned char* table)
{
    if (table == identity_alpha_table())
        return alpha_table::identity;
    if (!is_opacity_table(table, table[255]))
        return alpha_table::lookup;
    // Opacity 255's table is the identity.
    return table[255] == 255 ? alpha_table::identity : alpha_table::opacity;
}

// The alpha of a register's pixels through the table, as 32-bit lanes.
template <class L, alpha_table Kind>
typename L::reg tabled_alpha(typename L::reg pixels, const unsigned char* p, const unsigned char* table,
    typename L::reg opacity)
{
    if constexpr (Kind == alpha_table::identity) {
        return L::template shr32<24>(pixels);
    } else if constexpr (Kind == alpha_table::opacity) {
        // alpha * opacity / 255 for opacity below 255: the high half of one
        // 16-bit multiply by opacity_multiplier in the low half of each lane
        // (`opacity` holds it; the high halves stay 0).
        return L::mulhi(L::template shr32<24>(pixels), opacity);
    } else {
        return L::looked_up_alpha(table, p);
    }
}

// The whole registers of a row; gives how many pixels they covered. With
// FirstOverEmpty the lower row is a first layer as it is, not yet merged
// over nothing: its alpha goes through the lower table as ever, and the
// bytes are those of its merge over nothing (merge_row_over_empty, which
// gives 0 where the tabled alpha is 0, else the colours and that alpha)
// merged with the upper row through the identity table. Every op's colour
// and alpha ignore the lower colour where the lower alpha a is 0 (each
// lower colour term has a factor of a), so only the pixels the upper row
// leaves (b = 0) see the difference: they are 0 where a is 0.
// There no lane is replaced: where b = 0 every op's numerator is d times
// its cover (each upper term has a factor of b) and its alpha that of a
// cover of a alone, which is a, so the formulas give the lower colour with
// its tabled alpha where a is not 0; where a = b = 0 the cover and every
// numerator are 0, and the numerators divided by 1 give 0, as does the
// alpha of cover 0.
template <class L, template <class> class Op, alpha_table Lower, alpha_table Upper, bool FirstOverEmpty = false>
int merge_registers(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lt, const unsigned char* ut)
{
    using reg = typename L::reg;
    using freg = typename L::freg;
    using op = Op<L>;
    const reg lower_opacity = L::c32(opacity_multiplier(lt[255]));
    const reg upper_opacity = L::c32(opacity_multiplier(ut[255]));
    const reg byte_mask = L::c32(0xFF);
    [[maybe_unused]] const reg colour_mask = L::c32(0x00FFFFFF);
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        const unsigned char* lp = lower + 4 * i;
        const unsigned char* up = upper + 4 * i;
        const reg lv = L::load(lp);
        const reg uv = L::load(up);
        const reg ai = tabled_alpha<L, Lower>(lv, lp, lt, lower_opacity);
        const reg bi = tabled_alpha<L, Upper>(uv, up, ut, upper_opacity);
        const freg a = L::to_float(ai), b = L::to_float(bi);
        const reg di0 = L::bits_and(lv, byte_mask);
        const reg di1 = L::template byte_lanes<1>(lv);
        const reg di2 = L::template byte_lanes<2>(lv);
        const reg si0 = L::bits_and(uv, byte_mask);
        const reg si1 = L::template byte_lanes<1>(uv);
        const reg si2 = L::template byte_lanes<2>(uv);
        // Lanes with a = b = 0 have cover 0. In a plain merge they are
        // replaced below; over a first layer they divide by 1 instead, which
        // gives 0 (see above the loop).
        const freg c = op::cover(a, b);
        const freg divisor = FirstOverEmpty ? L::fmax(c, L::f(1.0f)) : c;
        // The scalar kernels store the low byte of each result.
        const auto low_byte = [&](reg v) { return op::byte_colours ? v : L::bits_and(v, byte_mask); };
        const auto colour = [&](reg di, reg si) {
            return low_byte(op::colour(a, b, divisor, L::to_float(di), L::to_float(si), ai, di, si));
        };
        const reg blue = colour(di0, si0);
        const reg green = colour(di1, si1);
        const reg red = colour(di2, si2);
        const reg merged = L::pack_channels(blue, green, red, low_byte(op::alpha(c)));
        if constexpr (FirstOverEmpty) {
            L::store(out + 4 * i, merged);
        } else {
            // Upper weight 0: the lower colour with its tabled alpha (through
            // the identity table, the lower pixel as it is).
            const reg kept = Lower == alpha_table::identity
                                 ? lv
                                 : L::bits_or(L::bits_and(lv, colour_mask), L::template shl32<24>(ai));
            L::store(out + 4 * i, L::where_zero(bi, kept, merged));
        }
    }
    return i;
}

// A merge kernel's path on lane type L; `rest` takes the pixels left.
template <class L, template <class> class Op, bool FirstOverEmpty = false>
void merge_row_lanes(unsigned char* out, const unsigned char* lower, const unsigned char* upper, int count,
    const unsigned char* lt, const unsigned char* ut, merge_kernel rest)
{
    using enum alpha_table;
    constexpr bool F = FirstOverEmpty;
    int done = 0;
    if (count >= L::pixels) {
        const alpha_table lk = kind_of(lt), uk = kind_of(ut);
        if (lk == identity && uk == identity)
            done = merge_registers<L, Op, identity, identity, F>(out, lower, upper, count, lt, ut);
        else if (lk == identity && uk == opacity)
            done = merge_registers<L, Op, identity, opacity, F>(out, lower, upper, count, lt, ut);
        else if (lk == identity)
            done = merge_registers<L, Op, identity, lookup, F>(out, lower, upper, count, lt, ut);
        else if (lk == opacity && uk == identity)
            done = merge_registers<L, Op, opacity, identity, F>(out, lower, upper, count, lt, ut);
        else if (lk == opacity && uk == opacity)
            done = merge_registers<L, Op, opacity, opacity, F>(out, lower, upper, count, lt, ut);
        else
            done = merge_registers<L, Op, lookup, lookup, F>(out, lower, upper, count, lt, ut);
    }
    if (done < count)
        rest(out + 4 * done, lower + 4 * done, upper + 4 * done, count - done, lt, ut);
}

// A built-in merge over a first layer merged over nothing
// (merge_registers' FirstOverEmpty) on lane type L; `rest` takes the pixels
// left, in the same mode.
template <class L>
void merge_over_first_lanes(merge_mode mode, unsigned char* out, const unsigned char* first,
    const unsigned char* upper, int count, const unsigned char* first_table, const unsigned char* upper_table,
    merge_over_first_kernel rest)
{
    const int whole = count / L::pixels * L::pixels;
    if (whole > 0) {
        const auto no_rest = [](unsigned char*, const unsigned char*, const unsigned char*, int, const unsigned char*,
                                 const unsigned char*) {};
        switch (mode) {
        case merge_mode::normal:
            merge_row_lanes<L, merge_normal_op, true>(out, first, upper, whole, first_table, upper_table, no_rest);
            break;
        case merge_mode::multiply:
            merge_row_lanes<L, merge_multiply_op, true>(out, first, upper, whole, first_table, upper_table, no_rest);
            break;
        case merge_mode::screen:
            merge_row_lanes<L, merge_screen_op, true>(out, first, upper, whole, first_table, upper_table, no_rest);
            break;
        case merge_mode::add:
            merge_row_lanes<L, merge_add_op, true>(out, first, upper, whole, first_table, upper_table, no_rest);
            break;
        }
    }
    if (whole < count)
        rest(mode, out + 4 * whole, first + 4 * whole, upper + 4 * whole, count - whole, first_table, upper_table);
}

// out := top over bottom on lane type L; `rest` takes the pixels left.
// Over a bottom alpha of 0 the formula gives the top pixel itself wherever
// the top alpha is not 0, and the bottom pixel where it is: the registers
// of a leading run of transparent bottom pixels (a floating object over the
// hole its lift left is all one such run) skip the divisions. A
// free-transform preview of a lifted 4000 x 4000 layer spent a quarter of
// its step in them before. Only the run's start is looked for, so other
// rows pay one test: a test at every register cost four per cent more on
// random rows.
template <class L>
void over_rows_lanes(unsigned char* out, const unsigned char* bottom, const unsigned char* top, int count,
    void (*rest)(unsigned char*, const unsigned char*, const unsigned char*, int))
{
    using reg = typename L::reg;
    const reg alpha_mask = L::c32(int(0xFF000000u));
    int done = 0;
    for (; done + L::pixels <= count; done += L::pixels) {
        const reg bv = L::load(bottom + 4 * done);
        if (!L::all_zero(L::bits_and(bv, alpha_mask)))
            break;
        const reg tv = L::load(top + 4 * done);
        L::store(out + 4 * done, L::where_zero(L::bits_and(tv, alpha_mask), bv, tv));
    }
    const unsigned char* id = identity_alpha_table();
    done += merge_registers<L, merge_over_op, alpha_table::identity, alpha_table::identity>(
        out + 4 * done, bottom + 4 * done, top + 4 * done, count - done, id, id);
    if (done < count)
        rest(out + 4 * done, bottom + 4 * done, top + 4 * done, count - done);
}

// Over an empty row: the upper pixel with its alpha through the table where
// that alpha is not 0, else 0 (merge_over_empty.cpp).
template <class L, alpha_table Upper>
int over_empty_registers(unsigned char* out, const unsigned char* upper, int count, const unsigned char* ut)
{
    using reg = typename L::reg;
    const reg opacity = L::c32(opacity_multiplier(ut[255]));
    const reg colour_mask = L::c32(0x00FFFFFF);
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        const unsigned char* up = upper + 4 * i;
        const reg uv = L::load(up);
        const reg b = tabled_alpha<L, Upper>(uv, up, ut, opacity);
        // Through the identity table the pixel keeps its own alpha.
        const reg pixel =
            Upper == alpha_table::identity ? uv : L::bits_or(L::bits_and(uv, colour_mask), L::template shl32<24>(b));
        L::store(out + 4 * i, L::where_zero(b, L::zero(), pixel));
    }
    return i;
}

template <class L>
void over_empty_lanes(unsigned char* out, const unsigned char* upper, int count, const unsigned char* ut,
    void (*rest)(unsigned char*, const unsigned char*, int, const unsigned char*))
{
    int done = 0;
    if (count >= L::pixels) {
        const alpha_table kind = kind_of(ut);
        if (kind == alpha_table::identity)
            done = over_empty_registers<L, alpha_table::identity>(out, upper, count, ut);
        else if (kind == alpha_table::opacity)
            done = over_empty_registers<L, alpha_table::opacity>(out, upper, count, ut);
        else
            done = over_empty_registers<L, alpha_table::lookup>(out, upper, count, ut);
    }
    if (done < count)
        rest(out + 4 * done, upper + 4 * done, count - done, ut);
}

}  // namespace
}  // namespace paint
