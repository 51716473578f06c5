// The PSD writer: a document as an 8-bit RGB Photoshop file with every
// layer, folder and end marker, layer masks, resolution, alpha channels,
// current layer and the composite as the merged image. Channels are
// PackBits coded from each layer's used tile extent only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/streams/binary_stream.h"
#include "formats/psd_form.h"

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

    void write_signature(const char* four);
    void write_pstring(const std::string& bytes);
    void write_pstring_even(const std::string& bytes);
    void write_pstring_4(const std::string& bytes);

    c_write_stream* stream;
    Pic* doc;
    PsdForm form;
    std::vector<c_saver_channel> channels;

private:
    // Fills a plane of (right - left) x (bottom - top) tiles of one channel.
    void fill_channel(const c_saver_channel& channel, std::vector<unsigned char>& plane);
    // The PackBits size of every row of a plane.
    static std::vector<int> row_sizes(const std::vector<unsigned char>& plane, int width, int height);
    // The row counts, then the PackBits rows, of a width-byte plane whose
    // row sizes are known.
    void write_row_counts(const std::vector<int>& sizes);
    void write_rows(const std::vector<unsigned char>& plane, int width, int height, const std::vector<int>& sizes);
    // Rows a task codes: one tile row of a layer.
    static constexpr int rows_per_task = 64;
    std::vector<unsigned char> coded_;  // the coded rows of one plane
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
