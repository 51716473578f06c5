// JPEG through libjpeg-turbo. Files are read a row at a time as 8-bit
// colour (the library converts greyscale and YCbCr; CMYK and YCCK files are
// read as CMYK and converted here) and written as baseline YCbCr with
// quality 90 and a JFIF density of 96 dots per inch. The library reports errors through a long
// jump back into the function that called it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/imaging/image_codecs.h"

namespace {

struct jpeg_error_jump {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void on_error(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<jpeg_error_jump*>(info->err)->jump, 1);
}

// Warnings (a truncated scan, a bad Huffman code) would otherwise be
// printed; a damaged file is refused instead of shown half grey.
void on_warning(j_common_ptr info, int level)
{
    if (level < 0)
        std::longjmp(reinterpret_cast<jpeg_error_jump*>(info->err)->jump, 1);
}

// One row of CMYK samples as blue, green, red, without a colour profile:
// each channel is (1 - ink) x (1 - black). Adobe's writers store the samples
// inverted (255 = no ink); files without their marker hold ink amounts.
void cmyk_row_to_bgr(const JSAMPLE* cmyk, BYTE* bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned flip = inverted ? 0 : 255;
        const unsigned k = cmyk[3] ^ flip;
        for (int i = 0; i < 3; ++i)
            bgr[2 - i] = BYTE(((cmyk[i] ^ flip) * k + 127) / 255);
    }
}

// The quality and resolution of every JPEG file the kit writes.
constexpr int write_quality = 90;
constexpr int write_dpi = 96;

// A sequential Huffman-coded scan spends at least two bits on every block
// of eight by eight samples (a DC code and an end-of-block code): a file
// shorter than that for the size its header gives cannot be whole.
// Progressive and arithmetic-coded files are read to their end before any
// row comes out.
bool huffman_scan_can_hold(const jpeg_decompress_struct& info, std::size_t size)
{
    if (info.progressive_mode || info.arith_code)
        return true;
    std::uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& c = info.comp_info[i];
        const std::uint64_t w = (std::uint64_t(info.image_width) * c.h_samp_factor + info.max_h_samp_factor - 1) /
            info.max_h_samp_factor;
        const std::uint64_t h = (std::uint64_t(info.image_height) * c.v_samp_factor + info.max_v_samp_factor - 1) /
            info.max_v_samp_factor;
        blocks += ((w + 7) / 8) * ((h + 7) / 8);
    }
    return blocks / 4 <= size;
}

}  // namespace

const char* image_codecs::decode_jpeg(const BYTE* data, std::size_t size, CxImageRows& rows)
{
    // Declared before the error jump: a jump back must not skip its release.
    std::vector<BYTE> row;
    jpeg_decompress_struct info;
    jpeg_error_jump error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = on_error;
    error.base.emit_message = on_warning;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return "damaged JPEG file";
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // The header gives the size: refuse a huge image before decoding.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > JDIMENSION(CxImage::max_side) ||
        info.image_height > JDIMENSION(CxImage::max_side)) {
        jpeg_destroy_decompress(&info);
        return "bad JPEG size";
    }
    if (!huffman_scan_can_hold(info, size)) {
        jpeg_destroy_decompress(&info);
        return "damaged JPEG file";
    }
    // The library turns YCCK into CMYK but CMYK into nothing else.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    // The CMYK row lives in the library's own pool, which the long jump's
    // jpeg_destroy_decompress frees.
    JSAMPARRAY cmyk_row = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                     JDIMENSION(w) * 4, 1)
                               : nullptr;
    // The first row is decoded before the reader hears of the picture: a
    // file whose data stops at once costs nothing of the size its header
    // claims.
    row.resize(std::size_t(w) * 3);
    JSAMPROW bgr = row.data();
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        if (cmyk) {
            jpeg_read_scanlines(&info, cmyk_row, 1);
            cmyk_row_to_bgr(cmyk_row[0], bgr, w, info.saw_Adobe_marker);
        } else {
            jpeg_read_scanlines(&info, &bgr, 1);
        }
        const char* why = y == 0 ? rows.Begin(w, h, false) : nullptr;
        if (!why)
            why = rows.Row(y, bgr);
        if (why) {
            jpeg_destroy_decompress(&info);
            return why;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return nullptr;
}

bool image_codecs::encode_jpeg(const CxImage& image, std::string& out)
{
    jpeg_compress_struct info;
    jpeg_error_jump error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = on_error;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        image.error_ = "cannot write the JPEG file";
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = image.GetWidth();
    info.image_height = image.GetHeight();
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, write_quality, TRUE);
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;  // dots per inch
    info.X_density = write_dpi;
    info.Y_density = write_dpi;
    jpeg_start_compress(&info, TRUE);
    const int h = int(image.GetHeight());
    while (info.next_scanline < info.image_height) {
        JSAMPROW src = const_cast<BYTE*>(image.GetBits(DWORD(h - 1 - int(info.next_scanline))));
        jpeg_write_scanlines(&info, &src, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(reinterpret_cast<const char*>(buffer), length);
    std::free(buffer);
    return true;
}
