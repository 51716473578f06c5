// PSD files whose structure, not their size, is hostile: folders nested
// thousands deep, many records without pixel data, masks and extra
// channels by the thousand, channel data with padding. Each file is made
// here and opened in a child process, which measures its own peak memory
// and whose crash would not end the tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "formats/formats_fixture.h"
#include "foundation/dib.h"
#include "formats/psd_builder.h"
#include "image/document/pic_thumbnails.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "image/mask/alpha_channel.h"
#include "image/undo/float_records.h"
#include "image/undo/resize_records.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/system_info.h"
#include "support/child_run.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace psd_build;

constexpr std::int64_t megabyte = 1024 * 1024;

class PsdStructureTest : public formats_fixture::formats_test {};

// The byte of an extra channel at (x, y); -1 where its tile has no data.
int alpha_at(AlphaChannel* alpha, int x, int y)
{
    t_tile_r<64, 1> r(alpha->tiles->tile_at(x / 64, y / 64));
    return r.pixels ? r.pixels[(y % 64) * 64 + x % 64] : -1;
}

// A layer record with the section divider of kind (no block for -1).
layer divider_record(int kind)
{
    layer record;
    record.name = kind == 3 ? "</Layer group>" : "F";
    if (kind >= 0)
        record.extra_blocks = lsct(unsigned(kind));
    return record;
}

// depth folders nested one in another around one layer with a pixel of
// opaque red at (1, 1); with end markers or, when ends is false, with none.
file nested_folders(int depth, bool ends)
{
    file f;
    f.width = f.height = 64;
    if (ends)
        for (int i = 0; i < depth; ++i)
            f.layers.push_back(divider_record(3));
    layer red;
    red.top = red.left = 1;
    red.bottom = red.right = 2;
    red.channels = {channel(-1, {"\xFF"}), channel(0, {"\xFF"}), channel(1, {std::string(1, '\0')}),
        channel(2, {std::string(1, '\0')})};
    f.layers.push_back(red);
    for (int i = 0; i < depth; ++i)
        f.layers.push_back(divider_record(1));
    return f;
}

TEST_F(PsdStructureTest, FoldersNestedThousandsDeepOpenAndEveryWalkOfTheTreeCopes)
{
    struct nesting {
        int depth;
        bool ends;
    };
    // Two hundred levels once took the whole stack.
    for (const nesting n : {nesting{1000, true}, nesting{5000, false}}) {
        const std::string bytes = nested_folders(n.depth, n.ends).bytes();
        const test::child_result opened = test::run_in_child([&] {
            std::unique_ptr<Pic> pic = load_bytes(bytes);
            pic->recomposite_all();
            std::uint8_t rgb[3];
            pic->composite_color_at(1, 1, rgb);
            if (rgb[0] != 255 || rgb[1] != 0)
                throw Exception("error", "test.red_pixel_missing");
        });
        EXPECT_TRUE(opened.finished) << n.depth << " deep ended by signal " << opened.signal;
        EXPECT_EQ(opened.reason, "") << n.depth << " deep";
        // A folder keeps a composite tile of its own.
        EXPECT_LT(opened.peak_growth, 256 * megabyte + n.depth * 20 * 1024) << n.depth << " deep";
        const test::child_result edited = test::run_in_child([&] {
            std::unique_ptr<Pic> pic = load_bytes(bytes);
            const std::string saved = save_bytes(pic.get());
            if (load_bytes(saved)->layer_count() != pic->layer_count())
                throw Exception("error", "test.saved_layer_count");
            // Removing the outermost folder takes every layer; undo puts
            // them back and the picture composites again.
            c_layer_ops* ops = get_layer_ops(pic.get());
            ops->duplicate_folder(pic->layer_at(pic->layer_count() - 1), false);
            ops->delete_layer(pic->layer_at(pic->layer_count() - 1));
            pic->undo();
            pic->recomposite_all();
            std::uint8_t rgb[3];
            pic->composite_color_at(1, 1, rgb);
            if (rgb[0] != 255)
                throw Exception("error", "test.red_pixel_after_undo");
        });
        EXPECT_TRUE(edited.finished) << n.depth << " deep ended by signal " << edited.signal;
        EXPECT_EQ(edited.reason, "") << n.depth << " deep";
    }
}

