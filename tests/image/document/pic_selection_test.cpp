// The select commands: select all, deselect, invert, selection from a
// layer's alpha, replacing the mask by a bitmap, and extract line.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "image/mask/alpha_channel.h"
#include "image/document/doc_fixture.h"
#include "image/document/selection_fixture.h"
#include "image/undo/selection_records.h"
#include "image/undo/undo_dispatch.h"
#include "image/tiles/tile_prop.h"
#include "image/undo/undo_records.h"
#include "platform/core/exception.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace doc_fixture;
using namespace selection_fixture;
using rows = std::vector<std::string>;

class SelectionTest : public doc_test {
protected:
    // The selection window covers whole tiles, so a document of 100 x 70 has a window of 128 x
    // 128. Many checks below look at the part past the canvas edge.
    std::unique_ptr<Pic> make_doc(int w, int h) { return std::make_unique<Pic>(&app.mgr, w, h); }

    // The newest undo record as a selection record; fails the test when it
    // is of another kind.
    static UndoSelectData* newest_select(Pic& pic)
    {
        UndoData* r = pic.undo_list.back();
        EXPECT_EQ(r->kind, undo_kind_select);
        // The cast is valid only for a record of this kind, so another kind gives null. Callers
        // assert the pointer before they use it.
        return r->kind == undo_kind_select ? static_cast<UndoSelectData*>(r) : nullptr;
    }
    static int saved_tile_count(const UndoSelectData& r)
    {
        int n = 0;
        // A flag that is not 0 marks a tile whose former bytes the record holds.
        for (int i = 0; i < r.saved_flags->columns * r.saved_flags->rows; ++i)
            n += r.saved_flags->values[i] != 0;
        return n;
    }
    // Byte (x, y) of a saved one-channel tile.
    static unsigned char saved_byte(const UndoSelectData& r, int column, int row, int x, int y)
    {
        t_tile_r<64, 1> rd(r.saved->tile_at(column, row));
        // A tile without pixels reads as 0, just like a saved 0 byte. Whether a tile was saved at
        // all has to be asked of saved_flags.
        return rd.pixels ? rd.pixels[64 * y + x] : 0;
    }
};

TEST_F(SelectionTest, SelectAll_SelectsTheWholeWindowWithOneRecord)
{
    auto pic = make_doc(100, 70);
    // In these mask texts a dot is 0, # is 255 and a hex digit is 17 times its value, so 5 is 85
    // and a is 170. Writing a mask this way leaves selection_exists at 0, which the record's
    // selection_existed shows below.
    put_mask(*pic, {"..#"}, 0, 0);
    const std::size_t before = pic->undo_list.size();
    pic->select_all();
    EXPECT_EQ(pic->selection_exists, 1);
    ASSERT_EQ(pic->undo_list.size(), before + 1);
    UndoSelectData* r = newest_select(*pic);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->selection_existed, 0);
    // None of the 2 x 2 tiles was fully selected before, so all four change and are saved. The
    // saved bytes are the former ones: 255 at (2, 0) and 0 beside it.
    EXPECT_EQ(saved_tile_count(*r), 4);
    EXPECT_EQ(saved_byte(*r, 0, 0, 2, 0), 255);
    EXPECT_EQ(saved_byte(*r, 0, 0, 1, 0), 0);
    // The margin past the canvas edge up to whole tiles is selected too.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(pic->selection->at(x, y), 255) << x << "," << y;
    // 0 is the value without an open edit, so the command has closed what it opened.
    EXPECT_EQ(pic->edit_tool_id, 0);
}

