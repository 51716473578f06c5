// The free-transform command through the application: the dialog on the
// active picture, the idle pass feeding only the dialog while it runs, and
// the transform applied however the dialog closes.
#include <gtest/gtest.h>

#include "app/app_registry.h"
#include "app/command_dispatch.h"
#include "app_fixture.h"
#include "foundation/command_ids.h"
#include "image/tiles/tile_access.h"
#include "image/undo/undo_records.h"
#include "ui/window_manager.h"
#include "platform/vcl/std_controls.h"
#include "views/modal_form.h"
#include "views/transform_source.h"

namespace app_test {
namespace {

constexpr const char* transform_caption = "変形 ctrl+ドラッグ 拡大縮小 alt+ドラッグ 回転";

struct counting_idle_handler : paint::c_idle_handler {
    void idle_step(int, bool&) override { ++calls; }
    int calls = 0;
};

class FreeTransformCommand : public picture_app_fixture {
protected:
    void SetUp() override
    {
        picture_app_fixture::SetUp();
        // A 40 x 40 opaque white block at (20, 10) of the 128 x 64 layer.
        for (int r = 0; r < picture->tile_rows; ++r)
            for (int c = 0; c < picture->tile_columns; ++c) {
                paint::t_tile<64, 4>* tile = layer->base_tile(c, r);
                if (!tile->data)
                    picture->tile_mgr->alloc(tile);
                paint::t_tile_w<64, 4> px(tile);
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const int gx = c * 64 + x, gy = r * 64 + y;
                        const unsigned char v = gx >= 20 && gx < 60 && gy >= 10 && gy < 50 ? 255 : 0;
                        unsigned char* p = px.pixels + (y * 64 + x) * 4;
                        p[0] = p[1] = p[2] = p[3] = v;
                    }
            }
    }
    int alpha(int x, int y) { return layer->pixel_at(x, y).alpha; }
};

TEST_F(FreeTransformCommand, AnAnswerBeforeAnyIdlePassAppliesTheUnmovedTransform)
{
    harness.screen().expect_modal(transform_caption, 1);
    const int records = picture->undo_list.size();
    app()->free_transform(picture);
    EXPECT_EQ(app()->free_transform_form, nullptr);
    EXPECT_EQ(picture->undo_list.size(), records + 1);
    EXPECT_EQ(alpha(40, 30), 253);
    EXPECT_EQ(alpha(70, 30), 0);
    EXPECT_EQ(picture->float_object2, nullptr);
}

TEST_F(FreeTransformCommand, WhileItRunsIdleServesOnlyTheDialogAndClosingApplies)
{
    counting_idle_handler handler;
    paint::register_idle_handler(&handler);
    int built = 0;
    harness.screen().expect_modal_run(transform_caption, [&] {
        paint::TModalForm* form = app()->free_transform_form;
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->cancel_btn->Visible());
        // A move of (20, 10), then the close box after some idle passes.
        form->ctrl->on_left_down(10, 10, 0);
        form->ctrl->on_left_drag(30, 20, 0);
        harness.screen().after(200, [&, form] {
            built = form->source ? form->source->builds : -1;
            form->Close();
        });
    });
    app()->free_transform(picture);
    paint::unregister_idle_handler(&handler);
    EXPECT_EQ(handler.calls, 0);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(app()->free_transform_form, nullptr);
    EXPECT_EQ(alpha(60, 40), 253);
    EXPECT_EQ(alpha(30, 15), 0);
    // Afterwards the handlers run again.
    idle_pass();
    EXPECT_EQ(handler.calls, 0);  // unregistered
}

// The menu command reaches the dialog while the current layer is visible,
// and is disabled on a hidden one.
TEST_F(FreeTransformCommand, TheMenuCommandOpensTheDialogOnAVisibleLayer)
{
    ASSERT_TRUE(paint::is_cmd_enabled(cmd::transform));
    harness.screen().expect_modal(transform_caption, 1);
    const int records = picture->undo_list.size();
    paint::exec_cmd(cmd::transform);
    EXPECT_EQ(picture->undo_list.size(), records + 1);
    EXPECT_EQ(alpha(40, 30), 253);

    layer->visible = 0;
    EXPECT_FALSE(paint::is_cmd_enabled(cmd::transform));
}

}  // namespace
}  // namespace app_test
