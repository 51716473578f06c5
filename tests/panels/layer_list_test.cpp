// The layer list: row sizes, the rows of nested folders, the parts of a row,
// its pixels, the mouse on each part, dragging titles, and how the list
// follows pictures and their layer events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config_file.h"
#include "image/document/pic_listener.h"
#include "image/blend/blend_key.h"
#include "image/layer/layer_list.h"
#include "image/layer/layer_ops.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "panels/layer_list.h"
#include "platform/gdi/raster.h"
#include "platform/user/window.h"
#include "platform/vcl/forms.h"
#include "app/command_dispatch.h"

namespace {

// Records the command open at each move and visibility change.
class layer_list_probe : public paint::PicListener {
public:
    // The probe listens from construction to destruction, and its destructor calls back into the
    // picture, so it must go out of scope while the picture still exists.
    explicit layer_list_probe(paint::Pic* pic) : PicListener("probe"), pic(pic) { pic->add_listener(this); }
    ~layer_list_probe() override { pic->remove_listener(this); }
    // The command id is read while the event is being sent, so the recorded value tells which
    // command was open at that moment. Comparing the whole vector with one id also proves that
    // there was exactly one event.
    void on_layer_moved(paint::Layer*) override { commands.push_back(pic->command_id); }
    void on_layer_changed(paint::Layer*, int) override { commands.push_back(pic->command_id); }
    void on_undo_pushed() override { pushed.push_back(pic->command_id); }
    paint::Pic* pic;
    std::vector<int> commands;
    std::vector<int> pushed;  // the command open at each undo record
};

class LayerList : public app_test::picture_app_fixture {
protected:
    // The form is built on the harness's application after the base fixture is set up, and
    // TearDown deletes it before the base fixture goes, so the windows exist only while the
    // application does.
    void SetUp() override
    {
        picture_app_fixture::SetUp();
        host = new TForm(&harness.app());
        host->SetBounds(0, 0, 300, 400);
        host->Show();
    }
    void TearDown() override
    {
        delete host;
        picture_app_fixture::TearDown();
    }
    // A picture of the given size, open and active, with layers named from
    // the bottom.
    paint::Pic* open_picture(int w, int h, const std::vector<const char*>& names)
    {
        // The picture and its view are raw allocations handed over to the application's open
        // lists. Both are entered there before the view is made active, because activation is what
        // the layer lists react to.
        auto* pic = new paint::Pic(paint::get_tile_mgr(), w, h);
        // Each name goes in at layer_count(), that is on top, and becomes current. {"A", "B", "C"}
        // gives index 0 = A, and leaves C at index 2 as the current layer. An empty list gives a
        // picture without layers.
        for (const char* name : names)
            pic->set_current_layer(pic->new_layer(pic->layer_count(), name));
        auto* v = new app_test::fake_view(pic);
        app()->open_pictures.push_back(pic);
        app()->open_views.push_back(v);
        app()->set_active_view(v);
        return pic;
    }
    TLayerCtrls* make_list(const char* owner = "", int height = 300)
    {
        auto* list = new TLayerCtrls(host);
        // The owner name chooses the settings key the thumbnail size comes from: "custom1" reads
        // "custom1.layer_thumbnail_size", an empty name the plain key. It is set before the first
        // layout so that the rows are sized by the right key.
        list->owner_name = owner;
        list->SetParent(host);
        list->SetBounds(0, 0, 250, height);
        list->arrange();
        return list;
    }
    // The names of the rows shown, top first.
    static std::string row_names(TLayerCtrls* list)
    {
        std::string out;
        // Row controls are reused, so some may have no layer or be hidden, and these are passed
        // over. Only rows that are bound at the present scroll position can appear, so callers use
        // this with lists short enough to fit.
        for (TLayerCtrl* row : list->rows)
            if (row->layer && row->Visible())
                out += std::string(row->layer->name.c_str()) + " ";
        return out;
    }
    static std::string layer_order(paint::Pic* pic)
    {
        // This reads the picture and not the list. It runs bottom first, the reverse of row_names,
        // and the end markers of folders are included with whatever names they have.
        std::string out;
        for (int i = 0; i < pic->layer_count(); ++i)
            out += std::string(pic->layer_at(i)->name.c_str()) + " ";
        return out;
    }
    // A press on the source title and moves onto the target title's point
    // (5, y), through the screen: the class library's drag.
    void press_and_drag(TLayerTitle* source, TLayerTitle* target, int y)
    {
        // The messages are handled after every step, so that the list sees a press, then a move of
        // 10 pixels still within the source, then the arrival at the target. The button stays
        // down: the caller decides where to release it or whether to cancel.
        harness.down(source, 5, 5);
        harness.run_pending();
        harness.move(source, 5, 15);
        harness.run_pending();
        harness.move(target, 5, y);
        harness.run_pending();
    }
    // A pixel of the list body as last drawn, at a title's point.
    static COLORREF title_pixel(TLayerTitle* title, int x, int y)
    {
        // The parts of a row are drawn into the one bitmap of the body, so the title's point is
        // carried over by way of screen coordinates. The bitmap holds the last drawing, so pending
        // paints must have run before the colour means anything.
        TLayerCtrls* list = title->row->list;
        const TPoint p = list->body->ScreenToClient(title->ClientToScreen(TPoint(x, y)));
        return GetPixel(list->body->bitmap->Canvas()->Handle(), p.x, p.y);
    }
    TForm* host = nullptr;
};

TEST_F(LayerList, ThumbnailAndRowSizesFollowThePictureShapeAndOwnerKey)
{
    // The longer side of the picture is scaled to the size and the shorter side follows; 2 pixels
    // are added to both. The row is 2 pixels higher than the thumbnail, but at least 20.
    struct size_case {
        const char* owner;
        int size, w, h;
        int thumb_w, thumb_h, row_h;
    };
    // Size 40 with 400 x 100 gives 40 x 10, so a thumbnail of 42 x 12, and 14 is raised to the
    // least row height of 20. For 148 x 74 the shorter side counts as 19 and not 20, hence 21 and
    // a row of 23. The last two cases show the bounds: 100000 acts as 100 and 1 as 20.
    const size_case cases[] = {
        {"", 40, 400, 100, 42, 12, 20},
        {"", 40, 100, 400, 12, 42, 44},
        {"", 40, 148, 74, 42, 21, 23},
        {"custom1", 60, 200, 150, 62, 47, 49},
        // A stored size outside the dialog's range is used at the bound.
        {"", 100000, 100, 100, 102, 102, 104},
        {"", 1, 100, 100, 22, 22, 24},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const AnsiString key = *c.owner ? AnsiString(c.owner) + ".layer_thumbnail_size" : "layer_thumbnail_size";
        get_layout_config()->set_value(key, AnsiString(std::to_string(c.size).c_str()));
        open_picture(c.w, c.h, {"a"});
        TLayerCtrls* list = make_list(c.owner);
        harness.run_pending();
        // The list is made after the picture became active, so it has heard no report of it. The
        // idle pass attaches it, and only then are there rows to measure.
        list->on_idle();
        ASSERT_NE(list->picture, nullptr);
        TLayerCtrl* row = list->rows[0];
        EXPECT_EQ(row->thumbnail->Width(), c.thumb_w);
        EXPECT_EQ(row->thumbnail->Height(), c.thumb_h);
        EXPECT_EQ(row->content_height, c.row_h);
        // The stored key is left as it is.
        EXPECT_EQ(get_layout_config()->get_int(key, 0), c.size);
        delete list;
        // Whichever key the case used is left at 40, so an extreme size does not carry over into a
        // later list.
        get_layout_config()->set_value(key, "40");
    }
}

TEST_F(LayerList, RowsFollowFoldersTopFirstWithoutEndMarkers)
{
    paint::Pic* pic = open_picture(200, 150, {"bottom"});
    // outer [ mid [ inner [ deep ] ] ] top
    paint::Layer* outer = pic->new_folder(1);
    outer->name = "outer";
    // A folder brings its end marker with it, directly below its contents. After new_folder(1) the
    // marker is at 1 and outer at 2, so inserting at 2 lands inside outer, at 3 inside mid and at
    // 4 inside inner. That makes nine layers, of which the three markers get no row.
    paint::Layer* mid = pic->new_folder(2);
    mid->name = "mid";
    paint::Layer* inner = pic->new_folder(3);
    inner->name = "inner";
    pic->new_layer(4, "deep");
    pic->new_layer(pic->layer_count(), "top");
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    EXPECT_EQ(row_names(list), "top outer mid inner deep bottom ");
    // "deep" lies in three folders and each level indents by 10 pixels.
    EXPECT_EQ(list->row_of_layer(pic->find_layer_by_name("deep"))->content_left, 30);

    // The button's handler is called directly, without going through the screen. Closing mid
    // removes inner and deep from the rows, while mid itself stays.
    list->row_of_layer(mid)->folder_button->on_left_down(5, 5, 0);
    EXPECT_EQ(mid->kind, paint::layer_kind_closed_folder);
    EXPECT_EQ(row_names(list), "top outer mid bottom ");
    // The row is looked up afresh, because closing the folder changed which control shows which
    // layer.
    list->row_of_layer(mid)->folder_button->on_left_down(5, 5, 0);
    EXPECT_EQ(row_names(list), "top outer mid inner deep bottom ");

    // Rows are made for the most layers seen and then reused.
    const int made = list->rows.size();
    // The list goes from six rows to three and back to six. Equal counts at the end show that the
    // smaller picture did not make the list add a second set of controls.
    paint::Pic* small = open_picture(100, 100, {"1", "2", "3"});
    list->set_picture(small);
    list->set_picture(pic);
    EXPECT_EQ(list->rows.size(), made);
    EXPECT_EQ(row_names(list), "top outer mid inner deep bottom ");
}

TEST_F(LayerList, PartsOfARowSitByClippingAndKind)
{
    paint::Pic* pic = open_picture(200, 150, {"a", "b"});
    paint::Layer* folder = pic->new_folder(2);
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    TLayerCtrl* a = list->row_of_layer(pic->find_layer_by_name("a"));
    // A 200 x 150 picture at size 40 scales to 40 x 30, so the thumbnail is 42 x 32 and the row
    // 34. The positions below rest on this height, so the test stops here if it differs.
    ASSERT_EQ(a->content_height, 34);
    EXPECT_EQ(a->eye->Left(), 1);
    EXPECT_EQ(a->eye->Top(), 9);
    // The parts follow one another from the left: the thumbnail starts at 17 and is 42 wide, which
    // puts the title at 59.
    EXPECT_EQ(a->thumbnail->Left(), 17);
    EXPECT_EQ(a->thumbnail->Top(), 1);
    EXPECT_EQ(a->title->Left(), 59);

    paint::Layer* b = pic->find_layer_by_name("b");
    // The clipping is changed after the list has attached, so the new positions come from the
    // layer event. Every part moves right by 6: the eye from 1 to 7, the title from 59 to 65.
    paint::get_layer_ops(pic)->set_layer_clipping(b, 1);
    TLayerCtrl* row = list->row_of_layer(b);
    EXPECT_EQ(row->eye->Left(), 7);
    EXPECT_EQ(row->title->Left(), 65);

    TLayerCtrl* f = list->row_of_layer(folder);
    // A folder has its button at 17 where other rows have the thumbnail, and as the button takes
    // less room the title starts at 37 instead of 59.
    EXPECT_FALSE(f->thumbnail->Visible());
    EXPECT_EQ(f->folder_button->Left(), 17);
    EXPECT_EQ(f->folder_button->Top(), 7);
    EXPECT_EQ(f->title->Left(), 37);
}

TEST_F(LayerList, AClippedCurrentSecondaryRowDrawsStripFrameAndRedBorder)
{
    paint::Pic* pic = open_picture(200, 150, {"a", "b"});
    paint::Layer* b = pic->find_layer_by_name("b");
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    // All three states are set with the list already attached, so the drawing also depends on the
    // list having followed these changes.
    paint::get_layer_ops(pic)->set_layer_clipping(b, 1);
    pic->set_current_layer(b);
    pic->set_secondary_layer(b);
    TLayerCtrl* row = list->row_of_layer(b);
    // The pixels below are given in row coordinates but read from the body's bitmap. The two agree
    // only because this row lies at the very top.
    ASSERT_EQ(row->Top(), 0);
    // The body is drawn at once into its bitmap, so the pixels can be read without handling any
    // messages.
    list->repaint_body();
    HDC dc = list->body->bitmap->Canvas()->Handle();
    const int w = row->Width(), h = row->Height();
    const int tx = row->title->Left(), ty = row->title->Top();
    struct pixel_case {
        int x, y;
        COLORREF colour;
    };
    // The strip is sampled at x = 3, within the 6 pixels that clipping adds before the eye. The
    // frame is dark at the left and top and light at the right and bottom. The secondary layer's
    // red border is 2 pixels wide, at tx and tx + 1, and the current layer's colour starts at tx +
    // 2.
    const pixel_case cases[] = {
        {3, 17, RGB(128, 128, 128)},
        {0, 20, RGB(20, 20, 20)},
        {w / 2, 0, RGB(20, 20, 20)},
        {w - 1, 0, RGB(240, 240, 240)},  // the title covers the rest of the right edge
        {w / 2, h - 1, RGB(240, 240, 240)},
        {tx, ty + 5, RGB(255, 0, 0)},
        {tx + 1, ty + 5, RGB(255, 0, 0)},
        {tx + 2, ty + 2, RGB(130, 130, 190)},
        {w - 3, ty + row->title->Height() - 3, RGB(130, 130, 190)},
        {w - 2, ty + 5, RGB(255, 0, 0)},
    };
    for (const pixel_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(GetPixel(dc, c.x, c.y), c.colour);
    }
}

TEST_F(LayerList, TitleTextMarksTypeVectorAndMask)
{
    paint::Pic* pic = open_picture(64, 64, {"a"});
    paint::Layer* a = pic->find_layer_by_name("a");
    struct text_case {
        std::uint8_t type, vector;
        const char* text;
    };
    // The last case fixes the order of the marks when both apply: the vector mark comes first,
    // then the colour depth, then the name.
    const text_case cases[] = {
        {paint::layer_color_full, 0, "a"},
        {paint::layer_color_1bit, 0, "1: a"},
        {paint::layer_color_8bit, 0, "8: a"},
        {paint::layer_color_full, 1, "v: a"},
        {paint::layer_color_8bit, 1, "v: 8: a"},
    };
    for (const text_case& c : cases) {
        // The fields are written directly and not through the layer operations, since title_text
        // works from the layer alone and needs no list, event or undo record.
        a->color_type = c.type;
        a->vector_flag = c.vector;
        EXPECT_EQ(std::string(TLayerTitle::title_text(a).c_str()), c.text);
    }
    a->mask = std::make_unique<paint::LayerMask>(a);
    EXPECT_EQ(std::string(TLayerTitle::title_text(a).c_str()), "v: 8: a [LM]");
    // The fields were changed without converting any pixels, so the layer is put back to its first
    // state before the picture is used or destroyed.
    a->mask.reset();
    a->color_type = paint::layer_color_full;
    a->vector_flag = 0;
}

TEST_F(LayerList, MousePressesOnTheParts)
{
    paint::Pic* pic = open_picture(200, 150, {"a", "b"});
    paint::Layer* a = pic->find_layer_by_name("a");
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    TLayerCtrl* row = list->row_of_layer(a);

    // A press alone makes the layer current. Releasing at the same point must count as a click and
    // leave the order as it was, not as a drop onto itself.
    row->title->on_left_down(5, 5, 0);
    EXPECT_EQ(pic->current_layer(), a);
    row->title->on_left_up(5, 5, 0);
    EXPECT_EQ(layer_order(pic), "a b ");

    row->title->on_right_down(5, 5, 0);
    EXPECT_EQ(pic->secondary_layer(), a);
    // A second right press on the layer that is already secondary clears the choice, so the button
    // works as a switch.
    row->title->on_right_down(5, 5, 0);
    EXPECT_EQ(pic->secondary_layer(), nullptr);

    {
        // The probe lives in its own block and is detached before the thumbnail presses. Its
        // events are compared before the undo, so whatever the undo reports cannot get into the
        // comparison.
        layer_list_probe probe(pic);
        const int records = pic->undo_list.size();
        row->eye->on_left_down(3, 3, 0);
        EXPECT_EQ(a->visible, 0);
        EXPECT_EQ(pic->undo_list.size(), records + 1);
        EXPECT_EQ(probe.commands, std::vector<int>{cmd::layer_visible});
        pic->undo();
        EXPECT_EQ(a->visible, 1);
    }

    // Only Alt or Ctrl loads the layer's alpha as the selection.
    const int before = pic->undo_list.size();
    row->thumbnail->on_left_down(3, 3, 0);
    EXPECT_EQ(pic->undo_list.size(), before);
    // The handler reads the modifier from the global key state, which is set around the press and
    // cleared directly afterwards so that no later press sees Alt held.
    key_state[key_state_alt] = 1;
    row->thumbnail->on_left_down(3, 3, 0);
    key_state[key_state_alt] = 0;
    EXPECT_EQ(pic->undo_list.size(), before + 1);
}

TEST_F(LayerList, DraggingATitleMovesItsLayerInOneUndoStep)
{
    struct drag_case {
        const char* from;
        const char* onto;
        bool upper;
        const char* order;  // bottom first
    };
    // The upper half drops above the target and the lower half below it. A on the upper half of C
    // gives B C A, and C on the lower half of A gives C A B. The last two cases change nothing: a
    // title dropped on itself, and B dropped below C, where it already is.
    const drag_case cases[] = {
        {"A", "C", true, "B C A "},
        {"C", "A", false, "C A B "},
        {"A", "A", true, "A B C "},
        {"B", "C", false, "A B C "},
    };
    for (const drag_case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " onto " + c.onto);
        paint::Pic* pic = open_picture(200, 150, {"A", "B", "C"});
        TLayerCtrls* list = make_list();
        list->set_picture(pic);
        layer_list_probe probe(pic);
        TLayerTitle* source = list->row_of_layer(pic->find_layer_by_name(c.from))->title;
        TLayerTitle* target = list->row_of_layer(pic->find_layer_by_name(c.onto))->title;
        const int records = pic->undo_list.size();
        // Both points lie well inside their half of the title: 2 pixels from the top, or on the
        // row h - 3, which is the first row of the lower bar.
        const int y = c.upper ? 2 : target->Height() - 3;
        press_and_drag(source, target, y);
        EXPECT_EQ(source->drag_source, 1);
        // A title dragged over itself is left out, because it is the source and not a drop target.
        if (target != source) {
            EXPECT_EQ(target->drop_mark, c.upper ? -1 : 1);
        }
        // The red bar: rows 0..1 for the upper half, h - 3 .. h - 2 for the
        // lower; the source draws none.
        const int h = target->Height();
        for (int row = 0; row < h; ++row) {
            // Every row of the title is checked, so a bar that is too thick, too thin or in the
            // wrong half fails. Red is also the border of a secondary layer, but no layer here is
            // secondary, so red can only be the bar.
            const bool bar = target != source && (c.upper ? row <= 1 : row >= h - 3 && row <= h - 2);
            EXPECT_EQ(title_pixel(target, 40, row) == RGB(255, 0, 0), bar) << "row " << row;
        }
        harness.up(target, 5, y);
        harness.run_pending();
        EXPECT_EQ(layer_order(pic), c.order);
        for (TLayerCtrl* row : list->rows)
            EXPECT_EQ(row->title->drop_mark, 0);
        EXPECT_EQ(source->drag_source, 0);
        // An unchanged order must leave no undo record, or the user would have an undo step that
        // does nothing. A real move makes one record and one move event, both under the move
        // command.
        if (std::string(c.order) == "A B C ") {
            EXPECT_EQ(pic->undo_list.size(), records);
        } else {
            EXPECT_EQ(pic->undo_list.size(), records + 1);
            EXPECT_EQ(probe.commands, std::vector<int>{cmd::layer_move});
            pic->undo();
            EXPECT_EQ(layer_order(pic), "A B C ");
        }
        // Lists follow the active picture, so this one is removed before the next case opens
        // another picture and makes its own list.
        delete list;
        // The clock moves on so that the next case's press is not taken together with this one.
        advance(1000);
    }
}