TEST_F(PsdStructureTest, ChangesDeepInsideFoldersWithoutEndsReachTheCompositeAndTheList)
{
    // Every folder holds the next and the red layer at the bottom; whatever
    // changes there must reach every folder composite above it, and closing
    // the outermost folder must take every member out of the list.
    const int depth = 3000;
    std::unique_ptr<Pic> pic = load_bytes(nested_folders(depth, false).bytes());
    ASSERT_EQ(pic->layer_count(), depth + 1);
    Layer* red = pic->layer_at(0);
    Layer* outermost = pic->layer_at(depth);
    c_layer_ops* ops = get_layer_ops(pic.get());
    auto red_shown = [&] {
        pic->recomposite_all();
        std::uint8_t rgb[3];
        pic->composite_color_at(1, 1, rgb);
        return rgb[0] == 255 && rgb[1] == 0;
    };
    auto listed = [&] {
        int count = 0;
        for (int i = 0; i < pic->layer_count(); ++i)
            count += pic->layer_at(i)->listed;
        return count;
    };
    EXPECT_TRUE(red_shown());
    EXPECT_EQ(listed(), depth + 1);
    ops->set_layer_visible(red, 0);
    EXPECT_FALSE(red_shown());
    ops->set_layer_visible(red, 1);
    EXPECT_TRUE(red_shown());
    // Hiding a folder halfway down hides it too, however many layers above
    // were marked in the same pass.
    ops->set_layer_visible(pic->layer_at(depth / 2), 0);
    EXPECT_FALSE(red_shown());
    ops->set_layer_visible(pic->layer_at(depth / 2), 1);
    EXPECT_TRUE(red_shown());
    pic->set_layer_kind(outermost, layer_kind_closed_folder);
    EXPECT_EQ(listed(), 1);
    pic->set_layer_kind(pic->layer_at(depth / 2), layer_kind_closed_folder);
    pic->set_layer_kind(outermost, layer_kind_open_folder);
    EXPECT_EQ(listed(), depth - depth / 2 + 1);
    pic->rebuild_tree();
    EXPECT_EQ(listed(), depth - depth / 2 + 1);
    EXPECT_TRUE(red_shown());
}

// A canvas of width x height with count records of the rectangle and no
// channels: opaque black there, as a missing transparency channel says.
file channelless(int width, int height, int count, int top, int left, int bottom, int right)
{
    file f;
    f.width = width;
    f.height = height;
    layer record;
    record.top = top;
    record.left = left;
    record.bottom = bottom;
    record.right = right;
    record.name = "";
    f.layers.assign(std::size_t(count), record);
    f.merged_zeros = true;
    return f;
}

TEST_F(PsdStructureTest, LayersWithoutPixelDataCostNoFullTileWhereTheirTilesArePartial)
{
    struct partial {
        file f;
        int inside_x, inside_y, outside_x, outside_y;
    };
    // A canvas one pixel high (every tile partial), and records that are
    // not tile-aligned on a canvas that is not a multiple of 64.
    const partial cases[] = {
        {channelless(30000, 1, 200, 0, 0, 1, 30000), 29999, 0, -1, -1},
        {channelless(1000, 1000, 100, 3, 5, 990, 997), 996, 989, 997, 3},
    };
    for (const partial& c : cases) {
        const std::string bytes = c.f.bytes();
        ASSERT_LT(bytes.size(), 200u * 1024);
        const test::child_result result = test::run_in_child([&] {
            std::unique_ptr<Pic> pic = load_bytes(bytes);
            for (Layer* layer : {pic->layer_at(0), pic->layer_at(pic->layer_count() - 1)}) {
                if (argb(layer, c.inside_x, c.inside_y) != 0xFF000000u || argb(layer, 5, c.inside_y) != 0xFF000000u)
                    throw Exception("error", "test.inside_not_opaque_black");
                if (c.outside_x >= 0 && argb(layer, c.outside_x, c.outside_y) != 0)
                    throw Exception("error", "test.outside_not_clear");
            }
        });
        EXPECT_TRUE(result.finished) << c.f.width;
        EXPECT_EQ(result.reason, "") << c.f.width;
        // Full tiles would take 1.5 GB and 400 MB.
        EXPECT_LT(result.peak_growth, 128 * megabyte) << c.f.width;
    }
}

