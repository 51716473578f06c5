// The tone-curve and HSV dialogs through their commands: the tables built
// from the curves, commit and cancel, and the hue bars.
#include <gtest/gtest.h>

#include <memory>

#include "app/paint_app.h"
#include "dialog_fixture.h"
#include "dialogs/tone_curve_form.h"
#include "foundation/command_ids.h"
#include "image/document/doc_fixture.h"
#include "image/document/doc_hash.h"
#include "image/filter/filter.h"

namespace dialogs_test {
namespace {

// Checks the path from a curve through the preview filter's tables to the layer's pixels, for the
// tone-curve and the HSV dialog. The handlers run while the dialog is open, which is when
// app()->preview_filter exists; they copy tables and flags into locals, because the filter is gone
// once the command returns. The fixture's layer is one flat grey, so the result of a committed
// curve can be read from a single table entry. The clamping of curve values and the filling of the
// hue bars are also tested without a dialog.
class ToneCurves : public dialog_fixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since new_picture and the tile manager depend on what it
        // sets up.
        dialog_fixture::SetUp();
        picture = new_picture(64, 64);
        layer = picture->current_layer();
        // Opaque grey 128 everywhere.
        doc_fixture::fill_tile_with(paint::get_tile_mgr(), layer->base_tile(0, 0), [](int, int, unsigned char* p) {
            p[0] = p[1] = p[2] = 128;
            p[3] = 255;
        });
    }
    paint::c_tone_curve_form& form() { return set_of<paint::tone_curve_set>()->form; }
    // Lifts the current curve's midpoint to 0.75.
    static void lift_midpoint(sgui::TSplineCtrl* spline)
    {
        // An untouched curve passes through (0.5, 0.5), so the press lands on it and the drag
        // lifts that point to 0.75, or about 191 of 255. The control converts the coordinates
        // itself, so the size of the plot does not matter.
        spline->press(spline->point_x_to_pixel(0.5), spline->point_y_to_pixel(0.5));
        spline->drag_to(spline->point_x_to_pixel(0.5), spline->point_y_to_pixel(0.75));
    }
    std::vector<unsigned char> pixel(int x, int y)
    {
        unsigned char p[4];
        doc_fixture::tile_pixel(layer->base_tile(0, 0), x, y, p);
        return {p[0], p[1], p[2], p[3]};
    }
    static bool identity(const std::uint8_t* table)
    {
        for (int i = 0; i < 256; ++i)
            if (table[i] != i)
                return false;
        return true;
    }

    paint::Pic* picture = nullptr;
    paint::Layer* layer = nullptr;
};

TEST_F(ToneCurves, Untouched_OkCommitsAnUnchangedLayerWithIdentityTables)
{
    const auto before = doc_hash::pixel_hash(*picture);
    // OK adds one undo record even when no pixel changes.
    const auto records = picture->undo_list.size();
    bool tables_identity = false;
    std::string caption;
    answer("トーンカーブ", [&](TForm* f) {
        paint::Filter* filter = app()->preview_filter;
        caption = f->Caption().c_str();
        // The test for null comes first, so a missing filter fails the expectation below instead
        // of crashing the handler.
        tables_identity = filter && identity(filter->master) && identity(filter->red) && identity(filter->alpha);
        click(nth<TButton>(f, 0));
    });
    paint::exec_cmd(cmd::tone_curve);
    EXPECT_EQ(caption, "トーンカーブ");
    EXPECT_TRUE(tables_identity);
    EXPECT_EQ(picture->undo_list.size(), records + 1);
    EXPECT_EQ(doc_hash::pixel_hash(*picture), before);
    EXPECT_EQ(app()->preview_filter, nullptr);
}