TEST_F(SelectionTest, SetSelection_SavesOnlyTheTilesThatDiffer)
{
    auto pic = make_doc(128, 64);
    put_mask(*pic, {"#"}, 70, 3);
    // 128 x 64 is exactly the window of this document, two tiles side by side. A smaller bitmap is
    // refused, as the next test shows.
    c_bitmap<unsigned char> b(128, 64);
    b.fill(0);
    b.at(70, 3) = 255;  // tile (1, 0) as it is
    b.at(5, 6) = 100;   // tile (0, 0) changes
    pic->set_selection(b);
    UndoSelectData* r = newest_select(*pic);
    ASSERT_TRUE(r);
    // Tiles are compared before they are saved. Tile (1, 0) equals the new bitmap, so it gets
    // neither a saved copy nor a change count.
    EXPECT_EQ(saved_tile_count(*r), 1);
    EXPECT_EQ(r->saved_flags->get(0, 0), 1);
    EXPECT_EQ(saved_byte(*r, 0, 0, 5, 6), 0);
    EXPECT_EQ(pic->selection->at(5, 6), 100);
    EXPECT_EQ(pic->selection->at(70, 3), 255);
    EXPECT_EQ(pic->tile_change_count(0, 0), 1);
    EXPECT_EQ(pic->tile_change_count(1, 0), 0);

    // The same bitmap again: nothing saved, still one record and the flag.
    pic->selection_exists = 0;
    // The record checked before this call had one saved tile and the newest now has none, so a new
    // record was pushed although no byte differed.
    pic->set_selection(b);
    r = newest_select(*pic);
    ASSERT_TRUE(r);
    EXPECT_EQ(saved_tile_count(*r), 0);
    EXPECT_EQ(pic->selection_exists, 1);
}

TEST_F(SelectionTest, SetSelection_RefusesABitmapSmallerThanTheWindow)
{
    auto pic = make_doc(100, 70);
    // The bitmap is as large as the canvas, but the window is 128 x 128, so its last rows and
    // columns would have no source.
    c_bitmap<unsigned char> small(100, 70);
    small.fill(255);
    const std::size_t before = pic->undo_list.size();
    EXPECT_THROW_REASON(pic->set_selection(small), "error", "pic.selection_bitmap_too_small");
    // The refusal comes before anything is recorded or changed: no new record, no open edit and a
    // mask that is still all 0.
    EXPECT_EQ(pic->undo_list.size(), before);
    EXPECT_EQ(pic->edit_tool_id, 0);
    EXPECT_TRUE(whole_mask_is(*pic, 0));
}

TEST_F(SelectionTest, Deselect_SavesSelectedTilesAndClearsTheWholeMask)
{
    auto pic = make_doc(130, 10);  // three tile columns
    put_mask(*pic, {"5#", "#."}, 64, 0);  // 5 is 85
    // This goes to the bitmap beneath the window, whose (0, 0) lies outside the window. The byte
    // belongs to no tile, so the record cannot save it, but the mask must still end up all 0.
    pic->selection->bitmap->at(0, 0) = 9;  // a stray byte in the top margin
    pic->selection_exists = 1;
    pic->deselect();
    UndoSelectData* r = newest_select(*pic);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->selection_existed, 1);
    // Only tiles with a selected pixel are saved. That is tile (1, 0) alone, as the mask text
    // begins at x = 64 and ends at 65.
    EXPECT_EQ(saved_tile_count(*r), 1);
    EXPECT_EQ(r->saved_flags->get(1, 0), 1);
    EXPECT_EQ(saved_byte(*r, 1, 0, 0, 0), 85);
    EXPECT_EQ(saved_byte(*r, 1, 0, 1, 0), 255);
    EXPECT_EQ(saved_byte(*r, 1, 0, 1, 1), 0);
    EXPECT_EQ(pic->tile_change_count(1, 0), 1);
    EXPECT_EQ(pic->tile_change_count(0, 0), 0);
    EXPECT_TRUE(whole_mask_is(*pic, 0));
    EXPECT_EQ(pic->selection_exists, 0);
}

TEST_F(SelectionTest, Deselect_WithoutSelectionStillPushesAnEmptyRecord)
{
    auto pic = make_doc(10, 10);
    // A deselect that has nothing to clear is still one step of the history, so commands and
    // records stay one to one.
    pic->deselect();
    UndoSelectData* r = newest_select(*pic);
    ASSERT_TRUE(r);
    EXPECT_EQ(saved_tile_count(*r), 0);
    EXPECT_EQ(r->selection_existed, 0);
}