// count empty layers (rectangle and channels empty) over a red layer with
// one opaque pixel at (1, 1).
file empty_layers_over_red(int width, int height, int count)
{
    file f = nested_folders(0, true);
    f.width = width;
    f.height = height;
    f.merged_zeros = true;
    layer empty;
    empty.channels = {channel(-1), channel(0), channel(1), channel(2)};
    for (int i = 0; i < count; ++i)
        f.layers.push_back(empty);
    return f;
}

// Whether the layer has no tile records and no tile states.
bool grids_unmade(const Layer* layer)
{
    return !layer->image->base->made() && !layer->image->display->made() && !layer->tile_states->made();
}

TEST_F(PsdStructureTest, EmptyLayersMakeNoTileGrids)
{
    // Grids of a 2000 x 2000 canvas take 70 KB a layer: 210 MB for these.
    const std::string bytes = empty_layers_over_red(2000, 2000, 3000).bytes();
    ASSERT_LT(bytes.size(), 512u * 1024);
    const test::child_result result = test::run_in_child([&] {
        std::unique_ptr<Pic> pic = load_bytes(bytes);
        pic->recomposite_all();
        std::uint8_t rgb[3];
        pic->composite_color_at(1, 1, rgb);
        if (rgb[0] != 255 || rgb[1] != 0)
            throw Exception("error", "test.red_pixel_missing");
        if (load_bytes(save_bytes(pic.get()))->layer_count() != 3001)
            throw Exception("error", "test.saved_layer_count");
        std::int32_t budget = 1 << 30;
        std::uint8_t done = 1;
        update_layer_thumbnails(pic.get(), budget, done, 2);
        for (int i = 1; i < pic->layer_count(); ++i)
            if (!grids_unmade(pic->layer_at(i)))
                throw Exception("error", "test.grid_made");
    });
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.reason, "");
    // The document's composite and the shared white thumbnail aside, next
    // to nothing: well under the 210 MB the grids would take, with room for
    // a sanitizer's red zones and quarantine (the address-sanitized build
    // has read 75-94 MB here).
    EXPECT_LT(result.peak_growth, 128 * megabyte) << result.peak_growth / megabyte << " MB";
}

