// The layer operations and their undo records: property changes with
// coalescing, moves, deletion, duplication, merge down and flips, each
// applied and taken back through the records.
#include <gtest/gtest.h>

#include "image/blend/blend_func_data.h"
#include "image/blend/blend_key.h"
#include "image/layer/layer_node.h"
#include "image/layer/layer_ops_fixture.h"
#include "image/tiles/tile_ops.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using namespace layer_ops_fixture;

using LayerOpsTest = layer_ops_test;

// Pixels are compared as 32-bit words with alpha in the top byte and blue in the lowest. The merge
// tests rely on this: `pixel(...) >> 24` reads alpha and `pixel(...) & 0xFF` reads blue.
constexpr std::uint32_t red = 0xFFFF0000;    // alpha 255, red 255 (blue green red alpha in memory)
constexpr std::uint32_t blue = 0xFF0000FF;
constexpr std::uint32_t clear_white = 0x00FFFFFF;

// Changes to one layer's opacity share a record while that record is the newest. It keeps the
// value from before the first change, so one undo takes back the whole run.
TEST_F(LayerOpsTest, Opacity_RepeatedChangesCoalesce)
{
    auto pic = make(64, 64);
    Layer* a = add(pic.get(), "a");
    Layer* b = add(pic.get(), "b");
    c_layer_ops* ops = get_layer_ops(pic.get());
    for (int v : {10, 20, 30})
        ops->set_layer_opacity(a, v);
    ASSERT_EQ(records(pic.get()), 1);
    // The record holds 255, the value before the run, not 20, the value before the last call. Undo
    // therefore goes from 30 straight to 255, and redo goes back to 30.
    EXPECT_EQ(static_cast<UndoLayerOpacity*>(pic->undo_list.back())->opacity, 255);
    EXPECT_EQ(a->file_opacity, -1);
    EXPECT_EQ(undo(pic.get()), undo_kind_layer_opacity);
    EXPECT_EQ(a->opacity, 255);
    EXPECT_EQ(redo(pic.get()), undo_kind_layer_opacity);
    EXPECT_EQ(a->opacity, 30);

    // A, B, A: three steps.
    auto other = make(64, 64);
    Layer* x = add(other.get(), "x");
    Layer* y = add(other.get(), "y");
    c_layer_ops* o = get_layer_ops(other.get());
    o->set_layer_opacity(x, 10);
    // The change to y puts another layer's record on top, so the next change to x cannot join x's
    // first record and makes a third.
    o->set_layer_opacity(y, 20);
    o->set_layer_opacity(x, 30);
    EXPECT_EQ(records(other.get()), 3);
    // Unchanged values and null layers push nothing.
    o->set_layer_opacity(x, 30);
    o->set_layer_opacity(nullptr, 5);
    EXPECT_EQ(records(other.get()), 3);
    (void)b;
}

// The number in a "changed" event tells which property changed: 0 visibility, 3 clipping, 2 blend
// mode, 4 name, 5 protection. The log is cleared first so that it holds just the events of the six
// calls below.
TEST_F(LayerOpsTest, Properties_EventsRecordsAndUndo)
{
    auto pic = make(64, 64);
    Layer* a = add(pic.get(), "a");
    c_layer_ops* ops = get_layer_ops(pic.get());
    log.events.clear();
    ops->set_layer_visible(a, 0);
    ops->set_layer_clipping(a, 1);
    ops->set_layer_blend_mode(a, blend_multiply, nullptr);
    ops->set_layer_name(a, "a");  // its own name still makes a step
    ops->set_layer_name(a, "renamed");
    ops->set_layer_protect(a, 1);  // no step
    // The event carries the name the layer has after the change, so the second rename is already
    // logged as "renamed".
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed a 0", "changed a 3", "changed a 2", "changed a 4",
                              "changed renamed 4", "changed renamed 5"}));
    // Six calls make five records, because protection has none. The two name changes stay separate
    // steps, unlike repeated opacity changes.
    EXPECT_EQ(records(pic.get()), 5);
    for (int i = 0; i < 5; ++i)
        undo(pic.get());
    EXPECT_EQ(a->name, "a");
    EXPECT_EQ(a->visible, 1);
    EXPECT_EQ(a->clipping, 0);
    EXPECT_EQ(a->blend_key, blend_normal);
    // Protection survives the five undos, since no record exists that could take it back.
    EXPECT_EQ(a->protect, 1);
    for (int i = 0; i < 5; ++i)
        redo(pic.get());
    EXPECT_EQ(a->name, "renamed");
    EXPECT_EQ(a->visible, 0);
    EXPECT_EQ(a->clipping, 1);
    EXPECT_EQ(a->blend_key, blend_multiply);
}

