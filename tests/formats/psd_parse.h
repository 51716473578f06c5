// An independent reading of the files the writer makes, for byte-level
// checks: header, resources, and each layer record's fields as bytes.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace psd_parse {

// Reads big-endian numbers and moves on past them. It keeps a reference, so the string must
// outlive the cursor. A read beyond the end throws std::runtime_error.
struct cursor {
    const std::string& s;
    std::size_t at = 0;
    unsigned u8()
    {
        if (at >= s.size())
            throw std::runtime_error("past end");
        return static_cast<unsigned char>(s[at++]);
    }
    unsigned u16()
    {
        // The high byte is read in a statement of its own, because C++ does not fix which side of
        // | is evaluated first. Bytes 01 02 give 0x0102.
        const unsigned hi = u8();
        return hi << 8 | u8();
    }
    std::uint32_t u32()
    {
        const std::uint32_t hi = u16();
        return hi << 16 | u16();
    }
    std::string bytes(std::size_t n)
    {
        if (at + n > s.size())
            throw std::runtime_error("past end");
        std::string r = s.substr(at, n);
        at += n;
        return r;
    }
};

struct record {
    std::int32_t top, left, bottom, right;
    // Ids are signed: -1 and -2 occur beside 0, 1 and 2.
    std::vector<std::pair<int, std::uint32_t>> channels;  // id, length
    std::string key;
    unsigned opacity, clipping, flags;
    std::string mask;       // mask block body
    std::string name;       // name bytes
    std::size_t name_field; // bytes the name took with its length byte and padding
    std::string lsct;       // the section divider block's body
    std::string blocks;     // every additional-information block after the name, as bytes
};

// An id that occurs twice among the resources keeps its last data.
struct file {
    unsigned channels;
    std::uint32_t height, width;
    std::map<unsigned, std::string> resources;  // id -> data
    std::map<unsigned, std::size_t> resource_padding;
    std::vector<record> records;
    // One flat list: the channels of record 0 come first, then those of record 1, and so on.
    std::vector<std::string> channel_data;  // in file order, compression word included
};

// Goes through the sections in file order with one cursor and throws on a wrong signature or on
// data that ends too soon.
inline file parse(const std::string& s)
{
    file f;
    cursor c{s};
    if (c.bytes(4) != "8BPS" || c.u16() != 1)
        throw std::runtime_error("signature");
    // Six reserved bytes; the two words skipped after the width are depth and colour mode.
    c.bytes(6);
    f.channels = c.u16();
    f.height = c.u32();
    f.width = c.u32();
    c.u16();
    c.u16();
    c.bytes(c.u32());
    const std::size_t resources_end = c.u32() + c.at;
    while (c.at < resources_end) {
        c.bytes(4);
        const unsigned id = c.u16();
        const unsigned n = c.u8();
        // The length byte and the name together take an even number of bytes: a name of 0 has one
        // padding byte, a name of 3 has none.
        c.bytes(n + (n % 2 == 0 ? 1 : 0));
        const std::uint32_t size = c.u32();
        f.resources[id] = c.bytes(size);
        f.resource_padding[id] = size % 2;
        // The padding byte is not counted in size.
        if (size % 2)
            c.u8();
    }
    c.u32();  // section length
    c.u32();  // info length
    // Read as unsigned, so the file must hold a positive count.
    const unsigned count = c.u16();
    for (unsigned i = 0; i < count; ++i) {
        record r;
        r.top = std::int32_t(c.u32());
        r.left = std::int32_t(c.u32());
        r.bottom = std::int32_t(c.u32());
        r.right = std::int32_t(c.u32());
        const unsigned n = c.u16();
        for (unsigned k = 0; k < n; ++k) {
            // The cast makes 0xFFFF into -1.
            const int id = static_cast<std::int16_t>(c.u16());
            r.channels.push_back({id, c.u32()});
        }
        c.bytes(4);
        r.key = c.bytes(4);
        r.opacity = c.u8();
        r.clipping = c.u8();
        r.flags = c.u8();
        c.u8();
        const std::size_t end = c.u32() + c.at;
        r.mask = c.bytes(c.u32());
        c.bytes(c.u32());
        const std::size_t name_start = c.at;
        const unsigned len = c.u8();
        r.name = c.bytes(len);
        // The padding counts the length byte: "ink" takes 4 bytes, "paper" takes 1 + 5 and two
        // more, 8.
        while ((c.at - name_start) % 4)
            c.u8();
        r.name_field = c.at - name_start;
        const std::size_t blocks_start = c.at;
        // Blocks are taken to follow one another without padding, so a body's length must lead
        // straight to the next signature.
        while (c.at < end) {
            c.bytes(4);
            const std::string key = c.bytes(4);
            const std::string body = c.bytes(c.u32());
            if (key == "lsct")
                r.lsct = body;
        }
        r.blocks = s.substr(blocks_start, c.at - blocks_start);
        f.records.push_back(r);
    }
    // Channel data starts only after the last record, in the order of the records and their
    // channel lists.
    for (const record& r : f.records)
        for (const auto& ch : r.channels)
            f.channel_data.push_back(c.bytes(ch.second));
    return f;
}

}  // namespace psd_parse