TEST_F(LayerList, AReleaseOverAnEyeOrEscapeMovesNothing)
{
    paint::Pic* pic = open_picture(200, 150, {"A", "B", "C"});
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    TLayerTitle* a = list->row_of_layer(pic->find_layer_by_name("A"))->title;
    TLayerCtrl* c = list->row_of_layer(pic->find_layer_by_name("C"));
    const int records = pic->undo_list.size();

    press_and_drag(a, c->title, 2);
    // Leaving the title for another part of the same row must take the mark away, since the eye is
    // not a place to drop on.
    harness.move(c->eye, 4, 4);
    harness.run_pending();
    EXPECT_EQ(c->title->drop_mark, 0);
    harness.up(c->eye, 4, 4);
    harness.run_pending();
    EXPECT_EQ(layer_order(pic), "A B C ");
    // The release happened over the eye but the press did not, so it must not switch the
    // visibility either.
    EXPECT_TRUE(c->layer->visible);

    advance(1000);
    press_and_drag(a, c->title, 2);
    // Escape ends the drag while the mouse button is still down. The mark and the source flag go
    // at once, and the release that follows over a valid title must then do nothing.
    harness.screen().key_down(VK_ESCAPE);
    harness.screen().key_up(VK_ESCAPE);
    harness.app().ProcessMessages();
    EXPECT_EQ(c->title->drop_mark, 0);
    EXPECT_EQ(a->drag_source, 0);
    harness.up(c->title, 5, 2);
    harness.run_pending();
    EXPECT_EQ(layer_order(pic), "A B C ");
    // The count was taken before both attempts, so this covers the release over the eye as well as
    // the cancelled drag.
    EXPECT_EQ(pic->undo_list.size(), records);
    delete list;
}