TEST_F(LayerOpsTest, BlendMode_PassThroughRebuildsTheTree)
{
    auto pic = make(64, 64);
    // A folder is a run of the layer list: the end marker at the lowest index, then the members,
    // then the folder layer itself on top. Layers have to be added in this order to form a valid
    // block.
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    Layer* member = add(pic.get(), "member");
    Layer* folder = add(pic.get(), "f", layer_kind_open_folder);
    c_layer_ops* ops = get_layer_ops(pic.get());
    ASSERT_NE(folder->tree_node, nullptr);
    ops->set_layer_blend_mode(folder, blend_pass, nullptr);
    // Choosing the pass mode sets pass_through and takes away the folder's own tree node. The
    // member then has no parent node layer, although its place in the list is the same. Undo has
    // to bring back both the flag and the node.
    EXPECT_EQ(folder->pass_through, 1);
    EXPECT_EQ(folder->tree_node, nullptr);  // dissolved into its level
    EXPECT_EQ(pic->parent_node_layer(member), nullptr);
    undo(pic.get());
    EXPECT_EQ(folder->pass_through, 0);
    EXPECT_EQ(pic->parent_node_layer(member), folder);
}

TEST_F(LayerOpsTest, FloatingSelection_VisibilityCommitsItClippingLeavesIt)
{
    auto pic = make(64, 64);
    Layer* a = add(pic.get(), "a");
    paint(a, 0, 0, 8, 8, red);
    c_layer_ops* ops = get_layer_ops(pic.get());
    pic->float_selection();
    ASSERT_NE(pic->float_object, nullptr);
    // Clipping has to be tried first. The visibility change ends the floating object, and after
    // that there would be nothing left to show that clipping keeps it.
    ops->set_layer_clipping(a, 1);
    EXPECT_NE(pic->float_object, nullptr);
    ops->set_layer_visible(a, 0);
    EXPECT_EQ(pic->float_object, nullptr);
}

TEST_F(LayerOpsTest, BlendMode_NormalToMultiplyOnlyRedraws)
{
    auto pic = make(64, 64);
    Layer* a = add(pic.get(), "a");
    paint(a, 0, 0, 8, 8, red);
    pic->rebuild_tree();
    const LayerNode* tree = pic->tree.get();
    // Both the tree pointer and the count are taken after the explicit rebuild, so a difference
    // further down can come only from the blend mode call.
    const int count = pic->tile_change_count(0, 0);
    get_layer_ops(pic.get())->set_layer_blend_mode(a, blend_multiply, nullptr);
    EXPECT_EQ(pic->tree.get(), tree);  // no rebuild
    EXPECT_GT(pic->tile_change_count(0, 0), count);
    EXPECT_EQ(a->pass_through, 0);
}

