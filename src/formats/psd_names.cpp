/*
 * Converts layer names between the program's text and the bytes and UTF-16 units of a PSD file. On
 * reading, name bytes or big-endian units become text, from which the tag parser takes a colour
 * type and a drawing colour. On writing, the tag text is made first and passed as the tail, so
 * that shortening a long name never costs the tags. The functions share no state; the UTF-8 walks
 * depend on one helper that gives a character's length from its lead byte.
 */
#include "formats/psd_names.h"

#include <cctype>

#include "platform/core/text_encoding.h"

namespace paint {

namespace {

// A run of decimal digits at pos, taken modulo 256; false when empty.
bool read_number(const std::string& s, std::size_t& pos, std::uint8_t& value)
{
    const std::size_t start = pos;
    unsigned v = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        // Reducing at each digit keeps v from overflowing however long the run is: "300" goes 3,
        // 30, then 300 % 256 = 44.
        v = (v * 10 + unsigned(s[pos] - '0')) % 256;
        ++pos;
    }
    value = std::uint8_t(v);
    return pos > start;
}

void skip_separators(const std::string& s, std::size_t& pos)
{
    // Finding no separator is no error here, but the previous number took every digit, so the next
    // read then fails.
    while (pos < s.size() && (s[pos] == ',' || s[pos] == ' '))
        ++pos;
}

// The UTF-8 length of the character whose lead byte is c.
std::size_t char_length(unsigned char c)
{
    // A stray continuation byte (0x80 to 0xBF) counts as 1, so loops that step by this length
    // always advance.
    return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

}  // namespace

psd_name_tags parse_psd_name_tags(const AnsiString& name)
{
    psd_name_tags tags;
    const std::string s = name.str();
    // "[1bit]" wins when both tags are present, wherever they stand.
    std::size_t cut = s.find("[1bit]");
    if (cut != std::string::npos) {
        tags.color_type = 1;
    } else if ((cut = s.find("[8bit]")) != std::string::npos) {
        tags.color_type = 2;
    }
    tags.name = cut == std::string::npos ? name : AnsiString(s.substr(0, cut));
    // The search covers the whole name, so a colour counts without a bit tag, and its text then
    // stays in tags.name.
    const std::size_t hash = s.find("[#");
    if (hash != std::string::npos) {
        std::size_t pos = hash + 2;
        std::uint8_t rgb[3];
        bool ok = read_number(s, pos, rgb[0]);
        for (int i = 1; ok && i < 3; ++i) {
            skip_separators(s, pos);
            ok = read_number(s, pos, rgb[i]);
        }
        if (ok) {
            tags.has_color = true;
            for (int i = 0; i < 3; ++i)
                tags.color[i] = rgb[i];
        }
    }
    return tags;
}

std::string psd_name_tag_text(const AnsiString& name, int color_type, const std::uint8_t color[3])
{
    if (color_type != 1 && color_type != 2)
        return {};
    const char* bit = color_type == 1 ? "[1bit]" : "[8bit]";
    if (name.str().find(bit) != std::string::npos)
        return {};
    return std::string(bit) + "[#" + std::to_string(color[0]) + "," + std::to_string(color[1]) + "," +
        std::to_string(color[2]) + "]";
}

std::string psd_name_bytes(const AnsiString& name, const std::string& tail, std::size_t limit)
{
    std::string text = name.str();
    std::string bytes = platform::encode_legacy_text(text);
    // The name is encoded anew after each cut because the encoding, and with it the bytes per
    // character, can change once a character is gone.
    while (!text.empty() && bytes.size() + tail.size() > limit) {
        // Drop the last character whole.
        std::size_t last = 0;
        for (std::size_t i = 0; i < text.size(); i += char_length(static_cast<unsigned char>(text[i])))
            last = i;
        text.erase(last);
        bytes = platform::encode_legacy_text(text);
    }
    bytes += tail;
    if (bytes.size() > limit)
        bytes.resize(limit);  // only a tail longer than the limit itself
    return bytes;
}

AnsiString psd_name_text(const std::string& bytes) { return AnsiString(platform::decode_text_line(bytes)); }

bool utf16be_to_utf8(const unsigned char* units, std::size_t count, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = std::uint32_t(units[2 * i] << 8 | units[2 * i + 1]);
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= count)
                return false;
            const std::uint32_t low = std::uint32_t(units[2 * i + 2] << 8 | units[2 * i + 3]);
            if (low < 0xDC00 || low >= 0xE000)
                return false;
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
        if (c == 0)
            break;  // some writers end the name with a zero unit
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return true;
}

std::string utf8_to_utf16be(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    auto unit = [&out](std::uint32_t u) {
        out += char(u >> 8 & 0xFF);
        out += char(u & 0xFF);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = char_length(static_cast<unsigned char>(utf8[i]));
        // The length test comes first so that a character cut off at the end is not read past; on
        // failure only one byte is skipped, and decoding resumes at the next.
        if (i + n > utf8.size() || !platform::is_valid_utf8(std::string_view(utf8).substr(i, n))) {
            unit(0xFFFD);
            ++i;
            continue;
        }
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The mask strips the length bits of the lead: for n = 3 it is 0x0F, so E3 81 82 gives 3,
        // 0xC1, then 0x3042.
        std::uint32_t c = n == 1 ? lead : lead & (0x7Fu >> n);
        for (std::size_t k = 1; k < n; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        i += n;
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

}  // namespace paint