TEST_F(LayerList, AFolderMovesWholeAndNotIntoItself)
{
    paint::Pic* pic = open_picture(200, 150, {"A"});
    paint::Layer* folder = pic->new_folder(1);
    folder->name = "F";
    pic->new_layer(2, "in");  // between the end marker and the folder
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    // Bottom first this is A, the end marker, in, F. The order is kept as a string because the
    // test does not know the marker's name.
    const std::string start = layer_order(pic);
    TLayerTitle* f = list->row_of_layer(folder)->title;
    TLayerTitle* member = list->row_of_layer(pic->find_layer_by_name("in"))->title;
    // A folder dropped on its own member would end up inside itself, so the whole order, marker
    // included, must stay as it is.
    press_and_drag(f, member, 2);
    harness.up(member, 5, 2);
    harness.run_pending();
    EXPECT_EQ(layer_order(pic), start);

    advance(1000);
    TLayerTitle* a = list->row_of_layer(pic->find_layer_by_name("A"))->title;
    press_and_drag(f, a, a->Height() - 3);
    harness.up(a, 5, a->Height() - 3);
    harness.run_pending();
    // Dropping F below A moves marker, member and folder together, giving marker, in, F, A. The
    // marker's name is taken from the layer now at the bottom and put before the leading space;
    // the next check proves that this layer really is the marker.
    EXPECT_EQ(layer_order(pic), std::string(" in F A ").insert(0, pic->layer_at(0)->name.c_str()));
    EXPECT_TRUE(pic->layer_at(0)->is_folder_end());
}

