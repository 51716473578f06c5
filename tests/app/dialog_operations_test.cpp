// The picture operations around modal dialogs: the crop to the selection,
// the canvas resize and its failure message, the tone-curve filters with
// cancel and with a failing dialog, the selection fill through the engine,
// and a dialog command whose dialog nobody registered.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/command_dispatch.h"
#include "app/dialog_operations.h"
#include "app/dialog_registry.h"
#include "app_fixture.h"
#include "brush/color_mgr.h"
#include "foundation/command_ids.h"
#include "foundation/settings/setting_values.h"
#include "image/bitmap/bitmap.h"
#include "image/document/doc_fixture.h"
#include "image/document/doc_hash.h"
#include "image/filter/filter.h"
#include "views/canvas_view.h"

namespace app_test {
namespace {

// A selection of the picture's selection-window size with the one rectangle.
void dialog_ops_select_box(paint::Pic* pic, int left, int top, int right, int bottom)
{
    const int w = (pic->width + 63) / 64 * 64, h = (pic->height + 63) / 64 * 64;
    paint::c_bitmap<unsigned char> mask(w, h, paint::c_bitmap<unsigned char>::zeroed);
    mask.fill_box(left, top, right, bottom, 255);
    pic->set_selection(mask);
}

class DialogOperations : public picture_app_fixture {
protected:
    void TearDown() override
    {
        paint::clear_dialog_registry();
        picture_app_fixture::TearDown();
    }
    // A fresh picture of the size, made active in place of the fixture's.
    paint::Pic* active_picture_of(int width, int height)
    {
        auto* page = new paint::Pic(paint::get_tile_mgr(), width, height);
        page->set_current_layer(page->new_layer(0, "a"));
        app()->open_pictures.push_back(page);
        view->picture_ = page;
        return page;
    }
    // Opaque grey 128 over the layer's first tile.
    void paint_grey()
    {
        doc_fixture::fill_tile_with(paint::get_tile_mgr(), layer->base_tile(0, 0), [](int, int, unsigned char* p) {
            p[0] = p[1] = p[2] = 128;
            p[3] = 255;
        });
    }
    // A dialog that previews an inverting curve, then ends with the answer
    // (or throws when answer is 0).
    static int preview_inverted(paint::Filter* filter, int answer)
    {
        for (int i = 0; i < 256; ++i)
            filter->master[i] = std::uint8_t(255 - i);
        for (int i = 0; i < 512; ++i)
            filter->sv[i] = std::uint8_t(255 - i % 256);
        filter->invalidate();
        bool finished = false;
        while (!finished) {
            std::int32_t budget = 1000000;
            finished = true;
            filter->preview_step(budget, finished);
        }
        if (answer == 0)
            throw std::runtime_error("dialog failed");
        return answer;
    }
};

TEST_F(DialogOperations, CropToTheSelectionBounds)
{
    const struct {
        int left, top, right, bottom;  // the selected box, right and bottom excluded
        int width_after, height_after;
    } cases[] = {
        {10, 20, 11, 21, 1, 1},      // one pixel: margins -10, -20, -89, -79
        {0, 0, 100, 100, 100, 100},  // the whole canvas: nothing to do
        {5, 6, 15, 40, 10, 34},
    };
    for (const auto& c : cases) {
        paint::Pic* page = active_picture_of(100, 100);
        dialog_ops_select_box(page, c.left, c.top, c.right, c.bottom);
        const std::size_t records = page->undo_list.size();
        paint::exec_cmd(cmd::crop_to_selection);
        EXPECT_EQ(page->width, c.width_after) << c.left;
        EXPECT_EQ(page->height, c.height_after) << c.left;
        EXPECT_EQ(page->undo_list.size(), records + (c.width_after == 100 ? 0u : 1u)) << c.left;
    }
    // Without a selection the command is off and the slot does nothing.
    paint::Pic* page = active_picture_of(100, 100);
    page->deselect();
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::crop_to_selection));
    app()->crop_to_selection(page);
    EXPECT_EQ(page->width, 100);
}

