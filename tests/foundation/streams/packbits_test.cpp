/*
 * Checks the PackBits coder and decoder with fixed vectors, random rows and a slow reference
 * coder. A packet starts with a signed header h: from 0 up, h + 1 literal bytes follow; below 0,
 * one byte follows and is repeated 1 - h times; -128 does nothing. Coding to a stream, coding to
 * memory and the size function must agree, since a caller can size its buffer from the last one.
 * The helpers pass the data through a temporary file, and the random tests use fixed seeds, so a
 * failing trial number can be repeated.
 */
#include "foundation/streams/packbits.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "support/temp_dir.h"
#include "support/throw_reason.h"

namespace {

using bytes = std::vector<unsigned char>;

bytes pack(const test::temp_dir& dir, const bytes& input, int* returned = nullptr)
{
    const std::string path = dir.file("pack.bin");
    {
        // The block ends the writer's life before the file is read back, so that its buffered
        // bytes are included.
        c_write_stream w(new TFileStream(path.c_str(), fmCreate));
        int n = write_packbits(w, input.data(), int(input.size()));
        if (returned)
            *returned = n;
    }
    std::ifstream in(path, std::ios::binary);
    bytes written(std::istreambuf_iterator<char>(in), {});
    // Coding into memory gives the same bytes, in the size packbits_size says.
    bytes memory(std::size_t(packbits_size(input.data(), int(input.size()))) + 1, 0xEE);
    const int n = write_packbits(memory.data(), input.data(), int(input.size()));
    // The buffer is one byte longer than the computed size; if this last byte has changed, the
    // coder wrote more than packbits_size announced.
    EXPECT_EQ(memory.back(), 0xEE);
    memory.resize(std::size_t(n));
    EXPECT_EQ(memory, written);
    return written;
}

// Decodes packed into a destination of size bytes, prefilled with 0xEE.
bytes unpack(const test::temp_dir& dir, const bytes& packed, int size, int packed_count = -1)
{
    const std::string path = dir.file("unpack.bin");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
    }
    c_read_stream r(new TFileStream(path.c_str(), fmOpenRead));
    bytes dest(std::size_t(size), 0xEE);
    // The count tells the decoder how many packed bytes to consume. Passing one larger than the
    // file lets a test run into the end of the file.
    read_packbits(r, dest.data(), size, packed_count < 0 ? int(packed.size()) : packed_count);
    return dest;
}

bytes repeat(int n, unsigned char v) { return bytes(std::size_t(n), v); }

TEST(PackBits, EncodesTheDocumentedVectors)
{
    test::temp_dir dir;
    bytes distinct(200);
    for (int i = 0; i < 200; ++i)
        distinct[i] = static_cast<unsigned char>(i);

    // A literal packet is cut at 127 bytes, so 200 bytes split into 127 and 73, with headers 126
    // (0x7E) and 72 (0x48).
    bytes two_literals = {0x7E};
    two_literals.insert(two_literals.end(), distinct.begin(), distinct.begin() + 127);
    two_literals.push_back(0x48);
    two_literals.insert(two_literals.end(), distinct.begin() + 127, distinct.end());

    struct {
        const char* name;
        bytes input, packed;
    } cases[] = {
        {"empty", {}, {}},
        {"run of three", {0x41, 0x41, 0x41}, {0xFE, 0x41}},
        {"pair stays literal", {0x41, 0x41, 0x42}, {0x02, 0x41, 0x41, 0x42}},
        {"300 equal bytes", repeat(300, 'x'), {0x82, 'x', 0x82, 'x', 0xD3, 'x'}},
        {"200 distinct bytes", distinct, two_literals},
        {"literal then run", {1, 2, 9, 9, 9, 9}, {0x01, 1, 2, 0xFD, 9}},
    };
    for (const auto& c : cases) {
        int returned = -1;
        EXPECT_EQ(pack(dir, c.input, &returned), c.packed) << c.name;
        EXPECT_EQ(returned, int(c.packed.size())) << c.name;
        EXPECT_EQ(packbits_size(c.input.data(), int(c.input.size())), int(c.packed.size())) << c.name;
    }
}

TEST(PackBits, SizeMatchesWrittenBytesAndDecodesBack)
{
    test::temp_dir dir;
    std::mt19937 rng(7);
    for (int trial = 0; trial < 40; ++trial) {
        // Mixed rows: runs of random length between random bytes.
        bytes row;
        const int target = int(rng() % 700);
        while (int(row.size()) < target) {
            unsigned char v = static_cast<unsigned char>(rng() % 4);
            int n = rng() % 3 == 0 ? int(rng() % 300) : 1;
            row.insert(row.end(), std::size_t(n), v);
        }
        int returned = -1;
        const bytes packed = pack(dir, row, &returned);
        ASSERT_EQ(returned, int(packed.size()));
        ASSERT_EQ(packbits_size(row.data(), int(row.size())), returned);
        ASSERT_EQ(unpack(dir, packed, int(row.size())), row) << "trial " << trial;
        // Walks from header to header: a run packet takes 2 bytes, a literal one its header plus h
        // + 1 bytes. The excluded values would be a run of two, packets of 128 bytes and the
        // no-op, none of which the coder may produce.
        for (std::size_t i = 0; i < packed.size();) {
            const signed char h = static_cast<signed char>(packed[i]);
            ASSERT_TRUE(h != -1 && h != -127 && h != -128 && h != 127) << int(h);
            i += h < 0 ? 2 : std::size_t(h) + 2;
        }
    }
}

