#include "foundation/streams/packbits.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/core/exception.h"

int packbits_run_length(const unsigned char* start, const unsigned char* window_end)
{
    if (start >= window_end)
        return 0;
    const unsigned char first = *start;
    const unsigned char* p = start + 1;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(first));
    while (window_end - p >= 16) {
        const int equal = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), wanted));
        if (equal != 0xFFFF)
            return static_cast<int>(p - start) + __builtin_ctz(unsigned(~equal));
        p += 16;
    }
#endif
    while (p < window_end && *p == first)
        ++p;
    return static_cast<int>(p - start);
}

namespace {

// The first position in [p, end) where three equal bytes begin, or end.
const unsigned char* next_triple(const unsigned char* p, const unsigned char* end)
{
    if (end - p < 3)
        return end;
    const unsigned char* const last = end - 2;  // a triple begins before last
#ifdef __SSE2__
    // Sixteen starting positions at a time: bytes p .. p + 17 are compared.
    while (last - p >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        const int hits = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)));
        if (hits)
            return p + __builtin_ctz(unsigned(hits));
        p += 16;
    }
#endif
    for (; p < last; ++p)
        if (p[0] == p[1] && p[1] == p[2])
            return p;
    return end;
}

// Walks the input as the encoder does and hands every packet to emit:
// emit(header, data, length) with length 1 for a run packet. Bytes before
// the next run of three go out as literals of at most 127; a run is cut at
// 127, and what follows it is looked at afresh.
template <class Emit>
void encode_packets(const unsigned char* bytes, int count, Emit&& emit)
{
    const unsigned char* const end = bytes + (count > 0 ? count : 0);
    const unsigned char* p = bytes;
    while (p < end) {
        const unsigned char* const run_start = next_triple(p, end);
        while (p < run_start) {
            const int literal = int(std::min<std::ptrdiff_t>(127, run_start - p));
            emit(literal - 1, p, literal);
            p += literal;
        }
        if (run_start == end)
            break;
        const int run = packbits_run_length(run_start, std::min(run_start + 127, end));
        emit(1 - run, run_start, 1);
        p = run_start + run;
    }
}

}  // namespace

int write_packbits(c_write_stream& out, const unsigned char* bytes, int count)
{
    int written = 0;
    encode_packets(bytes, count, [&](int header, const unsigned char* data, int length) {
        out.write_int8(static_cast<signed char>(header));
        if (length == 1)
            out.write_uint8(*data);
        else
            out.write(data, length);
        written += 1 + length;
    });
    return written;
}

int write_packbits(unsigned char* out, const unsigned char* bytes, int count)
{
    unsigned char* const start = out;
    encode_packets(bytes, count, [&](int header, const unsigned char* data, int length) {
        *out++ = static_cast<unsigned char>(static_cast<signed char>(header));
        std::memcpy(out, data, std::size_t(length));
        out += length;
    });
    return static_cast<int>(out - start);
}

int packbits_size(const unsigned char* bytes, int count)
{
    int size = 0;
    encode_packets(bytes, count, [&](int, const unsigned char*, int length) { size += 1 + length; });
    return size;
}

void read_packbits(c_read_stream& in, unsigned char* destination, int destination_size, int packed_count)
{
    int consumed = 0;
    int written = 0;
    while (consumed < packed_count) {
        const int header = static_cast<signed char>(in.read_uint8());
        if (header == -128) {
            // A no-op header: some writers pad rows with it.
            consumed += 1;
        } else if (header < 0) {
            const int length = 1 - header;
            if (length > destination_size - written)
                throw Exception("error", "packbits.run_past_end");
            std::memset(destination + written, in.read_uint8(), std::size_t(length));
            written += length;
            consumed += 2;
        } else {
            const int length = header + 1;
            if (length > destination_size - written)
                throw Exception("error", "packbits.literal_past_end");
            in.read(destination + written, length);
            written += length;
            consumed += length + 1;
        }
    }
}