TEST_F(PsdStructureTest, EveryOperationCopesWithALayerWhoseGridsWereNeverMade)
{
    const std::string bytes = empty_layers_over_red(200, 130, 2).bytes();
    std::unique_ptr<Pic> pic = load_bytes(bytes);
    ASSERT_EQ(pic->layer_count(), 3);
    auto red_at_one = [&] {
        pic->recomposite_all();
        std::uint8_t rgb[3];
        pic->composite_color_at(1, 1, rgb);
        return rgb[0] == 255 && rgb[1] == 0;
    };
    c_layer_ops* ops = get_layer_ops(pic.get());
    Layer* empty = pic->layer_at(1);
    ASSERT_TRUE(grids_unmade(empty));
    EXPECT_TRUE(red_at_one());
    // Marking every layer's tile, as a resize of the paper does.
    pic->mark_tile_dirty(nullptr, 0, 0);
    EXPECT_TRUE(red_at_one());
    EXPECT_TRUE(grids_unmade(empty));
    // Thumbnails: white, and drawn again once the layer gets pixels.
    std::int32_t budget = 1 << 30;
    std::uint8_t done = 1;
    update_layer_thumbnails(pic.get(), budget, done, 2);
    ASSERT_NE(empty->thumbnail, nullptr);
    EXPECT_EQ(empty->thumbnail->pixel_ptr(0, 0)[0], 255);
    // Selection from the layer: nothing selected.
    pic->set_current_layer(empty);
    pic->select_from_layer_alpha(empty, false);
    EXPECT_TRUE(grids_unmade(empty));
    // Saving and reading back.
    EXPECT_EQ(load_bytes(save_bytes(pic.get()))->layer_count(), 3);
    EXPECT_TRUE(grids_unmade(empty));
    // Flipping, moving its pixels, duplicating, moving it in the list.
    flip_layer_horizontal(pic.get(), empty);
    std::unique_ptr<c_undo_move_select2> moved(pic->move_layer_pixels(empty, 10, 5));
    Layer* copy = ops->duplicate_layer(empty);
    ASSERT_NE(copy, nullptr);
    ops->move_layer(copy, 0);
    EXPECT_TRUE(red_at_one());
    // Merging the empty layer down onto the red one, and undoing it.
    ASSERT_EQ(pic->layer_index(empty), 2);
    EXPECT_TRUE(ops->merge_down(empty));
    EXPECT_TRUE(red_at_one());
    pic->undo();
    EXPECT_TRUE(red_at_one());
    // Cropping the canvas (a tile column off) and undoing it.
    pic->push_undo(pic->apply_canvas_resize(0, 0, -70, 0));
    EXPECT_EQ(pic->width, 130);
    EXPECT_TRUE(grids_unmade(empty));
    pic->undo();
    EXPECT_EQ(pic->width, 200);
    EXPECT_TRUE(red_at_one());
    // Deleting it and undoing that.
    const int before = pic->layer_count();
    ops->delete_layer(empty);
    EXPECT_EQ(pic->layer_count(), before - 1);
    pic->undo();
    EXPECT_EQ(pic->layer_count(), before);
    EXPECT_TRUE(red_at_one());
    // Painting into it makes its grid; the pixel shows over the red one.
    ensure_tile(*empty->image->base, 0, 0);
    {
        t_tile_w<64, 4> w(empty->base_tile(0, 0));
        unsigned char* p = w.pixels + (1 * 64 + 1) * 4;
        p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;  // blue
    }
    pic->invalidate_layer(empty);
    pic->recomposite_all();
    std::uint8_t rgb[3];
    pic->composite_color_at(1, 1, rgb);
    EXPECT_EQ(rgb[2], 255) << int(rgb[0]) << " " << int(rgb[1]);
    update_layer_thumbnails(pic.get(), budget, done, 2);
}