TEST_F(SelectionTest, SelectInverse_InvertsTheCanvasOnlyAndTwiceIsIdentity)
{
    auto pic = make_doc(5, 3);
    // Each byte v becomes 255 - v: 1 is 17 and turns into 238, which is e, and 5 is 85 and turns
    // into 170, which is a.
    const rows start = {"..#..", "1.5.e", "#####"};
    put_mask(*pic, start);
    pic->selection->at(5, 0) = 7;  // past the canvas edge: left alone
    pic->selection_exists = 1;
    const std::size_t before = pic->undo_list.size();

    pic->select_inverse();
    EXPECT_EQ(read_mask(*pic, 5, 3), (rows{"##.##", "e#a#1", "....."}));
    EXPECT_EQ(pic->selection->at(5, 0), 7);
    // (0, 3) is below the canvas of three rows. It stays 0, where select all would have set it to
    // 255.
    EXPECT_EQ(pic->selection->at(0, 3), 0);
    EXPECT_EQ(pic->selection_exists, 1);
    EXPECT_EQ(pic->tile_change_count(0, 0), 1);

    pic->select_inverse();
    EXPECT_EQ(read_mask(*pic, 5, 3), start);
    // Each inversion files a record of its own; the second does not cancel the first one in the
    // history.
    ASSERT_EQ(pic->undo_list.size(), before + 2);
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_select_reverse);
    EXPECT_EQ(pic->undo_list.at(unsigned(before))->kind, undo_kind_select_reverse);
}

TEST_F(SelectionTest, SelectReverseRecord_AppliesAsAnotherInversion)
{
    auto pic = make_doc(3, 1);
    put_mask(*pic, {".5#"});
    const undo_kind_handler* h = undo_handler_for(undo_kind_select_reverse);
    ASSERT_TRUE(h);
    // The record is made by hand with nothing in it. Inverting twice gives back each byte, so the
    // kind alone is enough to undo the step and no pixels need saving.
    UndoSelectReverse record;
    h->check(*pic, record);
    // Applying returns the record for the way back, again of the same kind, and the caller owns
    // it.
    std::unique_ptr<UndoData> inverse(h->apply(*pic, record));
    ASSERT_TRUE(inverse);
    EXPECT_EQ(inverse->kind, undo_kind_select_reverse);
    EXPECT_EQ(read_mask(*pic, 3, 1), (rows{"#a."}));
}


// Alpha of row 0 of a layer's tile (0, 0) from text; every other pixel of
// the tile is transparent.
void put_layer_alpha(TileMgr& mgr, Layer* layer, const std::string& row0)
{
    fill_tile_with(&mgr, layer->base_tile(0, 0), [&](int x, int y, unsigned char* p) {
        p[0] = p[1] = p[2] = 40;
        // The bound on x is tested before the text is indexed, so a short text leaves the rest of
        // row 0 transparent.
        p[3] = y == 0 && x < int(row0.size()) ? mask_value(row0[std::size_t(x)]) : 0;
    });
}

TEST_F(SelectionTest, SelectFromLayerAlpha_ReplacesOrMergesTileByTile)
{
    // The layer's alphas are 0, 136, 255, 85 and the mask's 51, 0, 170, 255. Replacing gives the
    // layer's values, while merging leaves the larger of each pair here: 51, 136, 255, 255. Tile
    // (1, 0) has no layer pixels, so replacing clears and saves it, but merging leaves it alone
    // and saves one tile less.
    struct {
        bool merge;
        const char* tile0;  // row 0 of tile (0, 0) afterwards
        char tile1;         // pixel (64, 0) afterwards
        int saved;          // tiles saved for undo
    } cases[] = {
        {false, ".8#5", '.', 2},
        {true, "38##", '7', 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.merge ? "merge" : "replace");
        auto pic = make_doc(128, 64);
        Layer* layer = add_layer(pic.get());
        put_layer_alpha(app.mgr, layer, ".8#5");
        put_mask(*pic, {"3.a#"}, 0, 0);
        put_mask(*pic, {"#"}, 5, 63);  // transparent in the layer
        put_mask(*pic, {"7"}, 64, 0);  // a tile where the layer has no pixels
        pic->select_from_layer_alpha(layer, c.merge);
        EXPECT_EQ(read_mask(*pic, 4, 1), rows{c.tile0});
        // The pixel lies in a tile that does have layer pixels but is transparent there, so
        // replacing clears it and merging keeps it.
        EXPECT_EQ(pic->selection->at(5, 63), c.merge ? 255 : 0);
        EXPECT_EQ(mask_char(pic->selection->at(64, 0)), c.tile1);
        EXPECT_EQ(pic->selection_exists, 1);
        UndoSelectData* r = newest_select(*pic);
        ASSERT_TRUE(r);
        EXPECT_EQ(saved_tile_count(*r), c.saved);
        // The saved byte is the mask's former a, 170, in both modes, although both leave 255 in
        // its place.
        EXPECT_EQ(saved_byte(*r, 0, 0, 2, 0), 170);
    }
}