TEST_F(LayerOpsTest, MoveLayer_AndFolderBlocks)
{
    // The names give the starting indexes: the end marker is at 2, the folder at 5, and its block
    // covers 2 to 5.
    auto pic = make(64, 64);
    add(pic.get(), "l0");
    add(pic.get(), "l1");
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    add(pic.get(), "m3");
    add(pic.get(), "m4");
    Layer* folder = add(pic.get(), "f", layer_kind_open_folder);
    add(pic.get(), "l6");
    add(pic.get(), "l7");
    add(pic.get(), "l8");
    c_layer_ops* ops = get_layer_ops(pic.get());
    // A target inside the folder's own range changes nothing; an end
    // marker does not move alone.
    ops->move_layer(folder, 3);
    ops->move_layer(pic->layer_at(2), 8);
    EXPECT_EQ(records(pic.get()), 0);
    // The block of four moves as one, and the target is the folder layer's own final index. l6, l7
    // and l8 slide down to 2, 3 and 4, and the block takes 5 to 8 with the folder at 8.
    ops->move_layer(folder, 8);
    // In this text "]" is an end marker, "[" follows an open folder's name and "*" marks the
    // current layer. The lowest layer comes first.
    EXPECT_EQ(describe(pic.get()), "l0* l1 l6 l7 l8 ] m3 m4 f[");
    auto* record = dynamic_cast<UndoMoveFolder*>(pic->undo_list.back());
    ASSERT_NE(record, nullptr);
    // 2 is where the block began before the move, which is the position of its end marker and not
    // of the folder layer.
    EXPECT_EQ(record->index, 2);
    undo(pic.get());
    EXPECT_EQ(describe(pic.get()), "l0* l1 ] m3 m4 f[ l6 l7 l8");
    redo(pic.get());
    EXPECT_EQ(describe(pic.get()), "l0* l1 l6 l7 l8 ] m3 m4 f[");
    undo(pic.get());

    // A plain layer; repeated moves coalesce into one step.
    Layer* l0 = pic->layer_at(0);
    ops->move_layer(l0, 1);
    // The target counts positions after the move. From index 0, l0 ends at 7, above l7 and below
    // l8, and one undo brings it back to 0 past the stop at 1.
    ops->move_layer(l0, 7);
    EXPECT_EQ(records(pic.get()), 1);
    EXPECT_EQ(pic->layer_index(l0), 7);
    undo(pic.get());
    EXPECT_EQ(describe(pic.get()), "l0* l1 ] m3 m4 f[ l6 l7 l8");
}

TEST_F(LayerOpsTest, Delete_RefusalsAndCurrentLayer)
{
    auto pic = make(64, 64);
    c_layer_ops* ops = get_layer_ops(pic.get());
    Layer* only = add(pic.get(), "only");
    // Deleting the last remaining layer is refused, so the picture keeps at least one.
    ops->delete_layer(only);
    EXPECT_EQ(pic->layer_count(), 1);
    EXPECT_FALSE(ops->can_delete_layer(only));

    // A folder enclosing the whole list, and an end marker alone.
    auto whole = make(64, 64);
    Layer* end = add(whole.get(), "</Layer group>", layer_kind_folder_end);
    add(whole.get(), "m");
    Layer* folder = add(whole.get(), "f", layer_kind_open_folder);
    c_layer_ops* wops = get_layer_ops(whole.get());
    EXPECT_FALSE(wops->can_delete_layer(folder));
    EXPECT_FALSE(wops->can_delete_layer(end));
    wops->delete_layer(folder);
    wops->delete_layer(end);
    EXPECT_EQ(whole->layer_count(), 3);
    EXPECT_EQ(records(whole.get()), 0);

    // Deleting index 3 makes the first listed layer at or above 2 current.
    for (const char* n : {"l1", "l2", "l3", "l4"})
        add(pic.get(), n);
    Layer* l3 = pic->layer_at(3);
    pic->set_current_layer(l3);
    log.events.clear();
    ops->delete_layer(l3);
    EXPECT_EQ(describe(pic.get()), "only l1 l2* l4");
    // A "current" event names the new layer first and the former one second. For a single layer it
    // comes before the "deleted" event.
    EXPECT_EQ(log.events, (std::vector<std::string>{"current l2 l3", "deleted l3"}));
    // Undo makes l3 current again as well as putting it back, and redo picks l2 once more.
    undo(pic.get());
    EXPECT_EQ(describe(pic.get()), "only l1 l2 l3* l4");
    redo(pic.get());
    EXPECT_EQ(describe(pic.get()), "only l1 l2* l4");
}

