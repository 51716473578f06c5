// Masks as text for the selection tests: one character per pixel, '.' is 0,
// '#' is 255 and a hexadecimal digit h (lower case) is h x 17, so that
// 255 - v has a character too.
#pragma once

#include <string>
#include <vector>

#include "image/document/pic.h"

namespace selection_fixture {

inline unsigned char mask_value(char c)
{
    if (c == '#')
        return 255;
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>((c - '0') * 17);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>((c - 'a' + 10) * 17);
    return 0;
}

inline char mask_char(unsigned char v)
{
    if (v == 255)
        return '#';
    if (v == 0)
        return '.';
    if (v % 17 == 0)
        return "0123456789abcdef"[v / 17];
    return '?';
}

// Writes the rows into the selection window from (x, y).
inline void put_mask(paint::Pic& pic, const std::vector<std::string>& rows, int x = 0, int y = 0)
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            pic.selection->at(x + int(c), y + int(r)) = mask_value(rows[r][c]);
}

// The w x h rectangle of the selection window at (x, y) as rows of text.
inline std::vector<std::string> read_mask(const paint::Pic& pic, int w, int h, int x = 0, int y = 0)
{
    std::vector<std::string> rows;
    for (int r = 0; r < h; ++r) {
        std::string line;
        for (int c = 0; c < w; ++c)
            line += mask_char(pic.selection->at(x + c, y + r));
        rows.push_back(line);
    }
    return rows;
}

// Whether every byte of the whole selection bitmap (margins included) is v.
inline bool whole_mask_is(const paint::Pic& pic, unsigned char v)
{
    const auto* b = pic.selection->bitmap;
    for (int y = 0; y < b->height; ++y)
        for (unsigned x = 0; x < b->width; ++x)
            if (b->at(int(x), y) != v)
                return false;
    return true;
}

}  // namespace selection_fixture