TEST_F(SelectionTest, SelectFromLayerAlpha_EqualsTheLayersAlpha)
{
    auto pic = make_doc(70, 70);
    Layer* layer = add_layer(pic.get());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            if (c != r)
                fill_tile_with(&app.mgr, layer->base_tile(c, r), [&](int x, int y, unsigned char* p) {
                    p[0] = p[1] = p[2] = 0;
                    // The value takes in the tile column as well, so mixing up the two filled
                    // tiles would show as a difference of 1.
                    p[3] = static_cast<unsigned char>((x * 7 + y * 3 + c) & 0xFF);
                });
    // Starting from a full mask means the zeros expected in empty tiles (0, 0) and (1, 1) can only
    // come from being cleared.
    pic->select_all();
    pic->select_from_layer_alpha_c(layer);  // the slot: no merge
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // The comparison runs over the whole window, so alpha past the canvas edge at 70 is
            // taken into the selection too.
            const int c = x / 64, r = y / 64;
            const int alpha = c != r ? ((x % 64) * 7 + (y % 64) * 3 + c) & 0xFF : 0;
            ASSERT_EQ(pic->selection->at(x, y), alpha) << x << "," << y;
        }
}

TEST_F(SelectionTest, SelectFromLayerAlpha_NullLayerDoesNothingAndEmptyLayerClears)
{
    auto pic = make_doc(10, 10);
    put_mask(*pic, {"##"});
    const std::size_t before = pic->undo_list.size();
    // For a null layer both forms return quietly, without a record and without setting the flag.
    pic->select_from_layer_alpha(nullptr, false);
    pic->select_from_layer_alpha_c(nullptr);
    EXPECT_EQ(pic->undo_list.size(), before);
    EXPECT_EQ(pic->selection_exists, 0);

    // The flag becomes 1 even though no pixel is selected, so selection_exists does not prove that
    // the mask has content. The count was taken before add_layer, so the expected one extra record
    // also relies on add_layer pushing none.
    pic->select_from_layer_alpha(add_layer(pic.get()), false);
    EXPECT_TRUE(whole_mask_is(*pic, 0));
    EXPECT_EQ(pic->selection_exists, 1);
    EXPECT_EQ(pic->undo_list.size(), before + 1);
}

TEST_F(SelectionTest, SelectionEdits_RefusedWhileAnEditIsOpen)
{
    auto pic = make_doc(10, 10);
    Layer* layer = add_layer(pic.get());
    // An edit on no layer is enough to block the selection commands, which open an edit of their
    // own. The refused calls leave this one open, so the test has to end it.
    pic->begin_layer_edit(nullptr, 34);
    EXPECT_THROW_REASON(pic->select_all(), "error", "edit.already_open");
    EXPECT_THROW_REASON(pic->select_from_layer_alpha(layer, true), "error", "edit.already_open");
    pic->end_edit();
}