TEST_F(DialogOperations, CanvasResizeReportsARefusal)
{
    const struct {
        int left, top, right, bottom;
        bool refused;
        int width_after, height_after;
    } cases[] = {
        {0, 0, 0, 0, false, 128, 64},
        {-128, 0, 0, 0, true, 128, 64},
        {0, -40, 0, -24, true, 128, 64},
        {2, 3, 4, 5, false, 134, 72},
    };
    for (const auto& c : cases) {
        if (c.refused)
            harness.screen().expect_message_box("キャンバスサイズ変更失敗", 1);
        paint::resize_canvas_or_report(picture, c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(harness.screen().expectations_left(), 0u);
        EXPECT_EQ(picture->width, c.width_after);
        EXPECT_EQ(picture->height, c.height_after);
    }
}

TEST_F(DialogOperations, FilterKeepsThePixelsUnlessTheDialogSaysOk)
{
    paint_grey();
    const std::uint64_t before = doc_hash::pixel_hash(*picture);
    const struct {
        bool hsv;
        int answer;  // 0: the dialog throws
        bool changed;
    } cases[] = {{true, 2, false}, {true, 0, false}, {false, 0, false}, {false, 1, true}};
    for (const auto& c : cases) {
        const std::size_t records = picture->undo_list.size();
        auto run = [&] {
            paint::run_filter_dialog(picture, c.hsv, [&](paint::Filter* f) { return preview_inverted(f, c.answer); });
        };
        if (c.answer == 0) {
            EXPECT_THROW(run(), std::runtime_error);
        } else {
            run();
        }
        EXPECT_EQ(doc_hash::pixel_hash(*picture) != before, c.changed) << c.hsv << c.answer;
        EXPECT_EQ(picture->undo_list.size(), records + (c.changed ? 1u : 0u));
        EXPECT_EQ(app()->preview_filter, nullptr);
    }
    picture->undo();
    EXPECT_EQ(doc_hash::pixel_hash(*picture), before);
}

// The dialog set a failing tone-curve dialog makes: the dispatcher shows
// its error once, and the layer is as before.
class throwing_curve_set : public paint::dialog_set {
public:
    void execute(int command) override
    {
        paint::run_filter_dialog(paint::get_active_pic(), command == cmd::tone_curve_hsv,
                                 [](paint::Filter* f) { return preview_and_throw(f); });
    }
    static int preview_and_throw(paint::Filter* filter)
    {
        for (int i = 0; i < 256; ++i)
            filter->master[i] = std::uint8_t(255 - i);
        filter->invalidate();
        throw std::runtime_error("dialog failed");
    }
};

TEST_F(DialogOperations, DialogCommandsReportAFailureOnce)
{
    paint_grey();
    const doc_hash::state before = doc_hash::snapshot(*picture);
    // Nothing registered: the command is there but its dialog is not.
    for (int id : {cmd::canvas_size, cmd::tone_curve, cmd::tone_curve_hsv}) {
        EXPECT_TRUE(paint::is_cmd_enabled(id)) << std::hex << id;
        harness.screen().expect_message_box("Unknown Error", 1);
        paint::exec_cmd(id);
        EXPECT_EQ(harness.screen().expectations_left(), 0u) << std::hex << id;
    }
    paint::register_dialog_set({cmd::tone_curve, cmd::tone_curve_hsv},
                               [] { return std::unique_ptr<paint::dialog_set>(new throwing_curve_set); });
    harness.screen().expect_message_box("Unknown Error", 1);
    paint::exec_cmd(cmd::tone_curve_hsv);
    EXPECT_EQ(harness.screen().expectations_left(), 0u);
    EXPECT_EQ(doc_hash::snapshot(*picture), before);
    EXPECT_EQ(picture->width, 128);
    EXPECT_EQ(picture->command_id, 0);
    // The filters need a visible layer.
    layer->visible = 0;
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::tone_curve));
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::tone_curve_hsv));
    EXPECT_TRUE(paint::is_cmd_enabled(cmd::canvas_size));
    layer->visible = 1;
}

// The fill command needs the real canvas view, which paints through the
// engine.
class SelectionFill : public app_fixture {
protected:
    void SetUp() override
    {
        start();
        paint::preset_image_width = 128;
        paint::preset_image_height = 128;
        paint::preset_image_resolution = 72;
        paint::exec_cmd(cmd::new_image_from_preset);
        pic = paint::get_active_pic();
        ASSERT_NE(pic, nullptr);
        ASSERT_NE(paint::active_canvas_view(), nullptr);
    }
    std::vector<unsigned char> pixel(int x, int y)
    {
        unsigned char p[4];
        doc_fixture::tile_pixel(pic->current_layer()->base_tile(x / 64, y / 64), x % 64, y % 64, p);
        return {p[0], p[1], p[2], p[3]};
    }
    paint::Pic* pic = nullptr;
};

TEST_F(SelectionFill, FillsTheSelectionInOneUndoStep)
{
    paint::get_color_mgr()->set_select_rgb(RGB(200, 10, 20));
    dialog_ops_select_box(pic, 10, 10, 30, 20);
    const std::uint64_t before = doc_hash::pixel_hash(*pic);
    const std::size_t records = pic->undo_list.size();
    ASSERT_TRUE(paint::is_cmd_enabled(cmd::fill));
    paint::exec_cmd(cmd::fill);
    EXPECT_EQ(pic->undo_list.size(), records + 1);
    EXPECT_EQ(pixel(15, 15), (std::vector<unsigned char>{20, 10, 200, 255}));
    EXPECT_EQ(pixel(40, 15)[3], 0);
    EXPECT_EQ(pixel(15, 25)[3], 0);
    pic->undo();
    EXPECT_EQ(doc_hash::pixel_hash(*pic), before);
    // A hidden layer is not filled.
    pic->current_layer()->visible = 0;
    app()->fill_selection(pic);
    EXPECT_EQ(doc_hash::pixel_hash(*pic), before);
}

}  // namespace
}  // namespace app_test