TEST_F(PsdStructureTest, MaskTilesHoldingOnlyTheDefaultColourCostNothing)
{
    // A 4000 x 4000 canvas and 100 records with an empty mask rectangle
    // of default 255 and a mask channel of two bytes: whole-canvas mask
    // tiles would take 1.6 GB. A second file's mask covers one tile.
    for (const bool empty_rectangle : {true, false}) {
        file f;
        f.width = f.height = 4000;
        layer record;
        record.bottom = record.right = 2;
        record.channels = {channel(-1, {"\xFF\xFF", "\xFF\xFF"}), channel(0, {"ab", "cd"}),
            channel(1, {"ab", "cd"}), channel(2, {"ab", "cd"})};
        if (empty_rectangle) {
            record.mask = mask20(0, 0, 0, 0, 255);
            record.channels.push_back(channel(-2));
            record.channels.back().compression = 0;
        } else {
            record.mask = mask20(100, 100, 102, 101, 255);
            record.channels.push_back(channel(-2, {std::string(1, '\0'), std::string(1, 'x')}));
        }
        f.layers.assign(100, record);
        f.merged_zeros = true;
        const std::string bytes = f.bytes();
        const test::child_result result = test::run_in_child([&] {
            std::unique_ptr<Pic> pic = load_bytes(bytes);
            Layer* top = pic->layer_at(99);
            if (!top->mask || top->mask->default_color != 255)
                throw Exception("error", "test.mask_lost");
            // Outside the rectangle the default shows: a tile without data
            // hides nothing, as 255 does.
            for (auto [x, y] : {std::pair{0, 0}, std::pair{3999, 3999}, std::pair{2000, 64}})
                if (mask_at(top, x, y) != 255 || mask_tile_held(top, x, y))
                    throw Exception("error", "test.mask_outside_not_default");
            if (!empty_rectangle && (mask_at(top, 100, 100) != 0 || mask_at(top, 100, 101) != 'x' ||
                mask_at(top, 101, 100) != 255))
                throw Exception("error", "test.mask_data_wrong");
            // Written back, the mask keeps its data and default.
            std::unique_ptr<Pic> again = load_bytes(save_bytes(pic.get()));
            Layer* back = again->layer_at(99);
            if (!back->mask || back->mask->default_color != 255 ||
                (!empty_rectangle && mask_at(back, 100, 101) != 'x') || mask_at(back, 3000, 3000) != 255)
                throw Exception("error", "test.mask_not_kept");
        });
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.reason, "") << empty_rectangle;
        // The composite alone takes 64 MB, and the file is read twice.
        EXPECT_LT(result.peak_growth, 400 * megabyte) << empty_rectangle;
    }
}

// A flat file (no layers) of the merged channels given, on a small canvas.
file merged_channels(int channels)
{
    file f;
    f.width = 70;
    f.height = 3;
    f.channels = channels;
    f.layer_section = false;
    f.merged_fill = 7;
    return f;
}

TEST_F(PsdStructureTest, ExtraChannelsUpToWhatTheFormatAllowsAndNoMore)
{
    // The format counts at most 56 channels: three of colour and 53 extra.
    {
        std::unique_ptr<Pic> pic = load_bytes(merged_channels(56).bytes());
        ASSERT_EQ(pic->alpha_channels.size(), 53);
        EXPECT_EQ(alpha_at(pic->alpha_channels.at(52), 69, 2), 7);
    }
    for (const int channels : {57, 2000}) {
        const std::string bytes = merged_channels(channels).bytes();
        const test::child_result result = test::run_in_child([&] { load_bytes(bytes); });
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.reason, "psd.channel_count") << channels;
        EXPECT_LT(result.peak_growth, 64 * megabyte) << channels;
    }
}

TEST_F(PsdStructureTest, SavingKeepsEveryExtraChannelTheFormatCountsAndRefusesMore)
{
    std::unique_ptr<Pic> pic = load_bytes(merged_channels(56).bytes());
    // 53 extra channels save whole and read back.
    std::unique_ptr<Pic> back = load_bytes(save_bytes(pic.get()));
    ASSERT_EQ(back->alpha_channels.size(), 53);
    EXPECT_EQ(alpha_at(back->alpha_channels.at(52), 69, 2), 7);
    // A 54th would make a file no reader opens: nothing is written, and the
    // document keeps all of them.
    pic->new_alpha_channel();
    const std::string path = dir.file("refused.psd");
    {
        c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
        const auto save = [&] { save_psd(pic.get(), &stream); };
        const std::string text = "PSD ファイルに保存できるアルファチャンネルは 53 個までです（この画像は 54 個）";
        EXPECT_THROW_REASON(save(), text.c_str(), "psd_save.channel_count");
        stream.flush();
    }
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(pic->alpha_channels.size(), 54);
}

