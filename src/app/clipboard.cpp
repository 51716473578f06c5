#include "app/clipboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/app_chain.h"
#include "app/root_form.h"
#include "foundation/busy_window.h"
#include "foundation/dib.h"
#include "image/document/picture.h"
#include "image/layer/layer.h"
#include "image/object/clip_object.h"
#include "image/tiles/tile_grid.h"
#include "image/transfer/clip_tasks.h"
#include "image/transfer/dib_transfer.h"
#include "platform/core/exception.h"
#include "platform/user/clipboard_images.h"
#include "ui/resource_scopes.h"

namespace paint {

namespace {

using platform::dib_block_info;
using platform::inspect_dib_block;

constexpr std::uint32_t header_bytes = 40;
constexpr std::uint32_t bi_rgb = 0, bi_bitfields = 3;
// From this size on, a DIB block's memory is provided on the workers before
// it is written.
constexpr std::size_t provided_block_bytes = std::size_t(4) << 20;
// Pixels laid out between two answers of the windows: a few milliseconds.
constexpr int pixels_per_run = 1 << 21;

void write_u32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

void write_u16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

// Renders clip_object into a new CF_DIB block of the given depth. The
// clipboard must be open.
template <class Dib>
bool render_clip_dib(c_app0& app, int bits)
{
    if (!app.clip_object)
        return false;
    const auto* grid = app.clip_object->tiles.get();
    const int left = grid->opaque_left();
    if (left == -1)
        return false;
    const int right = grid->opaque_right(), top = grid->opaque_top(), bottom = grid->opaque_bottom();
    if (right == -1 || top == -1 || bottom == -1)
        throw Exception("error", "clipboard.opaque_bounds");
    const int w = right - left + 1, h = bottom - top + 1;
    const std::size_t stride = bits == 24 ? (std::size_t(w) * 3 + 3) / 4 * 4 : std::size_t(w) * 4;
    // Not cleared: the header and every row's pixels are written below, and
    // clearing a block of a full page first would cost as much as the copy.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, header_bytes + std::size_t(h) * stride);
    if (!block)
        return false;
    auto* data = static_cast<std::uint8_t*>(GlobalLock(block));
    if (!data) {
        GlobalFree(block);
        return false;
    }
    // A block new from the system takes its memory as it is first written:
    // the system provides it first, a large page at a time on the workers
    // (one thread writing a whole large image waited on it for each page
    // in turn). Pages held already cost it a look.
    const std::size_t block_bytes = header_bytes + std::size_t(h) * stride;
    if (block_bytes >= provided_block_bytes)
        provide_clip_memory({{data, block_bytes}});
    std::memset(data, 0, header_bytes);
    const std::size_t row_bytes = std::size_t(w) * std::size_t(bits / 8);
    for (int y = 0; y < h && row_bytes < stride; ++y)
        std::memset(data + header_bytes + std::size_t(y) * stride + row_bytes, 0, stride - row_bytes);
    // The opaque rectangle lies inside the grid, so the blit writes every
    // pixel; should it not, the rest reads as zero.
    if (std::int64_t(left) + w > std::int64_t(grid->columns) * 64 || std::int64_t(top) + h > std::int64_t(grid->rows) * 64 ||
        left < 0 || top < 0)
        std::memset(data + header_bytes, 0, std::size_t(h) * stride);
    write_u32(data, header_bytes);
    write_u32(data + 4, std::uint32_t(w));
    write_u32(data + 8, std::uint32_t(h));
    write_u16(data + 12, 1);
    write_u16(data + 14, std::uint16_t(bits));
    BITMAPINFOHEADER header;
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = WORD(bits);
    Dib dib;
    dib.attach(&header, data + header_bytes);
    try {
        // A band of DIB rows from each row of tiles, on the workers: the
        // bands write rows of their own.
        const int first_row = top / 64, bands = bottom / 64 - first_row + 1;
        run_clip_tasks(bands, std::max(1, pixels_per_run / (64 * w)), [&](int band) {
            const int from = std::max(top, (first_row + band) * 64);
            const int to = std::min(bottom + 1, (first_row + band + 1) * 64);
            blit_tiles(&dib, 0, from - top, w, to - from, grid, left, from);
        }, 2, 1);
    } catch (...) {
        GlobalUnlock(block);
        GlobalFree(block);
        throw;
    }
    GlobalUnlock(block);
    SetClipboardData(CF_DIB, block);
    return true;
}

enum class copy_kind { copy, copy_alpha, cut };

void copy_selection(c_app0& app, CPicture* picture, copy_kind kind)
{
    if (!picture)
        return;
    delete app.clip_object;
    app.clip_object = nullptr;
    // The scope closes the clipboard on every way out, a throwing render
    // included; an open clipboard left behind would fail every later copy
    // and paste.
    sgui::c_clipboard clipboard;
    if (!clipboard.open(clipboard_owner_window()))
        return;
    // A whole big layer takes long: the windows repaint and the timers
    // tick between its tiles, and input waits for the end of the copy.
    c_busy_window busy;
    EmptyClipboard();
    app.clip_object = kind == copy_kind::cut ? picture->cut_selection() : picture->copy_selection();
    if (kind == copy_kind::copy_alpha)
        render_clip_dib32(app);
    else
        render_clip_dib24(app);
}

// Wraps the block's pixels as a DIB of type D (height as stored, so a
// top-down block reads upright) and draws it into the layer.
template <class D>
void attach_pixels(D& dib, const dib_block_info& info, const std::uint8_t* data)
{
    BITMAPINFOHEADER header;
    header.biWidth = info.width;
    header.biHeight = info.height;
    header.biBitCount = WORD(info.bits);
    dib.attach(&header, const_cast<BYTE*>(data + info.pixel_offset));
    dib.header = nullptr;   // the local header goes out of scope
}

CLayer* paste_dib(CPicture* picture, const std::uint8_t* data, std::size_t size, bool with_alpha)
{
    const dib_block_info info = inspect_dib_block(data, size);
    if (!info.valid || (info.compression != bi_rgb && info.compression != bi_bitfields))
        return nullptr;
    Layer* current = picture->current_layer();
    if (!current)
        return nullptr;
    CLayer* layer = picture->new_layer_c(picture->layer_index(current) + 1, AnsiString());
    const int w = info.width, h = std::abs(info.height);
    switch (info.bits) {
    case 8: {
        c_dib8b_base dib;
        attach_pixels(dib, info, data);
        draw_dib8_into_layer(picture->tile_mgr, layer, 0, 0, w, h, 0, 0, &dib);
        break;
    }
    case 24: {
        c_dib24_base dib;
        attach_pixels(dib, info, data);
        draw_dib24_into_layer(picture->tile_mgr, layer, 0, 0, w, h, 0, 0, &dib);
        break;
    }
    case 32: {
        c_dib32b_base dib;
        attach_pixels(dib, info, data);
        draw_dib32_into_layer(picture->tile_mgr, layer, 0, 0, w, h, 0, 0, &dib, with_alpha);
        break;
    }
    default:
        return layer;   // an unsupported depth: the layer stays empty
    }
    picture->invalidate_layer(layer);
    picture->set_current_layer_c(layer);
    return layer;
}

}  // namespace

HWND clipboard_owner_window() { return main_form ? main_form->Handle() : nullptr; }

bool render_clip_dib24(c_app0& app) { return render_clip_dib<c_dib24_base>(app, 24); }

bool render_clip_dib32(c_app0& app) { return render_clip_dib<c_dib32b_base>(app, 32); }

void copy_to_clipboard(c_app0& app, CPicture* picture) { copy_selection(app, picture, copy_kind::copy); }

void copy_to_clipboard_with_alpha(c_app0& app, CPicture* picture)
{
    copy_selection(app, picture, copy_kind::copy_alpha);
}

void cut_to_clipboard(c_app0& app, CPicture* picture) { copy_selection(app, picture, copy_kind::cut); }

CLayer* paste_clipboard(c_app0& app, CPicture* picture, bool with_alpha)
{
    if (!picture)
        return nullptr;
    const HWND owner = clipboard_owner_window();
    if (app.clip_object && owner && GetClipboardOwner() == owner)
        return picture->paste_as_layer(app.clip_object);
    if (!IsClipboardFormatAvailable(CF_DIB))
        return nullptr;
    sgui::c_clipboard clipboard;
    if (!clipboard.open(owner))
        return nullptr;
    HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
    if (!block)
        return nullptr;
    sgui::c_global_lock lock(block);
    if (!lock.data)
        return nullptr;
    return paste_dib(picture, static_cast<const std::uint8_t*>(lock.data), GlobalSize(block), with_alpha);
}

void release_clip_object(c_app0& app)
{
    delete app.clip_object;
    app.clip_object = nullptr;
}

bool clipboard_has_image() { return IsClipboardFormatAvailable(CF_DIB) != FALSE; }

clip_image_size get_clipboard_image_size()
{
    clip_image_size result;
    if (!IsClipboardFormatAvailable(CF_DIB))
        return result;
    sgui::c_clipboard clipboard;
    if (!clipboard.open(clipboard_owner_window()))
        return result;
    HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(CF_DIB));
    if (!block)
        return result;
    sgui::c_global_lock lock(block);
    if (!lock.data)
        return result;
    const dib_block_info info = inspect_dib_block(lock.data, GlobalSize(block));
    if (!info.valid || (info.compression != bi_rgb && info.compression != bi_bitfields))
        return result;
    if (info.bits == 8 || info.bits == 24 || info.bits == 32) {
        result.width = info.width;
        result.height = std::abs(info.height);
    }
    return result;
}

}  // namespace paint