TEST_F(LayerOpsTest, DeleteFolder_TakesTheBlockAndComesBack)
{
    auto pic = make(64, 64);
    add(pic.get(), "base");
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    Layer* member = add(pic.get(), "m");
    Layer* folder = add(pic.get(), "f", layer_kind_open_folder);
    add(pic.get(), "top");
    // The current layer lies inside the block, so the deletion also has to find a new current
    // layer. That is top, the one above the folder.
    pic->set_current_layer(member);
    c_layer_ops* ops = get_layer_ops(pic.get());
    log.events.clear();
    ops->delete_layer(folder);
    EXPECT_EQ(describe(pic.get()), "base top*");
    // One "deleted" event, named after the folder, stands for the three layers. Here it comes
    // before the "current" event, the other way round from deleting a single layer.
    EXPECT_EQ(log.events, (std::vector<std::string>{"deleted f", "current m m"}));
    auto* record = dynamic_cast<UndoDelLayer2*>(pic->undo_list.back());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->layers.size(), 3);
    // The record lists the folder first, although it has the highest index of the block.
    EXPECT_EQ(record->layers.front(), folder);
    undo(pic.get());
    EXPECT_EQ(describe(pic.get()), "base ] m* f[ top");
    // After the undo the folder must find its end marker again at index 1, otherwise the block
    // would no longer work as a folder.
    EXPECT_EQ(pic->folder_end(folder), pic->layer_at(1));
    redo(pic.get());
    EXPECT_EQ(describe(pic.get()), "base top*");
}

TEST_F(LayerOpsTest, DuplicateLayer_CopyAboveCurrentAndComposited)
{
    // The language flag decides how the copy is named: "a copy" here, and the Japanese form once
    // it is set to 0 below.
    app.english = 1;
    auto pic = make(100, 70);
    Layer* a = add(pic.get(), "a");
    add(pic.get(), "b");
    paint(a, 10, 10, 5, 5, red);
    // The field is written directly, so this makes no undo step. The copy has to take over the 128
    // along with the pixels.
    a->opacity = 128;
    c_layer_ops* ops = get_layer_ops(pic.get());
    log.events.clear();
    Layer* copy = ops->duplicate_layer(a);
    // The copy goes directly above its source, at index 1, and becomes current.
    EXPECT_EQ(describe(pic.get()), "a a copy* b");
    EXPECT_EQ(copy->opacity, 128);
    EXPECT_EQ(pixel(copy, 12, 12), red);
    EXPECT_EQ(log.events, (std::vector<std::string>{"added a", "current a copy a"}));
    // The tree has the copy without any panel's help.
    EXPECT_NE(copy->tree_node, nullptr);
    // One undo removes the copy and makes the source current again.
    undo(pic.get());
    EXPECT_EQ(describe(pic.get()), "a* b");
    redo(pic.get());
    EXPECT_EQ(describe(pic.get()), "a a copy* b");

    app.english = 0;
    EXPECT_EQ(ops->duplicate_layer(a)->name, "a のコピー");
}