TEST_F(LayerList, FollowsTheActivePictureAndDetachesOnDestruction)
{
    paint::Pic* first = open_picture(100, 100, {"x"});
    TLayerCtrls* list = make_list();
    // A list made before any report attaches in its idle pass.
    list->on_idle();
    EXPECT_EQ(list->picture, first);
    // This count includes the list itself, so the later checks can tell by the difference of one
    // whether it has detached.
    const int listeners = first->listener_count();

    paint::Pic* second = open_picture(100, 100, {"y", "z"});
    // No idle pass is needed here: the list already exists when the second picture becomes active
    // and hears of the change directly.
    EXPECT_EQ(list->picture, second);
    EXPECT_EQ(first->listener_count(), listeners - 1);
    // Events of the first picture reach nothing.
    first->new_layer(1, "w");
    EXPECT_EQ(row_names(list), "z y ");

    const int count = second->listener_count();
    // Activating the view that is already active must not add the list a second time, or later
    // events would reach it twice and one removal would leave an entry behind.
    app()->set_active_view(app()->open_views.back());
    EXPECT_EQ(second->listener_count(), count);
    delete list;
    // The destructor takes the list off the picture. Without that, the new layer below would send
    // an event to freed memory.
    EXPECT_EQ(second->listener_count(), count - 1);
    second->new_layer(0, "after");  // reaches no freed list
}

