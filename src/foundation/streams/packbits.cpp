#include "foundation/streams/packbits.h"

#include <algorithm>
#include <cstring>

#include "platform/core/exception.h"

int packbits_run_length(const unsigned char* start, const unsigned char* window_end)
{
    if (start >= window_end)
        return 0;
    const unsigned char first = *start;
    const unsigned char* p = start + 1;
    while (p < window_end && *p == first)
        ++p;
    return static_cast<int>(p - start);
}

namespace {

// Walks the input as the encoder does and hands every packet to emit:
// emit(header, data, length) with length 1 for a run packet.
template <class Emit>
void encode_packets(const unsigned char* bytes, int count, Emit&& emit)
{
    const unsigned char* end = bytes + (count > 0 ? count : 0);
    const unsigned char* p = bytes;
    int literal = 0;
    while (p < end) {
        const int run = packbits_run_length(p, std::min(p + 127, end));
        if ((run >= 3 && literal > 0) || literal >= 127) {
            emit(literal - 1, p - literal, literal);
            literal = 0;
        }
        if (run < 3) {
            ++literal;
            ++p;
        } else {
            emit(1 - run, p, 1);
            p += run;
        }
    }
    if (literal > 0)
        emit(literal - 1, p - literal, literal);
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
