#include "panels/color_line.h"

#include <charconv>
#include <string>

namespace paint {

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits at pos as an int (pos moves past them); false when there are
// none or they do not fit.
bool read_number(std::string_view text, std::size_t& pos, int& out)
{
    const std::size_t start = pos;
    while (pos < text.size() && is_digit(text[pos])) ++pos;
    if (pos == start)
        return false;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + pos, out);
    return error == std::errc() && end == text.data() + pos;
}

}  // namespace

std::optional<named_color> parse_color_line(std::string_view line)
{
    // Text is UTF-8 in memory, where "#" and "@" never occur inside a
    // character, so a name's characters are always taken whole.
    const std::size_t mark = line.find_first_of("#@");
    if (mark == std::string_view::npos)
        return std::nullopt;
    named_color out;
    out.name = AnsiString(std::string(line.substr(0, mark)));
    const std::string_view rest = line.substr(mark + 1);
    if (line[mark] == '#') {
        if (rest.size() < 6)
            return std::nullopt;
        int d[6];
        for (int i = 0; i < 6; ++i)
            if ((d[i] = hex_digit(rest[std::size_t(i)])) < 0)
                return std::nullopt;
        out.color = Rgb{BYTE(d[0] * 16 + d[1]), BYTE(d[2] * 16 + d[3]), BYTE(d[4] * 16 + d[5])};
        return out;
    }
    int channels[3];
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            while (pos < rest.size() && !is_digit(rest[pos])) ++pos;
        if (!read_number(rest, pos, channels[i]))
            return std::nullopt;
    }
    out.color = Rgb{BYTE(channels[0] & 0xFF), BYTE(channels[1] & 0xFF), BYTE(channels[2] & 0xFF)};
    return out;
}

}  // namespace paint