TEST_F(LayerList, RowsTakeTheListsNewWidth)
{
    paint::Pic* pic = open_picture(100, 100, {"a"});
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    // Only the bounds change; the picture is not set again. The rows must take their width from
    // the body, and the title must stretch to end exactly at its right edge.
    list->SetBounds(0, 0, 180, 300);
    EXPECT_EQ(list->rows[0]->content_width, list->body->ClientWidth());
    EXPECT_EQ(list->rows[0]->title->Left() + list->rows[0]->title->Width(), list->body->ClientWidth());
}

TEST_F(LayerList, MakingTheBottomLayerCurrentScrollsItIntoView)
{
    // A square picture at size 40 has rows of 44 pixels, so 500 layers are 22000 pixels high and
    // the bottom row starts at 21956, far outside a list of 300.
    std::vector<const char*> names(500, "n");
    paint::Pic* pic = open_picture(100, 100, names);
    TLayerCtrls* list = make_list("", 300);
    list->set_picture(pic);
    pic->set_current_layer(pic->layer_at(0));
    // The row is asked for only after the layer was made current, because controls are kept just
    // for the rows in view and the bottom layer had none before.
    TLayerCtrl* row = list->row_of_layer(pic->layer_at(0));
    EXPECT_GE(row->Top(), 0);
    EXPECT_LE(row->Top() + row->Height(), list->body->Height());
}

TEST_F(LayerList, AnEyeClickAndAMoveAreSeparateUndoSteps)
{
    paint::Pic* pic = open_picture(200, 150, {"A", "B", "C"});
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    TLayerCtrl* c = list->row_of_layer(pic->find_layer_by_name("C"));
    TLayerTitle* b = list->row_of_layer(pic->find_layer_by_name("B"))->title;
    harness.down(c->eye, 4, 4);
    harness.up(c->eye, 4, 4);
    harness.run_pending();
    EXPECT_FALSE(c->layer->visible);
    // Time passes between the click and the drag so that the second press starts a gesture of its
    // own.
    advance(1000);
    press_and_drag(b, c->title, 2);
    harness.up(c->title, 5, 2);
    harness.run_pending();
    EXPECT_EQ(layer_order(pic), "A C B ");
    // The program's undo command takes back the move alone, then the eye.
    paint::exec_cmd(cmd::undo);
    // After one undo the layer must still be hidden. If the click and the move had shared a
    // record, both would have come back together.
    EXPECT_EQ(layer_order(pic), "A B C ");
    EXPECT_FALSE(c->layer->visible);
    paint::exec_cmd(cmd::undo);
    EXPECT_TRUE(c->layer->visible);
    delete list;
}

TEST_F(LayerList, LayerEventsRepaintOnlyWhatTheyChange)
{
    paint::Pic* pic = open_picture(200, 150, {"a", "b"});
    paint::Layer* a = pic->find_layer_by_name("a");
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    paint::c_layer_ops* ops = paint::get_layer_ops(pic);
    const platform::surface_id surface = platform::window_surface_id(host->Handle());
    // What reaches the screen: painting, the contexts let go as in idle,
    // then one present.
    auto show = [&] {
        harness.run_pending();
        TControlCanvas::free_all();
        platform::present_windows();
    };
    // Everything pending is shown before counting starts, so the difference counts only what the
    // change itself brought to the screen. Zero means that nothing was presented, not merely that
    // the pixels were equal.
    auto presents_after = [&](const std::function<void()>& change) {
        show();
        const int before = harness.screen().surface(surface)->presents;
        change();
        show();
        return harness.screen().surface(surface)->presents - before;
    };
    // The option row shows these; the list draws none of them.
    EXPECT_EQ(presents_after([&] { ops->set_layer_opacity(a, 100); }), 0);
    EXPECT_EQ(presents_after([&] { ops->set_layer_blend_mode(a, paint::blend_multiply, nullptr); }), 0);
    EXPECT_EQ(presents_after([&] { ops->set_layer_protect(a, 1); }), 0);

    // A rename and a new thumbnail redraw the body; the screen gets only
    // the pixels that changed, which lie inside it.
    const TPoint origin = list->body->ClientToScreen(TPoint(0, 0));
    // The dirty rectangles are measured from the host's client corner, so the body's place is
    // worked out relative to that corner by way of the screen.
    const TPoint host_origin = host->ClientToScreen(TPoint(0, 0));
    const int body_left = origin.x - host_origin.x;
    const int body_top = origin.y - host_origin.y;
    EXPECT_GE(presents_after([&] { ops->set_layer_name(a, "renamed"); }), 1);
    // This is a reference to the surface's own record, so it is read here, before another present
    // can replace the contents.
    const std::vector<platform::rect_i>& dirty = harness.screen().surface(surface)->last_dirty;
    ASSERT_FALSE(dirty.empty());
    EXPECT_GE(dirty[0].left, body_left);
    EXPECT_GE(dirty[0].top, body_top);
    EXPECT_LE(dirty[0].right, body_left + list->body->Width());
    EXPECT_LE(dirty[0].bottom, body_top + list->body->Height());
    // The body is painted again for a new thumbnail: one of the same pixels
    // shows nothing new, one of a tile turned opaque black reaches the
    // screen.
    EXPECT_EQ(presents_after([&] { list->pic_ui.on_layer_thumbnail(a); }), 0);
    {
        // The pixels are written straight into the tile and no layer event is sent, so the list
        // learns of the change only through the thumbnail update below. The writer's block ends
        // before that update reads the tile.
        auto* tile = a->base_tile(0, 0);
        paint::get_tile_mgr()->alloc(tile);
        paint::t_tile_w<64, 4> w(tile);
        for (int i = 0; i < 64 * 64; ++i) {
            unsigned char* p = w.pixels + i * 4;
            p[0] = p[1] = p[2] = 0;
            p[3] = 255;
        }
    }
    // The first check called the list's own handler with unchanged pixels. This one goes through
    // the layer's thumbnail update, so it also covers the way from the layer to the list.
    EXPECT_GE(presents_after([&] {
        std::int32_t budget = 1000;
        std::uint8_t done = 1;
        a->update_thumbnail(budget, done, a->thumbnail_level + 1);
    }), 1);

    // Clipping lays that row's parts out again: its eye moves to 7.
    TLayerCtrl* row = list->row_of_layer(a);
    EXPECT_EQ(row->eye->Left(), 1);
    EXPECT_GE(presents_after([&] { ops->set_layer_clipping(a, 1); }), 1);
    EXPECT_EQ(row->eye->Left(), 7);
    delete list;
}