TEST_F(LayerOpsTest, DuplicateFolder_VisibleOnlySkipsHiddenAndRefusesHiddenFolder)
{
    // The list has eight layers: base at 0, the outer block at 1 to 7, and the block of sub inside
    // it at 4 to 6.
    auto pic = make(64, 64);
    add(pic.get(), "base");
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    add(pic.get(), "shown");
    Layer* hidden = add(pic.get(), "hidden");
    add(pic.get(), "</Layer group>", layer_kind_folder_end);
    add(pic.get(), "inside");
    Layer* sub = add(pic.get(), "sub", layer_kind_open_folder);
    Layer* folder = add(pic.get(), "f", layer_kind_open_folder);
    hidden->visible = 0;
    sub->visible = 0;
    // The visibility flags were written directly, so the tree is rebuilt by hand to match them
    // before the folder is duplicated.
    pic->rebuild_tree();
    c_layer_ops* ops = get_layer_ops(pic.get());
    log.events.clear();
    ops->duplicate_folder(folder, true);
    // The copy has three layers: an end marker, shown, and the folder. hidden is left out, and so
    // is the entire block of sub: inside is visible itself, but the folder around it is not.
    EXPECT_EQ(describe(pic.get()), "base* ] shown hidden ] inside sub[ f[ ] shown f copy[");
    // One event, named after the copied end marker, covers the three new layers. There is no
    // "current" event, and base stays current.
    EXPECT_EQ(log.events, std::vector<std::string>{"added </Layer group>"});
    auto* record = dynamic_cast<UndoNewLayer2*>(pic->undo_list.back());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->layers.size(), 3);
    undo(pic.get());
    EXPECT_EQ(describe(pic.get()), "base* ] shown hidden ] inside sub[ f[");
    redo(pic.get());
    EXPECT_EQ(pic->layer_count(), 11);
    undo(pic.get());

    // Without visible-only everything is copied.
    ops->duplicate_folder(folder, false);
    // The block has seven layers, so a full copy gives 8 + 7 = 15. The visible-only copy gave 8 +
    // 3 = 11.
    EXPECT_EQ(pic->layer_count(), 15);
    undo(pic.get());

    // A hidden folder copied visible-only would copy nothing: refused.
    folder->visible = 0;
    pic->rebuild_tree();
    const int before = records(pic.get());
    log.events.clear();
    ops->duplicate_folder(folder, true);
    EXPECT_EQ(pic->layer_count(), 8);
    EXPECT_EQ(records(pic.get()), before);
    EXPECT_TRUE(log.events.empty());
    // The apply function answers a refusal with null, but a layer that is not a folder is an error
    // and throws.
    EXPECT_EQ(ops->apply_duplicate_folder(folder, true), nullptr);
    EXPECT_THROW_REASON(ops->apply_duplicate_folder(pic->layer_at(0), false), "error", "layer_ops.duplicate_not_a_folder");
}

TEST_F(LayerOpsTest, CanMergeDown_Cases)
{
    auto pic = make(64, 64);
    Layer* bottom = add(pic.get(), "bottom");
    Layer* end = add(pic.get(), "</Layer group>", layer_kind_folder_end);
    Layer* member = add(pic.get(), "member");
    Layer* folder = add(pic.get(), "f", layer_kind_open_folder);
    Layer* upper = add(pic.get(), "upper");
    Layer* top = add(pic.get(), "top");
    c_layer_ops* ops = get_layer_ops(pic.get());
    EXPECT_FALSE(ops->can_merge_down(bottom));  // nothing below
    EXPECT_FALSE(ops->can_merge_down(nullptr));
    EXPECT_FALSE(ops->can_merge_down(member));  // onto an end marker
    // The end marker has a plain layer below it, so it is refused for being an end marker.
    EXPECT_FALSE(ops->can_merge_down(end));
    EXPECT_FALSE(ops->can_merge_down(upper));   // onto a folder
    EXPECT_FALSE(ops->can_merge_down(folder));
    EXPECT_TRUE(ops->can_merge_down(top));
    upper->visible = 0;
    EXPECT_FALSE(ops->can_merge_down(top));
    // Visibility is restored first, so that the colour type is the one difference from the
    // accepted case above.
    upper->visible = 1;
    upper->color_type = layer_color_1bit;
    EXPECT_FALSE(ops->can_merge_down(top));
    // A refused merge reports failure through both entry points: false from merge_down and null
    // from apply_merge_down. The six layers stay.
    EXPECT_FALSE(ops->merge_down(member));
    EXPECT_EQ(pic->layer_count(), 6);
    EXPECT_EQ(ops->apply_merge_down(member), nullptr);
}

