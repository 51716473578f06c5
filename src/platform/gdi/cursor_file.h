// Reading cursor (.cur) files: a directory of images, each a DIB of 1, 4,
// 8, 24 or 32 bits with its AND mask below, and a hot spot per image. The
// largest image is taken. Every count, size and offset is checked against
// the data; a damaged file gives a reason, never a read outside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct cursor_image {
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;
    // B, G, R, A with straight alpha, top-down rows.
    std::vector<std::uint32_t> pixels;
};

bool read_cursor(const std::vector<std::uint8_t>& data, cursor_image& out, std::string* error);
bool load_cursor_file(const std::string& path, cursor_image& out, std::string* error);

}  // namespace platform
