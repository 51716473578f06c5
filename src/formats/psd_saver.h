// The PSD writer: a document as an 8-bit RGB Photoshop file with every
// layer, folder and end marker, layer masks, resolution, alpha channels,
// current layer and the composite as the merged image. Channels are
// PackBits coded from each layer's used tile extent only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/streams/binary_stream.h"
#include "formats/psd_form.h"
#include "formats/psd_tasks.h"

namespace paint {

class CPicture;
class Layer;
class Pic;

// Writes a big-endian 32-bit length placeholder and, when it goes, the
// number of bytes written after it.
class c_save_len_b {
public:
    explicit c_save_len_b(c_write_stream* stream);
    ~c_save_len_b() noexcept(false);
    c_save_len_b(const c_save_len_b&) = delete;
    c_save_len_b& operator=(const c_save_len_b&) = delete;

private:
    c_write_stream* stream_;
    int position_;
};

class PsdSaver {
public:
    // One channel whose data is still to be written.
    struct c_saver_channel {
        Layer* layer;
        int top, left, bottom, right;  // in tiles, bottom and right exclusive
        int id;                        // -1, 0, 1, 2 or -2
        int length_position;           // the record's data-length field
    };

    PsdSaver(Pic* doc, c_write_stream* stream);
    virtual ~PsdSaver() = default;
    PsdSaver(const PsdSaver&) = delete;
    PsdSaver& operator=(const PsdSaver&) = delete;

    void write_header();
    void write_color_mode_data();
    void write_image_resources();
    void write_layer_and_mask_section();
    void write_image_data();
    virtual void write_layer_info();

    void write_layer_record(Layer* layer);
    void write_mask_data(Layer* layer);
    void write_blending_ranges(Layer* layer);
    void write_section_divider(Layer* layer);
    // The "luni" block: the whole name (tags included) as UTF-16.
    void write_unicode_name(const std::string& text);

    void write_signature(const char* four);
    void write_pstring(const std::string& bytes);
    void write_pstring_even(const std::string& bytes);
    void write_pstring_4(const std::string& bytes);

    c_write_stream* stream;
    Pic* doc;
    PsdForm form;
    std::vector<c_saver_channel> channels;

private:
    // The PackBits rows of planes of equal size, coded band by band (64
    // rows, one tile row) on the workers.
    struct coded_planes {
        int width = 0, height = 0, planes = 0;
        std::vector<int> sizes;                         // [plane * height + row]
        std::vector<std::vector<unsigned char>> bands;  // [band * planes + plane]
    };
    static constexpr int band_rows = 64;
    // fill(band, rows, plane_rows) puts the band's rows of every plane at
    // plane_rows[plane], width bytes a row.
    void code_planes(int width, int height, int planes, coded_planes& out,
        const std::function<void(int band, int rows, unsigned char* const* plane_rows)>& fill);
    // Codes the channel at channels[first]: a layer's four colour channels
    // from there, or its mask.
    void code_channels(std::size_t first, coded_planes& out);
    // The row counts of planes [first_plane, end_plane), then one plane's rows.
    void write_row_counts(const coded_planes& coded, int first_plane, int end_plane);
    void write_rows(const coded_planes& coded, int plane);
    // The tasks' bands of planes and coded bands, from band to band.
    scratch_pool scratch_;
    // The mask's default colour as written: 255 when a mask tile has no
    // data (those tiles leave the layer unmasked), else the mask's own.
    static std::uint8_t written_mask_color(Layer* layer);
};

// Writes the document; 1 when written, 0 for a null document. Failures
// raise ("program error", "nop", "error" or the stream's).
int save_psd(Pic* doc, c_write_stream* stream);
// The same for the abstract picture: anything but a Pic counts as null.
int save_psd_cpicture(CPicture* picture, c_write_stream* stream);

}  // namespace paint