TEST_F(LayerList, AnEyePressRepaintsItsRowWhereOnlyTheEyeDraws)
{
    paint::Pic* pic = open_picture(200, 150, {"a", "b", "c"});
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    const platform::surface_id surface = platform::window_surface_id(host->Handle());
    // The order matters: painting first, then the drawing contexts are released, and only then is
    // the result presented.
    auto show = [&] {
        harness.run_pending();
        TControlCanvas::free_all();
        platform::present_windows();
    };
    show();
    TLayerCtrl* row = list->row_of_layer(pic->find_layer_by_name("b"));
    harness.down(row->eye, 4, 4);
    harness.up(row->eye, 4, 4);
    show();
    EXPECT_FALSE(row->layer->visible);
    // The row's window took the repaint, and only the row.
    const std::vector<platform::rect_i>& dirty = harness.screen().surface(surface)->last_dirty;
    // There must be exactly one rectangle, and it must match the row in place and size. Repainting
    // the whole body or a neighbouring row would change its bounds.
    ASSERT_EQ(dirty.size(), 1u);
    const TPoint at = host->ScreenToClient(row->ClientToScreen(TPoint(0, 0)));
    EXPECT_EQ(dirty[0].left, at.x);
    EXPECT_EQ(dirty[0].top, at.y);
    EXPECT_EQ(dirty[0].right - dirty[0].left, row->Width());
    EXPECT_EQ(dirty[0].bottom - dirty[0].top, row->Height());
    // The eye drew on the row's window; the rest shows the body's drawing.
    const TPoint eye(row->eye->Left() + row->eye->Width() / 2, row->eye->Top() + row->eye->Height() / 2);
    EXPECT_EQ(platform::read_window_pixel(row->Handle(), eye.x, eye.y), COLORREF(RGB(255, 255, 255)));
    // In the row's own window this colour stays wherever the row draws nothing. The same title is
    // white on the presented surface below, which shows that the body's drawing comes through
    // there.
    EXPECT_EQ(platform::read_window_pixel(row->Handle(), row->title->Left() + 20, 10), COLORREF(RGB(3, 2, 1)));
    const TPoint title = host->ScreenToClient(row->title->ClientToScreen(TPoint(60, 10)));
    EXPECT_EQ(harness.screen().presented_pixel(surface, title.x, title.y), COLORREF(RGB(255, 255, 255)));
    delete list;
}

TEST_F(LayerList, ThumbnailPressesLoadTheLayersAlphaByModifier)
{
    // Layer "a" is opaque (200) at (1, 1), "b" at (5, 5); b's alpha is the
    // selection before each press on a's thumbnail.
    struct alpha_case {
        // The two points tell the outcomes apart: a's alpha counts only at (1, 1) and b's only at
        // (5, 5), so replaced, combined and untouched selections all give different pairs.
        const char* name;
        bool alt, shift, ctrl;
        int at_a, at_b;  // the selection afterwards at (1, 1) and (5, 5)
        bool recorded;
    };
    // Before each press the selection is 0 at (1, 1) and 255 at (5, 5). Replacing it with a's
    // alpha gives 200 and 0; the maximum of both gives 200 and 255.
    const alpha_case cases[] = {
        {"plain", false, false, false, 0, 255, false},
        {"Alt replaces", true, false, false, 200, 0, true},
        {"Alt+Shift takes the maximum", true, true, false, 200, 255, true},
        {"Ctrl replaces", false, false, true, 200, 0, true},
    };
    paint::Pic* pic = open_picture(64, 64, {"a", "b"});
    for (const char* name : {"a", "b"}) {
        paint::Layer* layer = pic->find_layer_by_name(name);
        auto* tile = layer->base_tile(0, 0);
        paint::get_tile_mgr()->alloc(tile);
        paint::t_tile_w<64, 4> w(tile);
        // The tile is cleared first so that a single pixel has alpha. With 4 bytes a pixel and
        // alpha last, the point (1, 1) starts at byte (64 + 1) * 4 = 260 and (5, 5) at (320 + 5) *
        // 4 = 1300.
        std::fill(w.pixels, w.pixels + 64 * 64 * 4, 0);
        const int at = name[0] == 'a' ? 1 : 5;
        unsigned char* p = w.pixels + (at * 64 + at) * 4;
        p[3] = name[0] == 'a' ? 200 : 255;
    }
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    TLayerThumbnail* thumbnail = list->row_of_layer(pic->find_layer_by_name("a"))->thumbnail;
    for (const alpha_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is put back before each case, because the previous press may have replaced
        // it. This comes before the record count and the probe, so its own undo record is not
        // counted.
        pic->select_from_layer_alpha(pic->find_layer_by_name("b"), false);
        layer_list_probe probe(pic);
        const int records = pic->undo_list.size();
        key_state[key_state_alt] = c.alt;
        key_state[key_state_shift] = c.shift;
        key_state[key_state_ctrl] = c.ctrl;
        thumbnail->on_left_down(3, 3, 0);
        key_state[key_state_alt] = key_state[key_state_shift] = key_state[key_state_ctrl] = 0;
        EXPECT_EQ(pic->selection->at(1, 1), c.at_a);
        EXPECT_EQ(pic->selection->at(5, 5), c.at_b);
        EXPECT_EQ(pic->undo_list.size(), records + (c.recorded ? 1 : 0));
        // The presses change the selection and not a layer, so the records pushed are compared and
        // not the layer events. The empty vector is written out because both arms of the
        // conditional need the same type.
        EXPECT_EQ(probe.pushed, c.recorded ? std::vector<int>{cmd::layer_alpha_to_selection} : std::vector<int>{});
    }
    delete list;
}