// The coding rule written the plain way, byte by byte: the fast coder must
// give exactly these bytes (files written before must not change).
bytes packbits_by_the_rule(const bytes& in)
{
    bytes out;
    std::size_t p = 0, literal = 0;
    // The waiting literals are the bytes just before p, so this has to run before p moves past a
    // run.
    auto flush = [&] {
        out.push_back(static_cast<unsigned char>(literal - 1));
        out.insert(out.end(), in.begin() + std::ptrdiff_t(p - literal), in.begin() + std::ptrdiff_t(p));
        literal = 0;
    };
    while (p < in.size()) {
        std::size_t run = 1;
        // The limit of 127 means a longer run is found again as a fresh one on the next pass.
        while (p + run < in.size() && run < 127 && in[p + run] == in[p])
            ++run;
        if ((run >= 3 && literal > 0) || literal >= 127)
            flush();
        // A short run advances by a single byte, so the second byte of a pair is judged again and
        // joins the same literal.
        if (run < 3) {
            ++literal;
            ++p;
        } else {
            out.push_back(static_cast<unsigned char>(1 - int(run)));
            out.push_back(in[p]);
            p += run;
        }
    }
    if (literal > 0)
        flush();
    return out;
}

TEST(PackBits, FastCoderGivesTheRuleBytes)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 400; ++trial) {
        // Lengths around the coder's 16-byte steps, runs of every length
        // from pairs to past 127, few or many distinct values.
        bytes row;
        // The first 60 trials take the lengths 0 to 59 in turn, which covers the empty row and
        // both sides of 16, 32 and 48.
        const int target = trial < 60 ? trial : int(rng() % 1200);
        const unsigned values = 1 + rng() % (trial % 3 == 0 ? 3 : 256);
        while (int(row.size()) < target) {
            const unsigned char v = static_cast<unsigned char>(rng() % values);
            const int n = rng() % 4 == 0 ? int(rng() % 300) : 1 + int(rng() % 3);
            row.insert(row.end(), std::size_t(n), v);
        }
        row.resize(std::size_t(target));
        const bytes expected = packbits_by_the_rule(row);
        // Leaves room for a header on every 127 literals: 1200 bytes without runs need 10 headers,
        // 1210 bytes in all, and the buffer has 1211.
        bytes coded(row.size() + row.size() / 127 + 2, 0xEE);
        const int n = write_packbits(coded.data(), row.data(), int(row.size()));
        coded.resize(std::size_t(n));
        ASSERT_EQ(coded, expected) << "trial " << trial;
        ASSERT_EQ(packbits_size(row.data(), int(row.size())), n) << "trial " << trial;
    }
}

TEST(PackBits, DecodesRunsLiteralsAndTheNoOpHeader)
{
    test::temp_dir dir;
    // 0xFF is -1, a run of two. The coder doesn't write it but the decoder must accept it; the
    // third byte keeps its prefill because the packed data has ended.
    EXPECT_EQ(unpack(dir, {0xFF, 7}, 3), (bytes{7, 7, 0xEE}));
    EXPECT_EQ(unpack(dir, {0x01, 4, 5, 0x80, 0xFE, 6}, 6), (bytes{4, 5, 6, 6, 6, 0xEE}));
    // A row ended with the no-op header, as some PSD writers do.
    EXPECT_EQ(unpack(dir, {0xFD, 3, 0x80}, 4), (bytes{3, 3, 3, 3}));
    // 0x80 alone consumes one byte and writes nothing.
    EXPECT_EQ(unpack(dir, {0x80, 0x80}, 2), (bytes{0xEE, 0xEE}));
}

TEST(PackBits, PacketsThatOverrunTheDestinationRaise)
{
    test::temp_dir dir;
    EXPECT_EQ(unpack(dir, {0xFD, 1}, 4), (bytes{1, 1, 1, 1}));  // exactly to the end
    // 0xFC is -4, five copies for four places. The next two cases do the same with literals, the
    // second one after a first packet has already filled the destination.
    EXPECT_THROW_REASON(unpack(dir, {0xFC, 1}, 4), "error", "packbits.run_past_end");
    EXPECT_THROW_REASON(unpack(dir, {0x04, 1, 2, 3, 4, 5}, 4), "error", "packbits.literal_past_end");
    EXPECT_THROW_REASON(unpack(dir, {0x01, 1, 2, 0x00, 3}, 2), "error", "packbits.literal_past_end");
    // A literal cut off by the end of the file gives the load error.
    EXPECT_THROW_REASON(unpack(dir, {0x05, 1, 2}, 10, 7), "load error", "stream.read_past_end");
}

TEST(PackBits, RunLengthStopsAtTheWindow)
{
    const bytes b = {5, 5, 5, 5, 6};
    // The second pointer is one past the window. Four equal bytes count as 4 in the full window
    // but as 2 when it ends after two, and a lone byte is a run of 1.
    EXPECT_EQ(packbits_run_length(b.data(), b.data() + 5), 4);
    EXPECT_EQ(packbits_run_length(b.data(), b.data() + 2), 2);
    EXPECT_EQ(packbits_run_length(b.data() + 4, b.data() + 5), 1);
}

}  // namespace