TEST_F(SelectionTest, ExtractLine_TurnsPixelsIntoBlackLinesByDarkness)
{
    auto pic = make_doc(128, 10);
    Layer* layer = add_layer(pic.get());
    // extract_line throws for a layer that is not the current one, so this has to come first.
    pic->set_current_layer(layer);
    // Colour becomes black and the new alpha is (255 - luminance) * alpha / 255, rounded down. Red
    // gives 255 - 76 = 179, and the half transparent grey 127 * 128 / 255 = 63.75, stored as 63.
    struct {
        unsigned char bgra[4];
        int alpha;
    } cases[] = {
        {{255, 255, 255, 255}, 0},    // white disappears
        {{0, 0, 0, 255}, 255},        // black stays
        {{0, 0, 255, 255}, 179},      // red: luminance 76
        {{128, 128, 128, 128}, 63},   // grey 128 at half alpha: 128 x 127 / 255
        {{10, 200, 30, 0}, 0},        // transparent stays transparent
    };
    fill_tile_with(&app.mgr, layer->base_tile(0, 0), [&](int x, int y, unsigned char* p) {
        // Pixels beyond the five cases take case 0, opaque white, so the tile holds data
        // throughout.
        const int i = y == 0 && x < 5 ? x : 0;
        std::memcpy(p, cases[i].bgra, 4);
    });
    // The address is noted before the command, to show later that the record took over this very
    // buffer and not a copy. The layer's new pixels must therefore be in another buffer.
    unsigned char* old_buffer = layer->base_tile(0, 0)->data;

    pic->extract_line(layer);
    for (int i = 0; i < 5; ++i) {
        unsigned char px[4];
        tile_pixel(layer->base_tile(0, 0), i, 0, px);
        // The bitwise or is 0 only if all three colour bytes are 0.
        EXPECT_EQ(px[0] | px[1] | px[2], 0) << i;
        EXPECT_EQ(px[3], cases[i].alpha) << i;
    }
    // The record keeps the former buffer itself; the empty tile stays empty.
    UndoData* top = pic->undo_list.back();
    ASSERT_EQ(top->kind, undo_kind_paint);
    auto* r = static_cast<UndoPaintData*>(top);
    EXPECT_EQ(r->layer, layer);
    EXPECT_EQ(r->saved->tile_at(0, 0)->data, old_buffer);
    EXPECT_EQ(r->saved_flags->get(0, 0), 1);
    EXPECT_EQ(r->saved_flags->get(1, 0), 0);
    EXPECT_EQ(layer->base_tile(1, 0)->data, nullptr);
    EXPECT_EQ(pic->edit_tool_id, 0);
}

TEST_F(SelectionTest, ExtractLine_RefusesALayerThatIsNotCurrent)
{
    auto pic = make_doc(10, 10);
    Layer* a = add_layer(pic.get());
    Layer* b = add_layer(pic.get());
    pic->set_current_layer(a);
    const std::size_t before = pic->undo_list.size();
    // Null is ignored without an exception, while a real layer that is not current is refused with
    // one. Neither leaves a record or an open edit.
    pic->extract_line(nullptr);
    EXPECT_THROW_REASON(pic->extract_line(b), "error", "pic.extract_line_not_current");
    EXPECT_EQ(pic->undo_list.size(), before);
    EXPECT_EQ(pic->edit_tool_id, 0);
}


// The selection window's bytes and the selection-exists flag.
struct selection_state {
    std::vector<unsigned char> bytes;
    int exists;
    // The comparison goes member by member, so two states with equal bytes but different flags are
    // not equal.
    bool operator==(const selection_state&) const = default;
};

selection_state state_of(const Pic& pic)
{
    selection_state s{{}, pic.selection_exists};
    // These are the window's sizes, not the canvas's, so bytes past the canvas edge take part in
    // the comparison as well.
    for (int y = 0; y < pic.selection->height; ++y)
        for (int x = 0; x < pic.selection->width; ++x)
            s.bytes.push_back(pic.selection->at(x, y));
    return s;
}

