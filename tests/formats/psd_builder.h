// Builds PSD files byte by byte for the reader's tests: a header, image
// resources, layer records with their channels, and the merged image. Each
// piece is plain bytes, so a test can damage exactly one field.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace psd_build {

inline void u8(std::string& s, unsigned v) { s += char(v & 0xFF); }
inline void u16(std::string& s, unsigned v)
{
    u8(s, v >> 8);
    u8(s, v);
}
inline void u32(std::string& s, std::uint32_t v)
{
    u16(s, v >> 16);
    u16(s, v & 0xFFFF);
}

// PackBits of one row as literal packets only (every writer's fallback).
inline std::string literal_packbits(const std::string& row)
{
    std::string out;
    for (std::size_t i = 0; i < row.size(); i += 128) {
        const std::size_t n = std::min<std::size_t>(128, row.size() - i);
        u8(out, unsigned(n - 1));
        out += row.substr(i, n);
    }
    return out;
}

struct channel {
    channel(int id, std::vector<std::string> rows = {}) : id(id), rows(std::move(rows)) {}

    int id;
    std::vector<std::string> rows;  // decoded rows
    int compression = 1;            // 0 raw, 1 PackBits
    std::string packed_override;    // when set: the data after the compression word
    std::int64_t length_override = -1;
    // The channel data as the file holds it, compression word first.
    std::string data() const
    {
        std::string s;
        u16(s, unsigned(compression));
        if (!packed_override.empty())
            return s + packed_override;
        if (compression == 0) {
            for (const std::string& r : rows)
                s += r;
            return s;
        }
        std::string body;
        for (const std::string& r : rows) {
            const std::string p = literal_packbits(r);
            u16(s, unsigned(p.size()));
            body += p;
        }
        return s + body;
    }
};

struct layer {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<channel> channels;
    std::string key = "norm";
    unsigned opacity = 255, clipping = 0, flags = 0;
    std::string mask;        // the whole mask data block body (without size)
    std::string name = "L";  // bytes
    std::string extra_blocks;  // additional information, already framed

    std::string record() const
    {
        std::string s;
        u32(s, std::uint32_t(top));
        u32(s, std::uint32_t(left));
        u32(s, std::uint32_t(bottom));
        u32(s, std::uint32_t(right));
        u16(s, unsigned(channels.size()));
        for (const channel& c : channels) {
            u16(s, unsigned(c.id));
            u32(s, std::uint32_t(c.length_override >= 0 ? c.length_override : std::int64_t(c.data().size())));
        }
        s += "8BIM" + key;
        u8(s, opacity);
        u8(s, clipping);
        u8(s, flags);
        u8(s, 0);
        std::string extra;
        u32(extra, std::uint32_t(mask.size()));
        extra += mask;
        u32(extra, 0);
        std::string n;
        u8(n, unsigned(name.size()));
        n += name;
        while (n.size() % 4)
            n += '\0';
        extra += n + extra_blocks;
        u32(s, std::uint32_t(extra.size()));
        return s + extra;
    }
};

// An additional-information block.
inline std::string block(const std::string& key, const std::string& body)
{
    std::string s = "8BIM" + key;
    u32(s, std::uint32_t(body.size()));
    return s + body;
}

// A section divider of kind and optional blend key (12-byte block), or of
// 16 bytes with a sub-type after the key.
inline std::string lsct(unsigned kind, const std::string& key = "", bool sub_type = false)
{
    std::string body;
    u32(body, kind);
    if (!key.empty()) {
        body += "8BIM" + key;
        if (sub_type)
            u32(body, 0);
    }
    return block("lsct", body);
}

inline std::string luni(const std::u16string& text)
{
    std::string body;
    u32(body, std::uint32_t(text.size()));
    for (char16_t c : text)
        u16(body, c);
    return block("luni", body);
}

// A layer mask block body of 20 bytes.
inline std::string mask20(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right,
    unsigned default_color, unsigned flags = 0)
{
    std::string s;
    u32(s, std::uint32_t(top));
    u32(s, std::uint32_t(left));
    u32(s, std::uint32_t(bottom));
    u32(s, std::uint32_t(right));
    u8(s, default_color);
    u8(s, flags);
    u16(s, 0);
    return s;
}

struct file {
    int width = 96, height = 80;
    int channels = 3;
    int mode = 3, depth = 8;
    std::string resources;  // framed resource blocks
    std::vector<layer> layers;
    bool negative_count = false;
    bool layer_section = true;
    std::vector<std::vector<std::string>> merged;  // channel planes (rows); empty: flat fill
    unsigned merged_fill = 0;
    // The merged image as the least the reader takes: zero row counts and
    // zero bytes for the rest, for layered files of large canvases.
    bool merged_zeros = false;

    std::string bytes() const
    {
        std::string s = "8BPS";
        u16(s, 1);
        s += std::string(6, '\0');
        u16(s, unsigned(channels));
        u32(s, std::uint32_t(height));
        u32(s, std::uint32_t(width));
        u16(s, unsigned(depth));
        u16(s, unsigned(mode));
        u32(s, 0);
        u32(s, std::uint32_t(resources.size()));
        s += resources;
        std::string section;
        if (layer_section && !layers.empty()) {
            std::string info;
            u16(info, negative_count ? unsigned(-int(layers.size())) & 0xFFFF : unsigned(layers.size()));
            for (const layer& l : layers)
                info += l.record();
            for (const layer& l : layers)
                for (const channel& c : l.channels)
                    info += c.data();
            if (info.size() % 2)
                info += '\0';
            u32(section, std::uint32_t(info.size()));
            section += info;
            u32(section, 0);
        }
        u32(s, std::uint32_t(section.size()));
        s += section;
        u16(s, 1);
        if (merged_zeros)
            return s + std::string(std::size_t(channels) * height * (2 + 2 * ((std::size_t(width) + 127) / 128)), '\0');
        std::vector<std::string> packed;
        for (int c = 0; c < channels; ++c)
            for (int y = 0; y < height; ++y) {
                const std::string row = c < int(merged.size()) ? merged[std::size_t(c)][std::size_t(y)]
                                                                : std::string(std::size_t(width), char(merged_fill));
                packed.push_back(literal_packbits(row));
                u16(s, unsigned(packed.back().size()));
            }
        for (const std::string& p : packed)
            s += p;
        return s;
    }
};

// An image resource block.
inline std::string resource(unsigned id, const std::string& data)
{
    std::string s = "8BIM";
    u16(s, id);
    u16(s, 0);  // empty name, padded
    u32(s, std::uint32_t(data.size()));
    s += data;
    if (data.size() % 2)
        s += '\0';
    return s;
}

// A plane of h rows of w bytes, each byte f(x, y).
template <class F>
std::vector<std::string> plane(int w, int h, F f)
{
    std::vector<std::string> rows(std::size_t(h), std::string(std::size_t(w), '\0'));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[std::size_t(y)][std::size_t(x)] = char(f(x, y));
    return rows;
}

}  // namespace psd_build