TEST_F(ToneCurves, LiftedMaster_TablesAndOkOrCancel)
{
    // The dialog has no default or cancel button: its buttons end it.
    for (const bool applied : {false, true}) {
        // Cancel runs first and must leave the grey at 128, which is where the OK pass starts. In
        // the other order the second pass would begin with the lifted grey.
        SCOPED_TRACE(applied);
        std::uint8_t master[256] = {}, alpha[256] = {};
        answer("トーンカーブ", [&](TForm* f) {
            lift_midpoint(form().form_object->Spline);
            paint::Filter* filter = app()->preview_filter;
            // Copied now, because the filter does not outlive the dialog.
            std::copy(filter->master, filter->master + 256, master);
            std::copy(filter->alpha, filter->alpha + 256, alpha);
            click(nth<TButton>(f, applied ? 0 : 1));
        });
        paint::exec_cmd(cmd::tone_curve);
        EXPECT_EQ(master[0], 0);
        EXPECT_EQ(master[255], 255);
        EXPECT_GT(master[128], 128);
        EXPECT_EQ(alpha[0], 0);
        for (int i = 1; i < 256; ++i)
            ASSERT_EQ(alpha[i], i) << i;
        // On OK a grey of 128 is looked up in the master table and becomes master[128]. Alpha
        // stays 255 because the alpha table is still the identity.
        const unsigned char want = applied ? master[128] : 128;
        EXPECT_EQ(pixel(10, 20), (std::vector<unsigned char>{want, want, want, 255}));
        EXPECT_EQ(pixel(63, 63), (std::vector<unsigned char>{want, want, want, 255}));
    }
}

TEST_F(ToneCurves, ChannelChoiceSelectsACurveWithoutChangingATable)
{
    bool master_identity = false, green_identity = false, other_curve = false;
    answer("トーンカーブ", [&](TForm* f) {
        TToneCurveFormObject* o = form().form_object;
        screen().expect_popup(2);  // "緑"
        harness.down(o->ChannelBox, o->ChannelBox->Width() - 6, 8);
        harness.up(o->ChannelBox, o->ChannelBox->Width() - 6, 8);
        // Looks in a later step, after the popup's choice has reached the channel box. Item 2 must
        // select curves[2], and choosing a curve must leave the tables alone.
        screen().after(1, [&, o, f] {
            other_curve = o->Spline->current == o->Spline->curves[2];
            paint::Filter* filter = app()->preview_filter;
            master_identity = identity(filter->master);
            green_identity = identity(filter->green);
            click(nth<TButton>(f, 1));
        });
    });
    paint::exec_cmd(cmd::tone_curve);
    EXPECT_TRUE(other_curve);
    EXPECT_TRUE(master_identity);
    EXPECT_TRUE(green_identity);
}

TEST_F(ToneCurves, AnOvershootingSplineIsClampedTo255And0)
{
    c_tone_curve curve;
    // Steep turns make the spline swing past both ends.
    for (auto [x, y] : {std::pair{0.3, 1.0}, {0.4, 0.0}, {0.5, 1.0}, {0.6, 0.0}})
        curve.spline->add_point(x, y);
    // The curve has to be solved after its last point is added and before it is evaluated.
    curve.spline->solve();
    bool above = false, below = false;
    for (int i = 0; i < 256; ++i) {
        // The raw value is not limited: 1.1 would give 280.5 and must come out as 255, while -0.1
        // would give -25.5 and must come out as 0.
        const double raw = curve.spline->evaluate(i / 255.0) * 255;
        const int out = paint::c_tone_curve_form::curve_output(curve, i);
        ASSERT_GE(out, 0);
        ASSERT_LE(out, 255);
        if (raw > 255) {
            above = true;
            EXPECT_EQ(out, 255) << i;
        }
        if (raw < 0) {
            below = true;
            EXPECT_EQ(out, 0) << i;
        }
    }
    // Without these two checks the test would also pass on a curve that never leaves the range.
    EXPECT_TRUE(above);
    EXPECT_TRUE(below);
}

TEST_F(ToneCurves, Hsv_HueTableStaysIdentityUntilTheHueCurveChanges)
{
    bool hue_identity_at_start = false, hue_identity_after = false, value_identity = false;
    int saturation_mid = 0;
    answer("トーンカーブ HSV", [&](TForm* f) {
        TToneCurveFormObject* o = form().form_object;
        paint::Filter* filter = app()->preview_filter;
        // The hue table has 360 entries with values up to 359, so the 256-entry byte check of
        // identity() cannot serve here.
        auto hue_identity = [filter] {
            for (int i = 0; i < 360; ++i)
                if (filter->hue[i] != i)
                    return false;
            return true;
        };
        hue_identity_at_start = o->Spline->curves[0]->count == 360 && hue_identity();
        // Curve 0 is hue and curve 1 is saturation. Lifting curve 1 must change neither the hue
        // table nor the value table.
        o->Spline->select_curve(1);
        lift_midpoint(o->Spline);
        hue_identity_after = hue_identity();
        // sv holds two tables of 256 entries end to end: saturation first, then value from entry
        // 256.
        saturation_mid = filter->sv[128];
        value_identity = identity(filter->sv + 256);
        click(nth<TButton>(f, 1));
    });
    paint::exec_cmd(cmd::tone_curve_hsv);
    EXPECT_TRUE(hue_identity_at_start);
    EXPECT_TRUE(hue_identity_after);
    EXPECT_GT(saturation_mid, 128);
    EXPECT_TRUE(value_identity);
}