TEST_F(SelectionTest, EveryOperation_UndoesAndRedoesThroughTheHistory)
{
    struct {
        const char* name;
        int kind;
        // The lambdas capture nothing and so convert to plain function pointers; each gets its
        // picture and layer as arguments.
        void (*run)(Pic&, Layer*);
    } cases[] = {
        {"select all", undo_kind_select, [](Pic& p, Layer*) { p.select_all(); }},
        {"deselect", undo_kind_select, [](Pic& p, Layer*) { p.deselect(); }},
        {"invert", undo_kind_select_reverse, [](Pic& p, Layer*) { p.select_inverse(); }},
        {"from alpha", undo_kind_select, [](Pic& p, Layer* l) { p.select_from_layer_alpha(l, false); }},
        {"merge alpha", undo_kind_select, [](Pic& p, Layer* l) { p.select_from_layer_alpha(l, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pic = make_doc(100, 70);
        Layer* layer = add_layer(pic.get());
        put_layer_alpha(app.mgr, layer, "3#.8");
        // The text is placed across the corner where four tiles meet: (63, 63) is 85, (64, 63) is
        // 255, and (62, 64) and (63, 64) are 255. Three tiles hold selected pixels, so undo has to
        // put back more than one tile.
        put_mask(*pic, {".5#", "##"}, 62, 63);
        pic->selection_exists = 1;
        const selection_state before = state_of(*pic);
        c.run(*pic, layer);
        const selection_state after = state_of(*pic);
        // An operation that changed nothing would pass the undo checks below without proving
        // anything.
        EXPECT_FALSE(after == before);
        EXPECT_EQ(pic->undo(), c.kind);
        EXPECT_TRUE(state_of(*pic) == before);
        EXPECT_EQ(pic->redo(), c.kind);
        EXPECT_TRUE(state_of(*pic) == after);
        // The second undo uses the record made by the redo, which must restore the same bytes and
        // flag as the first.
        EXPECT_EQ(pic->undo(), c.kind);
        EXPECT_TRUE(state_of(*pic) == before);
    }
}

TEST_F(SelectionTest, ExtractLine_UndoAndRedoSwapThePixels)
{
    auto pic = make_doc(64, 64);
    Layer* layer = add_layer(pic.get());
    pic->set_current_layer(layer);
    fill_tile_with(&app.mgr, layer->base_tile(0, 0), [](int x, int, unsigned char* p) {
        // 4 * x reaches at most 252, so the ramp does not wrap. Column 10 is grey 40, and
        // extraction turns it into black with alpha 255 - 40 = 215.
        p[0] = p[1] = p[2] = static_cast<unsigned char>(4 * x);
        p[3] = 255;
    });
    unsigned char px[4];
    pic->extract_line(layer);
    tile_pixel(layer->base_tile(0, 0), 10, 3, px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[3], 255 - 40);
    EXPECT_EQ(pic->undo(), undo_kind_paint);
    tile_pixel(layer->base_tile(0, 0), 10, 3, px);
    EXPECT_EQ(px[0], 40);
    EXPECT_EQ(px[3], 255);
    // A paint record gives a paint record in both directions, so undo and redo are the same
    // exchange of pixels.
    EXPECT_EQ(pic->redo(), undo_kind_paint);
    tile_pixel(layer->base_tile(0, 0), 10, 3, px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[3], 255 - 40);
}


TEST_F(SelectionTest, ClearLayer_MovesEveryBufferIntoOneRecord)
{
    auto pic = make_doc(128, 64);
    Layer* layer = add_layer(pic.get());
    Layer* other = add_layer(pic.get());
    put_layer_alpha(app.mgr, layer, "##");
    layer->base_tile(1, 0)->type = tile_type_alpha;  // an empty tile of an 8-bit layer
    unsigned char* buffer = layer->base_tile(0, 0)->data;

    pic->clear_layer(layer);
    EXPECT_EQ(layer->base_tile(0, 0)->data, nullptr);
    // Clearing empties tiles but keeps their type, so the 8-bit tile does not change its format.
    EXPECT_EQ(layer->base_tile(1, 0)->type, tile_type_alpha);
    UndoData* top = pic->undo_list.back();
    ASSERT_EQ(top->kind, undo_kind_paint);
    auto* r = static_cast<UndoPaintData*>(top);
    EXPECT_EQ(r->layer, layer);
    // The buffer itself moves into the record. The tile that was already empty has nothing to
    // move, so its flag stays 0.
    EXPECT_EQ(r->saved->tile_at(0, 0)->data, buffer);
    EXPECT_EQ(r->saved_flags->get(0, 0), 1);
    EXPECT_EQ(r->saved_flags->get(1, 0), 0);
    EXPECT_EQ(pic->open_edit, nullptr);

    EXPECT_EQ(pic->undo(), undo_kind_paint);
    unsigned char px[4];
    tile_pixel(layer->base_tile(0, 0), 1, 0, px);
    EXPECT_EQ(px[3], 255);

    // Nothing while an edit is open, for null or for a layer not listed.
    const std::size_t n = pic->undo_list.size();
    pic->set_current_layer(other);
    pic->begin_layer_edit(nullptr, 34);
    // Unlike the selection commands, this one returns quietly when an edit is open instead of
    // throwing.
    pic->clear_layer(layer);
    pic->end_edit();
    // The one new record comes from the edit that was opened and ended here. The buffer still in
    // the layer shows that clear_layer did nothing.
    EXPECT_EQ(pic->undo_list.size(), n + 1);
    EXPECT_NE(layer->base_tile(0, 0)->data, nullptr);
    pic->clear_layer(nullptr);
    // This layer is built for the picture but never put in its list, and it is ignored just as
    // null is.
    Layer outside(pic.get());
    pic->clear_layer(&outside);
    EXPECT_EQ(pic->undo_list.size(), n + 1);
}

}  // namespace
}  // namespace paint