TEST_F(LayerOpsTest, MergeDown_UndoRestoresLowerBytesMaskAndOpacity)
{
    auto pic = make(100, 70);
    Layer* lower = add(pic.get(), "lower");
    Layer* upper = add(pic.get(), "upper");
    paint(lower, 0, 0, 20, 20, blue);
    // The painted area runs from x = 10 to 89 and so crosses the tile border at 64. The lower
    // layer's pixels end at 19, which leaves its second tile column empty.
    paint(upper, 10, 10, 80, 20, red);  // reaches a tile the lower layer lacks
    lower->mask = std::make_unique<LayerMask>(lower);
    ensure_tile(*lower->mask->tiles, 0, 0);
    // A mask value of 0 hides what it covers, so the lower layer's blue is masked out before the
    // merge. The merge works the mask into the pixels and then drops it.
    fill_mask_tile(lower->mask->tiles->tile_at(0, 0), 0);
    c_layer_ops* ops = get_layer_ops(pic.get());
    lower->opacity = 128;
    pic->rebuild_tree();
    const std::uint64_t before = composite_hash(pic.get());
    const std::uint32_t lower_pixel = pixel(lower, 5, 5);
    pic->set_current_layer(upper);

    ASSERT_TRUE(ops->merge_down(upper));
    EXPECT_EQ(describe(pic.get()), "lower*");
    // Two steps: the lower layer's opacity to 255 first, then the merge.
    ASSERT_EQ(records(pic.get()), 2);
    EXPECT_EQ(pic->undo_list.at(1)->kind, undo_kind_layer_opacity);
    EXPECT_EQ(pic->undo_list.back()->kind, undo_kind_merge_down);
    EXPECT_EQ(lower->opacity, 255);
    EXPECT_EQ(lower->mask, nullptr);
    // This pixel comes from the upper layer alone, in a tile the lower layer had to create for the
    // merge.
    EXPECT_EQ(pixel(lower, 80, 15), red);
    EXPECT_TRUE(tile_has_data(lower->base_tile(1, 0)));

    EXPECT_EQ(undo(pic.get()), undo_kind_merge_down);
    EXPECT_EQ(describe(pic.get()), "lower upper*");
    // The unmerge's opacity change joined the opacity step below it.
    EXPECT_EQ(records(pic.get()), 1);
    EXPECT_EQ(lower->opacity, 128);
    ASSERT_NE(lower->mask, nullptr);
    EXPECT_EQ(pixel(lower, 5, 5), lower_pixel);
    // The tile created by the merge must give up its buffer again, not just become transparent.
    EXPECT_FALSE(tile_has_data(lower->base_tile(1, 0)));
    EXPECT_EQ(composite_hash(pic.get()), before);
    // The second undo changes nothing visible.
    EXPECT_EQ(undo(pic.get()), undo_kind_layer_opacity);
    EXPECT_EQ(lower->opacity, 128);
    EXPECT_EQ(composite_hash(pic.get()), before);

    EXPECT_EQ(redo(pic.get()), undo_kind_layer_opacity);
    // Redoing the merge reports a kind of its own, different from the one its undo reported.
    EXPECT_EQ(redo(pic.get()), undo_kind_redo_merge_down);
    EXPECT_EQ(describe(pic.get()), "lower*");
    EXPECT_EQ(pixel(lower, 80, 15), red);
    EXPECT_EQ(lower->mask, nullptr);
}

// A plug-in merge that writes the upper alpha it was given into the blue
// byte and remembers its strides.
struct merge_call {
    int strides[3] = {};
    int count = 0;
};
// The merge function has no parameter for test data, so it leaves its result in this variable.
// Each call overwrites it, and the last one is what the test sees.
merge_call last_merge;