TEST_F(ToneCurves, Hsv_HueBarsBesideTheCurveEditor)
{
    // 12 wide: black, then red to yellow, green, cyan and blue.
    c_dib24 row;
    ASSERT_TRUE(row.create(12, 1));
    paint::c_tone_curve_form::fill_hue_bar(row, true);
    auto colour = [](const c_dib24& dib, int x, int y) {
        // The bitmap stores blue, green, red, while RGB() takes red first.
        const BYTE* p = dib.pixel_ptr(x, y);
        return RGB(p[2], p[1], p[0]);
    };
    EXPECT_EQ(colour(row, 0, 0), RGB(0, 0, 0));
    // 12 pixels for 360 degrees make 30 degrees each: pixel 2 is 60, yellow, and pixel 8 is 240,
    // blue. Pixel 0 is black instead of red.
    EXPECT_EQ(colour(row, 2, 0), RGB(255, 255, 0));
    EXPECT_EQ(colour(row, 4, 0), RGB(0, 255, 0));
    EXPECT_EQ(colour(row, 6, 0), RGB(0, 255, 255));
    EXPECT_EQ(colour(row, 8, 0), RGB(0, 0, 255));
    // 12 high, from the top: red, blue, cyan, green, yellow.
    c_dib24 column;
    ASSERT_TRUE(column.create(1, 12));
    paint::c_tone_curve_form::fill_hue_bar(column, false);
    EXPECT_EQ(colour(column, 0, 0), RGB(255, 0, 0));
    // The hue runs backwards down the column: row 4 is 360 - 4 × 30 = 240 degrees, blue, and row
    // 10 is 60 degrees, yellow.
    EXPECT_EQ(colour(column, 0, 4), RGB(0, 0, 255));
    EXPECT_EQ(colour(column, 0, 6), RGB(0, 255, 255));
    EXPECT_EQ(colour(column, 0, 8), RGB(0, 255, 0));
    EXPECT_EQ(colour(column, 0, 10), RGB(255, 255, 0));

    // In the dialog: under and left of the plot, inside the margins, and on
    // the screen as filled.
    TRect spline, across, down;
    COLORREF shown_green = 0;
    answer("トーンカーブ HSV", [&](TForm* f) {
        paint::c_tone_curve_form& d = form();
        spline = d.form_object->Spline->BoundsRect();
        across = d.horizontal_bar->BoundsRect();
        down = d.vertical_bar->BoundsRect();
        // Pending work and a repaint come before the pixel is read, or the screen might not show
        // the bars yet.
        harness.run_pending();
        f->Repaint();
        // A third of the way across is 120 degrees, green; 5 rows down is the middle of the
        // 10-pixel bar.
        const int x = across.Left + across.Width() / 3;
        shown_green = screen().presented_pixel(platform::window_surface_id(f->Handle()), x, across.Top + 5);
        click(nth<TButton>(f, 1));
    });
    paint::exec_cmd(cmd::tone_curve_hsv);
    const int m = 10;  // the curve editor's margins
    EXPECT_EQ(across.Left, spline.Left + m);
    EXPECT_EQ(across.Top, spline.Bottom);
    // The bar loses the margin on both sides, 20 pixels in total, so its hues line up with the
    // plot above it.
    EXPECT_EQ(across.Width(), spline.Width() - 2 * m);
    EXPECT_EQ(across.Height(), 10);
    EXPECT_EQ(down.Left, spline.Left - 10);
    EXPECT_EQ(down.Top, spline.Top + m);
    EXPECT_EQ(down.Height(), spline.Height() - 2 * m);
    // About a third across: green, with at most a trace of red.
    EXPECT_LT(GetRValue(shown_green), 16);
    // Rounding can put the sample just before 120 degrees. Between yellow and green only red still
    // varies, so green must be full and blue must be zero.
    EXPECT_EQ(GetGValue(shown_green), 255);
    EXPECT_EQ(GetBValue(shown_green), 0);
}

}  // namespace
}  // namespace dialogs_test