TEST_F(PsdStructureTest, ChannelDataIsReadWithinItsDeclaredLengthAndTheNextStartsAtItsEnd)
{
    // Writers may pad a channel's data: each length below counts four
    // bytes after the rows, raw and packed alike.
    file f;
    f.width = f.height = 8;
    layer record;
    record.bottom = record.right = 2;
    record.channels = {channel(-1, {"\xFF\xFF", "\xFF\xFF"}), channel(0, {"\x10\x20", "\x30\x40"}),
        channel(1, {"ab", "cd"}), channel(2, {"AB", "CD"})};
    record.channels[1].compression = 0;
    for (channel& c : record.channels) {
        c.packed_override = c.data().substr(2) + std::string(4, '\x80');
        c.length_override = std::int64_t(c.packed_override.size()) + 2;
    }
    f.layers = {record};
    std::unique_ptr<Pic> pic = load_bytes(f.bytes());
    Layer* layer = pic->layer_at(0);
    EXPECT_EQ(argb(layer, 0, 0), 0xFF106141u);
    EXPECT_EQ(argb(layer, 1, 1), 0xFF406444u);
}

TEST_F(PsdStructureTest, ADocumentLargerThanTheFreeMemoryIsRefusedBeforeItIsBuilt)
{
    // Five layers of opaque pixels over 2000 x 2000 take 80 MB of tiles,
    // and the composite 16 MB more, in a file of 1.6 MB; 64 MB are free.
    file f;
    f.width = f.height = 2000;
    layer record;
    record.bottom = record.right = 2000;
    // A row of 2000 bytes of 0x55 in runs of 128 and one of 80.
    std::string row;
    for (int i = 0; i < 15; ++i)
        row += "\x81\x55";
    row += "\xB1\x55";
    for (int id : {-1, 0, 1, 2}) {
        channel c(id);
        for (int y = 0; y < 2000; ++y)
            u16(c.packed_override, unsigned(row.size()));
        for (int y = 0; y < 2000; ++y)
            c.packed_override += row;
        record.channels.push_back(c);
    }
    f.merged_zeros = true;
    f.layers.assign(1, record);
    const std::string one = f.bytes();
    f.layers.assign(5, record);
    const std::string five = f.bytes();
    platform::set_memory_status([](MEMORYSTATUS& s) {
        s = {};
        s.dwTotalPhys = s.dwAvailPhys = 64u * 1024 * 1024;
        s.dwTotalPageFile = s.dwAvailPageFile = s.dwAvailPhys;
    });
    const test::child_result refused = test::run_in_child([&] { load_bytes(five); });
    const test::child_result opened = test::run_in_child([&] {
        if (argb(load_bytes(one)->layer_at(0), 1999, 1999) != 0x55555555u)
            throw Exception("error", "test.pixel");
    });
    platform::set_memory_status({});
    EXPECT_TRUE(refused.finished);
    EXPECT_EQ(refused.reason, "psd.memory");
    EXPECT_LT(refused.peak_growth, 64 * megabyte);
    EXPECT_TRUE(opened.finished);
    EXPECT_EQ(opened.reason, "");
}

TEST_F(PsdStructureTest, EverySeedAndReproducerOpensOrIsRefusedInBoundedMemory)
{
    // The fuzz seeds are small canvases: whatever they hold, opening one
    // and compositing it stays within the allowance over its document.
    const std::string fuzz = std::string(FP_FORMATS_FIXTURES) + "/../../../fuzz/";
    int files = 0;
    for (const char* folder : {"seeds/psd_load", "reproducers/psd_load"})
        for (const auto& entry : std::filesystem::directory_iterator(fuzz + folder)) {
            if (entry.path().extension() != ".psd")
                continue;
            std::string bytes;
            ASSERT_TRUE(platform::read_whole_file(entry.path().c_str(), bytes));
            const test::child_result result = test::run_in_child([&] { load_bytes(bytes)->recomposite_all(); });
            EXPECT_TRUE(result.finished) << entry.path() << " ended by signal " << result.signal;
            EXPECT_LT(result.peak_growth, 256 * megabyte) << entry.path();
            ++files;
        }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace paint