// A list of thousands of layers keeps row controls for one view only and
// binds them to the layers in view as it scrolls.
class LayerListOfThousands : public LayerList {
protected:
    static constexpr int layers = 10000;
    // A 200 x 150 picture of layers named by their index from the bottom,
    // with a folder holding "in" at the bottom of the list: the list's
    // last rows are "in", the folder and layer "0".
    paint::Pic* open_many()
    {
        paint::Pic* pic = open_picture(200, 150, {});
        // The layers are put straight into the layer list, and the tree is rebuilt once after the
        // loop instead of once for each of the 10000.
        for (int i = 0; i < layers; ++i)
            pic->layers->new_layer_at(i)->name = AnsiString(std::to_string(i).c_str());
        pic->rebuild_tree();
        // Index 1 lies just above layer "0": the end marker goes to 1 and the folder to 2, and
        // adding "in" at 2 puts it between them. The marker counts in layer_count() but gets no
        // row.
        paint::Layer* folder = pic->new_folder(1);
        folder->name = "F";
        pic->new_layer(2, "in");
        pic->set_current_layer(pic->layer_at(pic->layer_count() - 1));
        return pic;
    }
    // The listed layer at a place in the list, top first.
    static paint::Layer* layer_at_row(TLayerCtrls* list, int index) { return list->listed.at(unsigned(index)); }
    // Every row in view shows the layer its place stands for, and the rows
    // in view cover the body.
    static void expect_rows_match_view(TLayerCtrls* list)
    {
        const int h = list->row_height, view = list->body->Height();
        std::vector<bool> covered(unsigned(view), false);
        for (TLayerCtrl* row : list->rows) {
            if (!row->layer || !row->Visible() || row->Height() == 0)
                continue;
            // The place in the list is worked out from the position alone. With rows of 34 and a
            // scroll of 5, the first row has Top -5 and gives place 0.
            const int index = (row->Top() + list->scroll_y) / h;
            SCOPED_TRACE("row at " + std::to_string(row->Top()));
            // The division above rounds down, so a row that is a few pixels off would still give a
            // plausible place. Working back to the exact position catches that.
            EXPECT_EQ(row->Top(), index * h - list->scroll_y);
            EXPECT_EQ(row->layer, layer_at_row(list, index));
            EXPECT_EQ(row->content_left, row->layer->depth * 10);
            EXPECT_EQ(list->row_of_layer(row->layer), row);
            // Rows at the edges may be partly outside the body, so only their visible lines are
            // marked.
            for (int y = std::max(0, row->Top()); y < std::min(view, row->Top() + row->Height()); ++y)
                covered[unsigned(y)] = true;
        }
        const int filled = int(std::count(covered.begin(), covered.end(), true));
        // When the end of the list lies within the view, only the pixels down to the last row can
        // be covered. The product is taken in 64 bits because it grows with the number of layers.
        const int shown = int(std::min<std::int64_t>(view, std::int64_t(list->listed.size()) * h - list->scroll_y));
        EXPECT_EQ(filled, shown);
    }
};

TEST_F(LayerListOfThousands, ScrollingBindsTheRowsInViewAndMakesNoMore)
{
    paint::Pic* pic = open_many();
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    // The 10000 plain layers plus "F" and "in" are listed; the folder's end marker is not.
    ASSERT_EQ(int(list->listed.size()), layers + 2);
    const int h = list->row_height, view = list->body->Height();
    ASSERT_EQ(h, 34);
    // At most one row is cut off at each end of the view. In a body 300 pixels high, 300 / 34 = 8,
    // so up to 10 rows can show at once.
    const int most_rows = view / h + 2;
    EXPECT_LE(int(list->rows.size()), most_rows);
    EXPECT_EQ(list->content_height, (layers + 2) * h);
    EXPECT_EQ(list->vbar->extent, (layers + 2) * h);
    // This is the furthest scroll position, where the last row ends at the bottom of the body.
    // Offsets past it must be brought back to it.
    const int end = list->content_height - view;
    // Offsets: the top, part of a row, whole rows, the middle, the end and
    // past it, and back to the top.
    for (const int y : {0, 5, h, 3 * h, 5000 * h + 7, end - 1, end, end + 500, 17, 0}) {
        SCOPED_TRACE("scrolled to " + std::to_string(y));
        list->scroll_to_y(y);
        EXPECT_EQ(list->scroll_y, std::clamp(y, 0, end));
        expect_rows_match_view(list);
        EXPECT_LE(int(list->rows.size()), most_rows);
    }
    // A scroll bar drag goes the same way.
    list->vbar->scroll_box_to(2500 * h + 3);
    expect_rows_match_view(list);
    // The offset is 3 pixels into row 2500, so that row is still partly in view and must be held
    // by the first control.
    EXPECT_EQ(list->rows[0]->layer, layer_at_row(list, 2500));

    // A taller list makes the rows it now needs, and no more.
    list->SetBounds(0, 0, 250, 390);
    expect_rows_match_view(list);
    EXPECT_LE(int(list->rows.size()), list->body->Height() / h + 2);
    // The taller body needs more controls than the old limit allowed, so this shows that new ones
    // were really made and that the gap was not merely left empty.
    EXPECT_GT(int(list->rows.size()), most_rows);
    delete list;
}

