#include "ui/preset_size.h"

#include <climits>

namespace paint {

namespace {

// Reads the next run of digits at or after pos; false when there is none.
bool next_number(const std::string& text, std::size_t& pos, int& value)
{
    while (pos < text.size() && (text[pos] < '0' || text[pos] > '9')) ++pos;
    if (pos >= text.size()) return false;
    long long v = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        if (v <= INT_MAX) v = v * 10 + (text[pos] - '0');  // stops growing once past INT_MAX
    }
    value = v > INT_MAX ? INT_MAX : static_cast<int>(v);
    return true;
}

}  // namespace

bool parse_preset_size(const AnsiString& line, int& width, int& height, int& resolution)
{
    const std::string& text = line.str();
    std::size_t pos = 0;
    int w = 0, h = 0, r = 0;
    if (!next_number(text, pos, w) || !next_number(text, pos, h)) return false;
    width = w;
    height = h;
    if (next_number(text, pos, r)) resolution = r;
    return true;
}

}  // namespace paint
