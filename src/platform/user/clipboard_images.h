// Device-independent bitmaps as the clipboard carries them (a 40-byte or
// longer header, masks or colour table, pixels), checked against their
// block, and their exchange with the image files other programs offer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/win_types.h"

namespace platform {

// Where a DIB block's pixels begin and what they are. valid is false for a
// block that any read would take past its end: a header under 40 bytes or
// past the block, a width outside 1 to 30000, a height whose size is
// outside 1 to 30000, masks, colour table or rows beyond the block.
struct dib_block_info {
    bool valid = false;
    int width = 0;
    int height = 0;   // as stored: negative for rows top-down
    int bits = 0;
    std::uint32_t compression = 0;
    std::size_t pixel_offset = 0;   // from the start of the block
    std::size_t stride = 0;
};
dib_block_info inspect_dib_block(const void* data, std::size_t size);

// A PNG of an uncompressed 24- or 32-bit DIB (the 32-bit one with its
// fourth byte as alpha); false for anything else.
bool dib_to_png(const void* data, std::size_t size, std::string& out);
// A BMP file: the block behind a 14-byte file header.
bool dib_to_bmp_file(const void* data, std::size_t size, std::string& out);
// A bottom-up DIB block with a 40-byte header from BMP, PNG or JPEG file
// bytes (CXIMAGE_FORMAT_*): 24-bit when every pixel is opaque, else 32-bit
// with alpha in the fourth byte. Empty when the file does not decode.
std::vector<unsigned char> image_file_to_dib(const void* data, std::size_t size, DWORD type);

}  // namespace platform