TEST_F(LayerListOfThousands, ARowFarDownWorksOnItsOwnLayer)
{
    paint::Pic* pic = open_many();
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    const int h = list->row_height;
    list->scroll_to_y(9000 * h);
    paint::Layer* target = layer_at_row(list, 9003);
    // The top row is layer "9999", and each row further down is one less until the folder is
    // reached, so row 9003 is layer "996".
    ASSERT_EQ(std::string(target->name.c_str()), std::to_string(layers - 1 - 9003));
    TLayerCtrl* row = list->row_of_layer(target);
    ASSERT_NE(row, nullptr);

    // The eye, through the screen: that layer alone is hidden, in one step.
    harness.down(row->eye, 4, 4);
    harness.up(row->eye, 4, 4);
    harness.run_pending();
    EXPECT_FALSE(target->visible);
    // All layers of the picture are counted, hidden or not in view. A control that still acted on
    // a layer it had shown earlier would hide the wrong one.
    int hidden = 0;
    for (int i = 0; i < pic->layer_count(); ++i)
        hidden += !pic->layer_at(i)->visible;
    EXPECT_EQ(hidden, 1);
    pic->undo();
    EXPECT_TRUE(target->visible);

    // A title press makes its layer current and keeps it in view; the body
    // draws the current colour on that row and the rows bound there.
    advance(1000);
    // The row is looked up again before and after the press, because undo and a change of the
    // current layer may bind the controls anew.
    row = list->row_of_layer(target);
    harness.down(row->title, 5, 5);
    harness.up(row->title, 5, 5);
    harness.run_pending();
    EXPECT_EQ(pic->current_layer(), target);
    row = list->row_of_layer(target);
    ASSERT_NE(row, nullptr);
    expect_rows_match_view(list);
    EXPECT_EQ(title_pixel(row->title, 30, 3), RGB(130, 130, 190));
    // One whole row further: the controls stay where they were, bound one
    // layer on, and the body is drawn again for them.
    const TPoint at = list->body->ScreenToClient(row->title->ClientToScreen(TPoint(30, 3)));
    // After scrolling by exactly one row the same point shows the next layer, which is not current
    // and so white. The current layer's colour must have moved up by h. A body that was not
    // redrawn would still show it at the old point.
    list->scroll_to_y(list->scroll_y + h);
    harness.run_pending();
    expect_rows_match_view(list);
    HDC dc = list->body->bitmap->Canvas()->Handle();
    EXPECT_EQ(GetPixel(dc, at.x, at.y), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, at.x, at.y - h), RGB(130, 130, 190));

    // Dragging one title far down onto another moves that layer.
    advance(1000);
    // Rows one and three below the scroll position are used, so that neither is the row that may
    // be cut off at the top.
    paint::Layer* moved = layer_at_row(list, list->scroll_y / h + 1);
    paint::Layer* onto = layer_at_row(list, list->scroll_y / h + 3);
    TLayerTitle* from = list->row_of_layer(moved)->title;
    TLayerTitle* to = list->row_of_layer(onto)->title;
    press_and_drag(from, to, 2);
    harness.up(to, 5, 2);
    harness.run_pending();
    // The drop was on the upper half, so the moved layer lies directly above the target, which is
    // one index higher because indices count from the bottom.
    EXPECT_EQ(pic->layer_index(moved), pic->layer_index(onto) + 1);
    delete list;
}

TEST_F(LayerListOfThousands, AFolderAtTheEndClosesAndTheCurrentLayerIsRevealed)
{
    paint::Pic* pic = open_many();
    TLayerCtrls* list = make_list();
    list->set_picture(pic);
    list->scroll_to_y(list->content_height);
    paint::Layer* folder = pic->find_layer_by_name("F");
    // The names come from the list's own sequence of layers and not from the row controls, so they
    // do not depend on what is in view.
    auto last_names = [&] {
        std::string out;
        for (auto it = list->listed.end() - 3; it != list->listed.end(); ++it)
            out += std::string((*it)->name.c_str()) + " ";
        return out;
    };
    EXPECT_EQ(last_names(), "F in 0 ");
    list->row_of_layer(folder)->folder_button->on_left_down(5, 5, 0);
    EXPECT_EQ(folder->kind, paint::layer_kind_closed_folder);
    EXPECT_EQ(last_names(), "1 F 0 ");
    // A layer inside a closed folder is no longer listed, so no control may still claim to show
    // it.
    EXPECT_EQ(list->row_of_layer(pic->find_layer_by_name("in")), nullptr);
    expect_rows_match_view(list);
    // Closing the folder makes the list one row shorter while it is scrolled to its end. The
    // offset must come back to the new end, or an empty strip would show below the last row.
    EXPECT_EQ(list->scroll_y, list->content_height - list->body->Height());

    // Making a layer far up current scrolls to it.
    for (const int index : {7777, 0, 4242, layers}) {
        SCOPED_TRACE(index);
        // With the folder closed there are 10001 rows, so the last of these indices, 10000, is the
        // bottom row, layer "0". The order of the jumps makes the list scroll both up and down.
        paint::Layer* layer = layer_at_row(list, index);
        pic->set_current_layer(layer);
        // No messages are handled in between: making the layer current must scroll the list and
        // bind a row to it before the call returns.
        TLayerCtrl* row = list->row_of_layer(layer);
        ASSERT_NE(row, nullptr);
        EXPECT_GE(row->Top(), 0);
        EXPECT_LE(row->Top() + row->Height(), list->body->Height());
        expect_rows_match_view(list);
    }
    delete list;
}

}  // namespace