void recording_merge(uint8_t* out, const uint8_t*, const uint8_t*, const uint8_t* upper_alpha, const uint8_t*,
    int32_t upper_stride, int32_t lower_stride, int32_t bytes_per_pixel, int32_t, int32_t count, int32_t)
{
    last_merge = {{upper_stride, lower_stride, bytes_per_pixel}, count};
    for (int i = 0; i < count; ++i) {
        // Alpha is stepped by its own stride and the output by the pixel size, so the function
        // stays right if alpha is interleaved with colour. Byte 0 of an output pixel is blue.
        out[i * bytes_per_pixel] = upper_alpha[i * upper_stride];
        out[i * bytes_per_pixel + 3] = 255;
    }
}

TEST_F(LayerOpsTest, MergeDown_PluginMergeGetsContiguousScaledAlpha)
{
    auto pic = make(64, 64);
    Layer* lower = add(pic.get(), "lower");
    Layer* upper = add(pic.get(), "upper");
    paint(upper, 0, 0, 64, 64, red);
    c_blend_func_data entry;
    entry.merge = recording_merge;
    upper->blend_key = blend_plugin;
    upper->blend_func = &entry;
    upper->opacity = 128;
    // The blend fields and the opacity were written directly, so the tree is rebuilt before the
    // merge.
    pic->rebuild_tree();
    ASSERT_TRUE(get_layer_ops(pic.get())->merge_down(upper));
    // A stride of 1 means alpha arrives as a plain run of bytes, one per pixel, while colour keeps
    // 4 bytes per pixel. The count 4096 is 64 * 64, so a full tile is handed over in one call.
    EXPECT_EQ(last_merge.strides[0], 1);
    EXPECT_EQ(last_merge.strides[1], 1);
    EXPECT_EQ(last_merge.strides[2], 4);
    EXPECT_EQ(last_merge.count, 4096);
    // The painted alpha is 255 and the layer opacity 128, so the function must receive the table's
    // entry for 255, not the raw 255. It comes back through the blue byte.
    EXPECT_EQ(pixel(lower, 63, 63) & 0xFF, upper->opacity_table[255]);
}

TEST_F(LayerOpsTest, MergeDown_ClippedKeepsTheBaseShape)
{
    auto pic = make(128, 64);
    Layer* base = add(pic.get(), "base");
    Layer* clip = add(pic.get(), "clip");
    paint(base, 0, 0, 10, 10, blue);
    // The clipped layer covers both tiles, but its base has pixels just in the 10 by 10 corner.
    // After the merge red may appear there and nowhere else.
    paint(clip, 0, 0, 128, 64, red);
    clip->clipping = 1;
    pic->rebuild_tree();
    c_layer_ops* ops = get_layer_ops(pic.get());
    ASSERT_TRUE(ops->merge_down(clip));
    EXPECT_EQ(pixel(base, 5, 5), red);
    EXPECT_EQ(pixel(base, 20, 20) >> 24, 0u);  // outside the base's shape
    // The base has nothing in the second tile, so the merge must not leave a buffer there.
    EXPECT_FALSE(tile_has_data(base->base_tile(1, 0)));
}

