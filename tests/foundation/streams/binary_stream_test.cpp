/*
 * Writes values through a buffered stream to a temporary file and checks them as raw bytes or by
 * reading them back. Where a test reads its own output, the writer sits in an inner block, because
 * its last buffered bytes reach the file when it is destroyed. Expected failures are compared by
 * message and by a reason string, which tells apart errors that share the text "load error". The
 * plain file helpers bypass the stream classes, so a mistake made alike in reader and writer can
 * still show.
 */
#include "foundation/streams/binary_stream.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

#include "support/temp_dir.h"
#include "support/throw_reason.h"

namespace {

using bytes = std::vector<unsigned char>;

bytes file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

void put_file(const std::string& path, const bytes& b)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Both helpers return an owning raw pointer, which the callers put into a unique_ptr at once.
c_write_stream* writer(const std::string& path) { return new c_write_stream(new TFileStream(path.c_str(), fmCreate)); }
c_read_stream* reader(const std::string& path) { return new c_read_stream(new TFileStream(path.c_str(), fmOpenRead)); }

TEST(BinaryStream, WritesLittleAndBigEndianByteForByte)
{
    test::temp_dir dir;
    const std::string path = dir.file("w.bin");
    {
        std::unique_ptr<c_write_stream> w(writer(path));
        w->write_int(0x01020304);
        w->write_dword(0xA0B0C0D0u);
        w->write_short(-2);
        w->write_short_be(0x1234);
        w->write_ushort_be(0xFEDC);
        w->write_int_be(0x0A0B0C0D);
        w->write_int8(-1);
        w->write_uint8(0x7F);
        w->write_char('Q');
        w->write_bool(true);
        w->write_bool(false);
        w->write_float(1.0);
        w->write_double(-2.0);
        w->write_string("ab");
        w->write_string("");
    }
    // Plain writes put the low byte first, so -2 as a short is FE FF, while the _be calls put the
    // high byte first. 1.0 takes four bytes as a float (00 00 80 3F), and -2.0 takes eight as a
    // double, ending in C0. A string is a four-byte length followed by its characters without a
    // terminator, so the empty one is four zero bytes.
    const bytes expected = {0x04, 0x03, 0x02, 0x01, 0xD0, 0xC0, 0xB0, 0xA0, 0xFE, 0xFF, 0x12, 0x34, 0xFE, 0xDC,
                            0x0A, 0x0B, 0x0C, 0x0D, 0xFF, 0x7F, 'Q',  0x01, 0x00, 0x00, 0x00, 0x80, 0x3F,
                            0,    0,    0,    0,    0,    0,    0,    0xC0, 2,    0,    0,    0,    'a',  'b',
                            0,    0,    0,    0};
    EXPECT_EQ(file_bytes(path), expected);
}

TEST(BinaryStream, LittleEndianValuesRoundTrip)
{
    test::temp_dir dir;
    const std::string path = dir.file("rt.bin");
    // The explicit length 3 keeps the zero byte and the b after it; built from the literal alone,
    // the string would stop at "a".
    const std::string with_zero("a\0b", 3);
    // Longer than the bytes the reader fetches ahead, so reading it back can't be served from one
    // buffer fill.
    const std::string long_text(3000, 'x');
    {
        std::unique_ptr<c_write_stream> w(writer(path));
        w->write_int(-123456789);
        w->write_dword(0xFFFFFFFFu);
        w->write_short(-32768);
        w->write_int8(-128);
        w->write_uint8(200);
        w->write_char('z');
        w->write_bool(true);
        w->write_double(3.141592653589793);
        w->write_float(0.1);
        w->write_string(with_zero);
        w->write_string(long_text);
        w->write_string("");
    }
    std::unique_ptr<c_read_stream> r(reader(path));
    EXPECT_EQ(r->read_int(), -123456789);
    EXPECT_EQ(r->read_dword(), 0xFFFFFFFFu);
    EXPECT_EQ(r->read_short(), -32768);
    EXPECT_EQ(r->read_int8(), -128);
    EXPECT_EQ(r->read_uint8(), 200);
    EXPECT_EQ(r->read_char(), 'z');
    EXPECT_TRUE(r->read_bool());
    EXPECT_EQ(r->read_double(), 3.141592653589793);
    // The value was narrowed to a float on the way out, so it equals 0.1f widened again and not
    // the double 0.1.
    EXPECT_EQ(r->read_float(), double(0.1f));
    EXPECT_EQ(r->read_string().str(), with_zero);
    EXPECT_EQ(r->read_string().str(), long_text);
    EXPECT_EQ(r->read_string().str(), "");
    EXPECT_EQ(r->remaining(), 0);
}

TEST(BinaryStream, IoOperationsServeLoadAndSave)
{
    struct record {
        int number = 0;
        char letter = 0;
        bool flag = false;
        AnsiString name;
        // One routine serves both directions: the writer stores the argument, and the reader
        // returns the value from the file, which replaces the member. The order of the calls is
        // the file layout, so changing it makes existing data unreadable.
        void io(c_stream& s)
        {
            number = s.io_int(number);
            letter = s.io_char(letter);
            flag = s.io_bool(flag);
            name = s.io_string(name);
        }
    };
    test::temp_dir dir;
    const std::string path = dir.file("io.bin");
    record saved{42, 'k', true, "name"};
    {
        std::unique_ptr<c_write_stream> w(writer(path));
        saved.io(*w);
    }
    record loaded;
    std::unique_ptr<c_read_stream> r(reader(path));
    loaded.io(*r);
    EXPECT_EQ(loaded.number, 42);
    EXPECT_EQ(loaded.letter, 'k');
    EXPECT_TRUE(loaded.flag);
    EXPECT_EQ(loaded.name, "name");

    // The base class can be constructed but has no direction of its own, so its io calls raise
    // instead of returning the argument.
    c_stream plain(new TFileStream(path.c_str(), fmOpenRead));
    EXPECT_THROW_REASON(plain.io_int(0), "nop", "stream.base_io_int");
    EXPECT_THROW_REASON(plain.io_char('a'), "nop", "stream.base_io_char");
    EXPECT_THROW_REASON(plain.io_bool(true), "nop", "stream.base_io_bool");
    EXPECT_THROW_REASON(plain.io_string("a"), "nop", "stream.base_io_string");
    EXPECT_THROW_REASON(r->write("x", 1), "error", "stream.reader_write");
    std::unique_ptr<c_write_stream> w(writer(dir.file("other.bin")));
    char c;
    EXPECT_THROW_REASON(w->read(&c, 1), "error", "stream.writer_read");
}

TEST(BinaryStream, PositionsCountBufferedBytes)
{
    test::temp_dir dir;
    const std::string path = dir.file("pos.bin");
    std::vector<char> block(2000, 'b');
    {
        std::unique_ptr<c_write_stream> w(writer(path));
        w->write(block.data(), 1000);
        EXPECT_EQ(w->get_position(), 1000);
        EXPECT_EQ(w->file_stream()->Size(), 0);  // still in the buffer
        w->write(block.data(), 30);               // flushes the first 1000
        EXPECT_EQ(w->file_stream()->Size(), 1000);
        EXPECT_EQ(w->get_position(), 1030);
        w->write(block.data(), 2000);  // flushes 30, then goes straight out
        EXPECT_EQ(w->file_stream()->Size(), 3030);
        // The skip leaves a gap from 3030 to 3039, and the 7 lands at 3040. The seek must not lose
        // those four buffered bytes or put them at the new position; the int written at 0 then
        // overwrites old data, and the size stays 3040 + 4 = 3044.
        w->skip(10);
        EXPECT_EQ(w->get_position(), 3040);
        w->write_int(7);
        w->seek(0);
        w->write_int(0x55667788);
    }
    EXPECT_EQ(file_bytes(path).size(), 3044u);
    std::unique_ptr<c_read_stream> r(reader(path));
    EXPECT_EQ(r->read_int(), 0x55667788);
    EXPECT_EQ(r->get_position(), 4);  // bytes read ahead are not counted
    // Two skips end at 3040, where the 7 was written; the first starts from 4, the logical
    // position, although the file itself has been read further.
    r->skip(3036 - 4);
    EXPECT_EQ(r->get_position(), 3036);
    r->skip(4);
    EXPECT_EQ(r->read_int(), 7);
}

// Skips forwards and back, inside the bytes read ahead, to their very end
// and past them, land where they say.
TEST(BinaryStream, SkipsLandOnTheirByteInsideAndOutsideTheBuffer)
{
    test::temp_dir dir;
    const std::string path = dir.file("skips.bin");
    bytes data(5000);
    // Neighbouring bytes differ by 7, and i / 256 makes bytes 256 apart differ by 1. Without that
    // term the pattern would repeat every 256 bytes, and a landing wrong by a whole 1024-byte
    // buffer would go unnoticed.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + i / 256);
    put_file(path, data);
    std::unique_ptr<c_read_stream> r(reader(path));
    // Each target is reached by a skip from where the previous read left
    // off, then one byte is read there: forwards and back inside the first
    // 1024 bytes read ahead, by nothing, to the end of those bytes and just
    // past it, back before the bytes then held, far ahead, and to the last.
    const int targets[] = {0, 6, 107, 58, 976, 977, 976, 1023, 1024, 1000, 3000, 2999, 2998, 4998};
    int at = 0;
    for (const int target : targets) {
        SCOPED_TRACE("skip " + std::to_string(target - at) + " to " + std::to_string(target));
        // Since at is one past the byte last read, the skip from 107 to 58 is 58 - 108 = -50, and
        // from 976 to 977 it is 0.
        r->skip(target - at);
        // A wrong position would make each later relative skip wrong too, so this stops the test
        // instead of continuing.
        ASSERT_EQ(r->get_position(), target);
        EXPECT_EQ(r->read_uint8(), data[std::size_t(target)]);
        at = target + 1;
        EXPECT_EQ(r->get_position(), at);
    }
    EXPECT_EQ(r->read_uint8(), data[4999]);
    EXPECT_THROW_REASON(r->read_short(), "load error", "stream.read_past_end");
}

TEST(BinaryStream, ReadPastTheEndRaisesTheLoadError)
{
    test::temp_dir dir;
    const std::string path = dir.file("short.bin");
    put_file(path, {1, 2, 3});
    {
        std::unique_ptr<c_read_stream> r(reader(path));
        EXPECT_EQ(r->read_short(), 0x0201);
        // One byte is left and an int needs four.
        EXPECT_THROW_REASON(r->read_int(), "load error", "stream.read_past_end");
    }
    {
        // A large read straight from the file that comes up short.
        std::unique_ptr<c_read_stream> r(reader(path));
        std::vector<char> big(5000);
        EXPECT_THROW_REASON(r->read(big.data(), 5000), "load error", "stream.read_past_end");
        EXPECT_THROW_REASON(r->read(big.data(), -1), "load error", "stream.negative_read");
    }
    {
        std::unique_ptr<c_read_stream> r(reader(path));
        // Skipping exactly to the end is allowed; the error comes with the next read. Going back
        // 10 from position 3 would land before the start and raises in the skip itself.
        r->skip(3);
        EXPECT_THROW_REASON(r->read_uint8(), "load error", "stream.read_past_end");
        EXPECT_THROW_REASON(r->skip(-10), "load error", "stream.skip_before_start");
    }
}

TEST(BinaryStream, StringLengthsAreCheckedBeforeAllocation)
{
    test::temp_dir dir;
    struct fixture {
        const char* name;
        bytes data;
        const char* reason;
    } cases[] = {
        {"negative length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, "stream.string_length"},
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'}, "stream.string_length"},
        {"one byte short", {3, 0, 0, 0, 'a', 'b'}, "stream.string_length"},
        {"length cut off", {3, 0}, "stream.read_past_end"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("s.bin");
        put_file(path, c.data);
        std::unique_ptr<c_read_stream> r(reader(path));
        EXPECT_THROW_REASON(r->read_string(), "load error", c.reason) << c.name;
    }
}

}  // namespace
