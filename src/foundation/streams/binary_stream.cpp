/*
 * Moves typed values between memory and a file stream through a small buffer, composing integers
 * byte by byte so the stored order does not depend on the machine. On the reader, typed calls end
 * in read or a one-byte fetch, and file_pos_ marks the file offset just past the buffered bytes,
 * so the logical position is that minus the unread ones. On the writer, bytes gather up to used_,
 * and the file's own position lags by that much until flush. Writer calls that seek therefore
 * flush first.
 */
#include "foundation/streams/binary_stream.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>

#include "foundation/streams/byte_text.h"
#include "platform/core/caught_exception.h"
#include "platform/core/exception.h"

namespace {

[[noreturn]] void load_error(const char* reason, source_place where = source_place::current()) { throw Exception("load error", reason, where); }

// The top byte is widened before its shift because it would be promoted to int, where 0x80 << 24
// does not fit; the lower three fit. Bytes 01 02 00 00 give 513.
std::uint32_t le32(const unsigned char* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24); }

std::uint64_t le64(const unsigned char* b)
{
    // Each half becomes 64 bits wide first, since shifting a 32-bit value by 32 is undefined.
    return std::uint64_t(le32(b)) | (std::uint64_t(le32(b + 4)) << 32);
}

// Stores the low n bytes of v, lowest first: v = 0x1234 with n = 2 gives 34 12. n may be at most
// 8, the width of v.
void put_le(unsigned char* b, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

// c_stream: unbuffered access straight to the file stream.

c_stream::~c_stream() { delete file_; }

void c_stream::read(void* buffer, int n)
{
    if (n < 0)
        load_error("stream.negative_read");
    if (file_->Read(buffer, n) != n)
        load_error("stream.read_past_end");
}

void c_stream::write(const void* buffer, int n) { file_->WriteBuffer(buffer, n); }

void c_stream::skip(int n) { file_->Seek(n, soFromCurrent); }

int c_stream::get_position() { return static_cast<int>(file_->Position()); }

// The base class has no direction, so the io_ calls work only through the reader or writer
// overrides.
int c_stream::io_int(int) { throw Exception("nop", "stream.base_io_int"); }
char c_stream::io_char(char) { throw Exception("nop", "stream.base_io_char"); }
bool c_stream::io_bool(bool) { throw Exception("nop", "stream.base_io_bool"); }
AnsiString c_stream::io_string(const AnsiString&) { throw Exception("nop", "stream.base_io_string"); }

// c_read_stream

c_read_stream::c_read_stream(TFileStream* file)
    : c_stream(file), buffer_(new char[buffer_size]), file_size_(file->Size()), file_pos_(file->Position())
{
}

c_read_stream::~c_read_stream() { delete[] buffer_; }

void c_read_stream::read(void* buffer, int n)
{
    if (n < 0)
        load_error("stream.negative_read");
    char* out = static_cast<char*>(buffer);
    // With 10 bytes held and n = 30, the 10 are copied out, the buffer is refilled, 20 more follow
    // and pos_ ends at 20.
    const int held = fill_ - pos_;
    if (held >= n) {
        std::memcpy(out, buffer_ + pos_, std::size_t(n));
        pos_ += n;
        return;
    }
    std::memcpy(out, buffer_ + pos_, std::size_t(held));
    pos_ = fill_ = 0;
    const int rest = n - held;
    if (rest < buffer_size) {
        const std::int64_t left = file_size_ - file_pos_;
        // A skip may have left the position past the end, making left negative; the clamp turns
        // that into no read at all.
        const int want = static_cast<int>(std::clamp<std::int64_t>(left, 0, buffer_size));
        const int got = want > 0 ? file_->Read(buffer_, want) : 0;
        file_pos_ += got;
        if (got < rest) {
            // Too short: the caller gets the load error, and the buffer is
            // left empty so no partial bytes are taken as read.
            load_error("stream.read_past_end");
        }
        fill_ = got;
        std::memcpy(out + held, buffer_, std::size_t(rest));
        pos_ = rest;
    } else {
        // A remainder of a full buffer or more goes straight to the caller's memory. The buffer
        // stays empty, so file_pos_ alone is the logical position afterwards.
        const int got = file_->Read(out + held, rest);
        file_pos_ += got;
        if (got != rest)
            load_error("stream.read_past_end");
    }
}

void c_read_stream::write(const void*, int) { throw Exception("error", "stream.reader_write"); }

void c_read_stream::skip(int n)
{
    const std::int64_t target = std::int64_t(get_position()) + n;
    if (target < 0)
        load_error("stream.skip_before_start");
    // A target among the bytes the buffer holds is reached inside it: a
    // reader stepping over a few bytes in each of thousands of small
    // records reads every block of the file once, not once per step.
    const std::int64_t held_from = file_pos_ - fill_;
    if (target >= held_from && target <= file_pos_) {
        // Works backwards too: with bytes 0 to 1023 held and pos_ = 100, skip(-50) sets pos_ to
        // 50. A target equal to file_pos_ leaves pos_ at fill_, so the next read refills.
        pos_ = int(target - held_from);
        return;
    }
    pos_ = fill_ = 0;
    file_pos_ = file_->Seek(target, soFromBeginning);
}

int c_read_stream::get_position() { return static_cast<int>(file_pos_ - fill_ + pos_); }

std::int64_t c_read_stream::remaining()
{
    const std::int64_t left = file_size_ - (file_pos_ - fill_ + pos_);
    return left > 0 ? left : 0;
}

int c_read_stream::io_int(int) { return read_int(); }
char c_read_stream::io_char(char) { return read_char(); }
bool c_read_stream::io_bool(bool) { return read_bool(); }
AnsiString c_read_stream::io_string(const AnsiString&) { return read_string(); }

std::int32_t c_read_stream::read_int() { return static_cast<std::int32_t>(read_dword()); }

std::uint32_t c_read_stream::read_dword()
{
    unsigned char b[4];
    read(b, 4);
    return le32(b);
}

std::int16_t c_read_stream::read_short()
{
    unsigned char b[2];
    read(b, 2);
    // The cast restores the sign: FF FF is assembled as 65535 and becomes -1.
    return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

std::int8_t c_read_stream::read_int8() { return static_cast<std::int8_t>(read_uint8()); }

std::uint8_t c_read_stream::read_uint8_slow()
{
    unsigned char b;
    read(&b, 1);
    return b;
}

char c_read_stream::read_char() { return static_cast<char>(read_uint8()); }

bool c_read_stream::read_bool() { return read_uint8() != 0; }

double c_read_stream::read_double()
{
    unsigned char b[8];
    read(b, 8);
    std::uint64_t bits = le64(b);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

double c_read_stream::read_float()
{
    std::uint32_t bits = read_dword();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

AnsiString c_read_stream::read_string()
{
    const std::int32_t n = read_int();
    // remaining() counts from after the length field just read, so a length equal to it is still
    // accepted.
    if (n < 0 || n > remaining())
        load_error("stream.string_length");
    c_string_mem mem(n);
    read(mem.data, n);
    return bytes_to_str(mem.data, n);
}

// c_write_stream

c_write_stream::c_write_stream(TFileStream* file) : c_stream(file), buffer_(new char[buffer_size]) {}

// Runs before the base destructor deletes file_, so the last buffered bytes still have an open
// file to go to.
c_write_stream::~c_write_stream()
{
    try {
        flush();
    } catch (...) {
        // A destructor cannot pass it on; writers that care call flush first.
        debug_print_caught();
    }
    delete[] buffer_;
}

void c_write_stream::read(void*, int) { throw Exception("error", "stream.writer_read"); }

void c_write_stream::flush()
{
    if (used_ > 0) {
        const int n = used_;
        // Cleared before the write, so if WriteBuffer throws, these bytes are dropped and the
        // destructor's flush does not send them again.
        used_ = 0;
        file_->WriteBuffer(buffer_, n);
    }
}

void c_write_stream::write(const void* buffer, int n)
{
    if (n <= 0)
        return;
    // With 1000 bytes used and n = 100, the 1000 go out first and the buffer restarts with the
    // 100. The flush also keeps file order when a block larger than the buffer is written directly
    // below.
    if (used_ + n > buffer_size)
        flush();
    if (n > buffer_size) {
        file_->WriteBuffer(buffer, n);
        return;
    }
    std::memcpy(buffer_ + used_, buffer, std::size_t(n));
    used_ += n;
}

void c_write_stream::skip(int n)
{
    // The seek is relative to the file's own position, which matches the logical one only once the
    // buffer is empty.
    flush();
    file_->Seek(n, soFromCurrent);
}

int c_write_stream::get_position() { return static_cast<int>(file_->Position() + used_); }

void c_write_stream::seek(int p)
{
    flush();
    file_->Seek(p, soFromBeginning);
}

int c_write_stream::io_int(int value)
{
    // Handing the value back lets a shared routine assign the result to its field in both
    // directions.
    write_int(value);
    return value;
}

char c_write_stream::io_char(char value)
{
    write_char(value);
    return value;
}

bool c_write_stream::io_bool(bool value)
{
    write_bool(value);
    return value;
}

AnsiString c_write_stream::io_string(const AnsiString& value)
{
    write_string(value);
    return value;
}

void c_write_stream::write_int(std::int32_t v) { write_dword(static_cast<std::uint32_t>(v)); }

void c_write_stream::write_dword(std::uint32_t v)
{
    unsigned char b[4];
    put_le(b, v, 4);
    write(b, 4);
}

void c_write_stream::write_short(std::int16_t v)
{
    unsigned char b[2];
    put_le(b, static_cast<std::uint16_t>(v), 2);
    write(b, 2);
}

void c_write_stream::write_short_be(std::int16_t v) { write_ushort_be(static_cast<std::uint16_t>(v)); }

void c_write_stream::write_ushort_be(std::uint16_t v)
{
    // High byte first: 0x1234 is written as 12 34.
    unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    write(b, 2);
}

void c_write_stream::write_int_be(std::int32_t v)
{
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    unsigned char b[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                          static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
    write(b, 4);
}

void c_write_stream::write_int8(std::int8_t v) { write_uint8(static_cast<std::uint8_t>(v)); }

void c_write_stream::write_char(char v) { write_uint8(static_cast<std::uint8_t>(v)); }

void c_write_stream::write_bool(bool v) { write_uint8(v ? 1 : 0); }

void c_write_stream::write_double(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    unsigned char b[8];
    put_le(b, bits, 8);
    write(b, 8);
}

// Stores four bytes, so precision beyond float is lost. NaN fails both range comparisons and takes
// the plain cast.
void c_write_stream::write_float(double v)
{
    // Out-of-range values saturate to infinity rather than relying on an
    // undefined narrowing.
    const float f = v > FLT_MAX    ? std::numeric_limits<float>::infinity()
                    : v < -FLT_MAX ? -std::numeric_limits<float>::infinity()
                                   : static_cast<float>(v);
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    write_dword(bits);
}

void c_write_stream::write_string(const AnsiString& s)
{
    // The length precedes the raw bytes and no terminator is stored: "AB" becomes 02 00 00 00 41
    // 42. An empty string writes just the zero length, as write ignores a count of zero.
    write_int(s.Length());
    write(s.c_str(), s.Length());
}