TEST_F(LayerOpsTest, Flip_MirrorsOverTheWidthAndKeepsTheMaskInRegister)
{
    // The picture is 100 wide but its two tile columns hold 128 pixels. The flip maps x to 99 - x,
    // so 0 goes to 99, while 110 lies in a tile but outside the picture.
    auto pic = make(100, 70);
    Layer* a = add(pic.get(), "a");
    paint(a, 0, 0, 1, 1, red);
    paint(a, 110, 0, 1, 1, blue);  // beyond the picture's width: stays
    a->mask = std::make_unique<LayerMask>(a);
    ensure_tile(*a->mask->tiles, 0, 0);
    fill_mask_tile(a->mask->tiles->tile_at(0, 0), 255);
    {
        t_tile_w<64, 1> w(a->mask->tiles->tile_at(0, 0));
        w.pixels[0] = 7;  // mask at (0, 0) goes with the pixel
    }
    flip_layer_horizontal(pic.get(), a);
    EXPECT_EQ(pixel(a, 99, 0), red);
    EXPECT_EQ(pixel(a, 0, 0), 0u);
    EXPECT_EQ(pixel(a, 110, 0), blue);
    EXPECT_FALSE(tile_has_data(a->base_tile(0, 0)));  // emptied tile gives its buffer back
    ASSERT_NE(a->mask->tiles->tile_at(1, 0)->data, nullptr);
    {
        t_tile_r<64, 1> r(a->mask->tiles->tile_at(1, 0));
        // The marked mask value moves with its pixel to x = 99, which is column 35 of the second
        // tile.
        EXPECT_EQ(r.pixels[99 - 64], 7);
    }
    EXPECT_EQ(a->mask->tiles->tile_at(0, 0)->data, nullptr);  // all 255 again: unmasked
    ASSERT_EQ(records(pic.get()), 1);
    EXPECT_EQ(undo(pic.get()), undo_kind_flip_h);
    EXPECT_EQ(pixel(a, 0, 0), red);
    EXPECT_EQ(pixel(a, 110, 0), blue);
    {
        t_tile_r<64, 1> r(a->mask->tiles->tile_at(0, 0));
        ASSERT_NE(r.pixels, nullptr);
        EXPECT_EQ(r.pixels[0], 7);
    }

    flip_layer_vertical(pic.get(), a);
    // The height is 70, so row 0 goes to row 69. In the mask that is row 5 of the second tile row,
    // starting at byte 5 * 64 = 320.
    EXPECT_EQ(pixel(a, 0, 69), red);
    {
        t_tile_r<64, 1> r(a->mask->tiles->tile_at(0, 1));
        ASSERT_NE(r.pixels, nullptr);
        EXPECT_EQ(r.pixels[(69 - 64) * 64], 7);
    }
    undo(pic.get());
    EXPECT_EQ(pixel(a, 0, 0), red);

    // Refused during an open edit.
    pic->edit_tool_id = 2;
    flip_layer_horizontal(pic.get(), a);
    pic->edit_tool_id = 0;
    EXPECT_EQ(pixel(a, 0, 0), red);
    EXPECT_EQ(records(pic.get()), 0);
    (void)clear_white;
}

TEST_F(LayerOpsTest, Checks_RefuseRecordsThatNoLongerFit)
{
    auto pic = make(64, 64);
    add(pic.get(), "a");
    Layer* b = add(pic.get(), "b");
    c_layer_ops* ops = get_layer_ops(pic.get());
    ops->set_layer_opacity(b, 3);
    // The layer leaves the list behind the history's back.
    pic->layers->take(b);
    pic->rebuild_tree();
    // The check runs before anything is changed, so the failed undo keeps its record.
    EXPECT_THROW_REASON(undo(pic.get()), "error", "history.record_layer_gone");
    EXPECT_EQ(records(pic.get()), 1);  // the record stays
    // b returns to index 1, the place it was taken from.
    pic->layers->insert(1, b);

    // A detached layer whose index is out of range.
    UndoDelLayer far(std::make_unique<Layer>(pic.get()), 9);
    EXPECT_THROW_REASON(undo_handler_for(undo_kind_del_layer)->check(*pic, far), "error", "history.deleted_layer_misplaced");
    // A new layer that is already gone.
    UndoNewLayer gone(far.layer.get(), nullptr);
    EXPECT_THROW_REASON(undo_handler_for(undo_kind_new_layer)->check(*pic, gone), "error", "history.record_layer_gone");
}

}  // namespace
}  // namespace paint
