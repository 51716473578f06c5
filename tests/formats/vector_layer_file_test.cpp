// Vector-layer files: the brush record written against the previous brush,
// scaling to the canvas read into, brush sources, versions, the replay's
// restoring of brush and colour, round trips, failed saves and damaged
// files that leave the layer as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "brush/params/brush_param_table.h"
#include "brush/sources/tip_sources.h"
#include "formats/vector_formats_fixture.h"
#include "formats/vector_layer_file.h"
#include "image/vector/vec_path.h"
#include "platform/core/text_encoding.h"
#include "support/throw_reason.h"
#include "support/ui_harness.h"

namespace paint {
namespace {

// The tests write strokes into vector-layer files and check exact byte counts, the values read
// back and the state left after replay or failure. Strokes are made by add_stroke from the
// fixture's current brush, so a test changes that brush between calls to give strokes different
// settings. Writers run through written, which returns their bytes; those bytes, whole or altered,
// go back in through load_into for the full load or read_contents for reading alone. Both use the
// same file path, so each call replaces the file of the one before.
class VectorLayerFileTest : public vector_formats_fixture::vector_formats_test {
protected:
    // The bytes a writer puts into a stream.
    template <class F>
    std::string written(F write)
    {
        const std::string path = dir.file("bytes.bin");
        {
            // The block ends the stream's life before the file is read back, so its bytes are
            // complete by then.
            c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
            write(&stream);
            stream.flush();
        }
        std::string bytes;
        platform::read_whole_file(path.c_str(), bytes);
        return bytes;
    }
    // A stroke along (x0, y) .. (x1, y) with a copy of the current brush.
    c_pen_points* add_stroke(Layer* layer, double x0, double x1, double y, std::int16_t red = 0)
    {
        auto* stroke = new c_pen_points;
        // Five evenly spaced points, both ends included: 100 to 300 gives 100, 150, 200, 250, 300.
        // The size formulas below rely on there being five.
        for (int i = 0; i <= 4; ++i)
            stroke->add_point(x0 + (x1 - x0) * i / 4, y, 4096, 0);
        // A clone, so later changes to the current brush do not reach strokes already made.
        stroke->brush.reset(brush().clone_brush());
        stroke->color[2] = red;
        // Has to follow the last add_point, since the bounds depend on the points.
        stroke->update_bounds();
        layer->strokes.push_back(stroke);
        return stroke;
    }
    std::string fv_path() { return dir.file("layer.fv"); }
    // Reads the file into the layer; raises what the reader raises.
    void load_into(Pic* pic, Layer* layer, const std::string& bytes)
    {
        platform::write_whole_file(fv_path().c_str(), bytes);
        load_vector_layer_file(fv_path().c_str(), pic, layer);
    }
    fv_contents read_contents(Pic* pic, const std::string& bytes)
    {
        platform::write_whole_file(fv_path().c_str(), bytes);
        // Reads without touching a layer or replaying anything; pic only supplies the canvas that
        // coordinates are scaled to.
        c_read_stream stream(new TFileStream(fv_path().c_str(), fmOpenRead));
        return read_fv_strokes(pic, &stream);
    }
};

// The bytes of the numeric parameters of one record.
std::size_t numeric_bytes()
{
    std::size_t n = 0;
    // One leading byte per parameter, plus 8 bytes for a double, 4 for a signed or unsigned
    // integer and none for other views.
    for (const c_brush_param_info& info : brush_numeric_params())
        n += 1 + (info.view == view_double ? 8 : info.view == view_unsigned || info.view == view_signed ? 4 : 0);
    return n;
}

TEST_F(VectorLayerFileTest, BrushRecordWritesChangesOnlyButEveryNumericParameter)
{
    c_brush a, b;
    // Made equal to a, so that the second record has no differences to write.
    b.copy_from(a);
    const std::string first = written([&](c_write_stream* s) { write_brush_record(&a, nullptr, s); });
    const std::string same = written([&](c_write_stream* s) { write_brush_record(&b, &a, s); });
    // The same brush again: numeric parameters, the end mark and "the same
    // source" twice.
    EXPECT_EQ(same.size(), numeric_bytes() + 3);
    EXPECT_EQ(same.substr(same.size() - 3), std::string("\xff\x00\x00", 3));
    std::size_t strings = 0;
    // A string takes a leading byte, a 4-byte length and its bytes.
    for (const c_brush_param_info_s& info : brush_string_params())
        strings += 1 + 4 + a.get_string_param(info.id).str().size();
    // The blend mode is stored in the legacy encoding, so its length is measured after conversion,
    // unlike the string parameters above.
    const std::size_t blend = platform::encode_legacy_text(a.blend_mode.str()).size();
    EXPECT_EQ(first.size(), 5 + (1 + 4 + blend) + 5 + 2 + 5 + strings + numeric_bytes() + 3);
    EXPECT_EQ(first[0], 1) << "the size comes first";
    // After the end mark come the two brush sources: ff stands for none, where the shorter record
    // has 00 for the same as before.
    EXPECT_EQ(first.substr(first.size() - 3), std::string("\xff\xff\xff", 3)) << "no tip, no texture";
    // A changed size alone adds its five bytes.
    b.size = a.size + 1;
    EXPECT_EQ(written([&](c_write_stream* s) { write_brush_record(&b, &a, s); }).size(), same.size() + 5);

    // Three strokes of one brush in a file: the first record is the long one.
    auto pic = make_pic(128, 80);
    Layer* layer = add_vector_layer(pic.get());
    for (int i = 0; i < 3; ++i)
        add_stroke(layer, 10, 100, 10 + 20 * i);
    const std::string file = written([&](c_write_stream* s) { write_fv(pic.get(), layer, s); });
    // A stroke holds two point lists, each a 4-byte count and five points of 13 bytes: three
    // floats and one byte more. That is 2 x 69 = 138, and 145 with the 7 other fixed bytes.
    const std::size_t points = 2 * (4 + 5 * 13), stroke_fixed = points + 6 + 1;
    // 20 bytes of file header, then three strokes. Only the first has no previous brush to refer
    // to, so it carries the full record and the other two the short one.
    EXPECT_EQ(file.size(), 20 + 3 * stroke_fixed + first.size() + 2 * same.size());
    // The magic word and version 1 as a 4-byte integer, low byte first.
    EXPECT_EQ(file.substr(0, 8), std::string("fvec\x01\0\0\0", 8));
}

TEST_F(VectorLayerFileTest, ReadingScalesToTheCanvas)
{
    auto from = make_pic(1000, 1000);
    Layer* layer = add_vector_layer(from.get());
    brush().set_size(12, false);
    c_pen_points* stroke = add_stroke(layer, 100, 300, 400);
    stroke->path = std::make_unique<vec::Path>();
    // The two handles differ from the anchor on both axes, so a point that is left unscaled or
    // scaled on the wrong axis shows up.
    auto* item = new vec::c_path_item;
    item->anchor = {100, 400};
    item->in = {90, 410};
    item->out = {110, 390};
    item->pressure[0] = 0.25;
    item->flag = 0;
    stroke->path->items.push_back(item);
    const std::string bytes = written([&](c_write_stream* s) { write_fv(from.get(), layer, s); });

    // From 1000 x 1000 to 500 x 2000, x is halved and y doubled: the last point (300, 400) becomes
    // (150, 800).
    auto into = make_pic(500, 2000);
    fv_contents contents = read_contents(into.get(), bytes);
    ASSERT_TRUE(contents.read);
    ASSERT_EQ(contents.strokes.size(), 1u);
    const c_pen_points* read = contents.strokes[0].get();
    EXPECT_DOUBLE_EQ(read->points.at(4)->x, 150);
    EXPECT_DOUBLE_EQ(read->points.at(4)->y, 800);
    EXPECT_DOUBLE_EQ(read->curve_points.at(0)->x, 50);
    // Pressure and brush size are not coordinates and must come through unscaled.
    EXPECT_DOUBLE_EQ(read->points.at(0)->pressure, 4096);
    EXPECT_DOUBLE_EQ(dynamic_cast<const c_brush*>(read->brush.get())->size, 12);
    ASSERT_TRUE(read->path);
    const vec::c_path_item* back = read->path->items.at(0);
    EXPECT_DOUBLE_EQ(back->anchor.x, 50);
    // The incoming handle's y of 410 doubles to 820, and the outgoing handle's x of 110 halves to
    // 55.
    EXPECT_DOUBLE_EQ(back->in.y, 820);
    EXPECT_DOUBLE_EQ(back->out.x, 55);
    EXPECT_DOUBLE_EQ(back->pressure[0], 0.25);
    EXPECT_EQ(back->flag, 0);
}

TEST_F(VectorLayerFileTest, ABrushBitmapFollowedByNoneReadsBackAsNone)
{
    brushes.add_brush_bitmap_source("tip_a", dir.file("tip_a.bmp").c_str(), "/");
    BrushBitmapSource* tip = brushes.find_brush_bitmap("tip_a", "/");
    ASSERT_NE(tip, nullptr);
    auto pic = make_pic(64, 64);
    Layer* layer = add_vector_layer(pic.get());
    // The three strokes take the three ways a source can be written: a new one, the same as
    // before, and none after one. The last must not inherit the tip of the stroke before it.
    brush().tip = tip;
    add_stroke(layer, 1, 10, 1);
    add_stroke(layer, 1, 10, 2);
    brush().tip = nullptr;
    add_stroke(layer, 1, 10, 3);
    fv_contents contents =
        read_contents(pic.get(), written([&](c_write_stream* s) { write_fv(pic.get(), layer, s); }));
    ASSERT_EQ(contents.strokes.size(), 3u);
    EXPECT_EQ(dynamic_cast<const c_brush*>(contents.strokes[0]->brush.get())->tip, tip);
    EXPECT_EQ(dynamic_cast<const c_brush*>(contents.strokes[1]->brush.get())->tip, tip);
    EXPECT_EQ(dynamic_cast<const c_brush*>(contents.strokes[2]->brush.get())->tip, nullptr);
    brush().tip = nullptr;
}

TEST_F(VectorLayerFileTest, RoundTripReplaysWithoutUndoAndRestoresBrushAndColour)
{
    auto pic = make_pic(128, 80);
    Layer* layer = add_vector_layer(pic.get());
    // The end points are exact in binary, so storing them as floats loses nothing. The colour has
    // 16 bits per channel, 0x7F00 being 0x7F in 8 bits.
    add_stroke(layer, 10.25, 100.5, 20.125, std::int16_t(0x7F00));
    brush().set_size(9, false);
    add_stroke(layer, 20, 90, 50);
    ASSERT_EQ(save_vector_layer_file(fv_path().c_str(), pic.get(), layer), 1);

    // The same canvas size as the source, so coordinates can be compared without scaling.
    auto into = make_pic(128, 80);
    Layer* target = add_vector_layer(into.get());
    // Kept as a pointer, because the replay must bring back the very same brush object and not
    // just an equal one.
    c_brush* current = &brush();
    load_vector_layer_file(fv_path().c_str(), into.get(), target);
    ASSERT_EQ(target->strokes.size(), 2);
    for (int s = 0; s < 2; ++s) {
        const c_pen_points* a = layer->strokes.at(unsigned(s));
        const c_pen_points* b = target->strokes.at(unsigned(s));
        ASSERT_EQ(b->points.size(), a->points.size());
        for (int i = 0; i < a->points.size(); ++i) {
            // Compared as floats, the precision the file keeps.
            EXPECT_FLOAT_EQ(float(b->points.at(unsigned(i))->x), float(a->points.at(unsigned(i))->x));
            EXPECT_FLOAT_EQ(float(b->points.at(unsigned(i))->y), float(a->points.at(unsigned(i))->y));
        }
        EXPECT_EQ(std::memcmp(b->color, a->color, sizeof a->color), 0);
        EXPECT_FLOAT_EQ(float(dynamic_cast<const c_brush*>(b->brush.get())->size),
            float(dynamic_cast<const c_brush*>(a->brush.get())->size));
        EXPECT_NE(b->object, nullptr) << "drawn again";
    }
    // The first stroke drew in its own red.
    EXPECT_EQ(stroke_pixel(target->strokes.at(0), 50, 20)[2], 0x7F);
    // Loading must not leave an undo step, even though the replay draws each stroke.
    EXPECT_FALSE(into->can_undo());
    EXPECT_EQ(brushes.current_brush(), current);
    const Rgb colour = colours.get_select_rgb();
    // Packs the three channels into one number, so a single comparison covers the 10, 20, 30 set
    // by the fixture.
    EXPECT_EQ(colour.r + (colour.g << 8) + (colour.b << 16), 10 + (20 << 8) + (30 << 16));
}

TEST_F(VectorLayerFileTest, AFailedReplayPutsTheStrokesBackAndRestoresTheBrush)
{
    auto pic = make_pic(128, 80);
    Layer* layer = add_vector_layer(pic.get());
    add_stroke(layer, 10, 100, 10);
    // The next two strokes clone the failing type. The replay therefore breaks at the second
    // stroke, with one already drawn and one still to come.
    brush().slots[bp_brush_type].i = vector_formats_fixture::failing_stroke_type::id;
    add_stroke(layer, 10, 100, 30);
    add_stroke(layer, 10, 100, 50);
    // The current brush is made good again, so the failure comes from the strokes' own brushes.
    brush().slots[bp_brush_type].i = vector_formats_fixture::recording_type_id;
    c_brush* current = &brush();
    EXPECT_THROW(replay_vector_layer(layer), Exception);
    EXPECT_EQ(layer->strokes.size(), 3) << "nothing is lost with the document";
    EXPECT_EQ(brushes.current_brush(), current);
    const Rgb colour = colours.get_select_rgb();
    EXPECT_EQ(colour.r, 10);
}

TEST_F(VectorLayerFileTest, FailedSaveReportsZeroAndKeepsTheOldFile)
{
    auto pic = make_pic(64, 64);
    Layer* layer = add_vector_layer(pic.get());
    add_stroke(layer, 1, 10, 1);
    // The folder does not exist, so the file cannot be created; the caller gets 0 and no
    // exception.
    EXPECT_EQ(save_vector_layer_file(dir.file("missing/x.fv").c_str(), pic.get(), layer), 0);
    platform::write_whole_file(fv_path().c_str(), "old");
    // The save fails while an older file is in place, which must not have been emptied or replaced
    // by then.
    EXPECT_EQ(save_vector_layer_file(fv_path().c_str(), nullptr, layer), 0);
    std::string kept;
    platform::read_whole_file(fv_path().c_str(), kept);
    EXPECT_EQ(kept, "old");
}

TEST_F(VectorLayerFileTest, NewerVersionsAndDamagedFilesLeaveTheLayerAsItWas)
{
    auto pic = make_pic(128, 80);
    Layer* layer = add_vector_layer(pic.get());
    add_stroke(layer, 10, 100, 20);
    add_stroke(layer, 10, 100, 40);
    const std::string good = written([&](c_write_stream* s) { write_fv(pic.get(), layer, s); });
    auto into = make_pic(128, 80);
    Layer* target = add_vector_layer(into.get());

    std::string newer = good;
    // Byte 4 is the low byte of the version, so this turns version 1 into 2.
    newer[4] = 2;
    {
        test::ui_harness ui;
        ui.screen().expect_message_box("ファイルを読み込めません。新しいバージョンにバージョンアップしてください。", IDOK);
        // A newer version is answered with the message box and a normal return, not an exception.
        load_into(into.get(), target, newer);
        EXPECT_EQ(ui.screen().expectations_left(), 0u);
    }
    std::string magic = good;
    magic[0] = 'x';
    // A wrong magic word also returns without throwing. The check below covers this load and the
    // one before it.
    load_into(into.get(), target, magic);
    EXPECT_EQ(target->strokes.size(), 0);

    const auto at_first_point = [&](float v, int field) {
        std::string s = good;
        // The first stroke starts after the 20-byte header, and its point count takes 4 bytes.
        // Field 0 is x, 1 is y and 2 is pressure, so y of the first point lies at offset 28.
        std::memcpy(&s[20 + 4 + std::size_t(field) * 4], &v, 4);
        return s;
    };
    const auto with_int = [&](std::size_t at, std::int32_t v) {
        std::string s = good;
        // Offset 8 holds the canvas width, 16 the stroke count and 20 the first stroke's point
        // count.
        std::memcpy(&s[at], &v, 4);
        return s;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case names the error text and reason it expects, so a file refused by the wrong check
    // fails the test. The count 1 << 28 is positive but far more than the file could hold, so a
    // test for negative numbers alone would not catch it.
    struct damage_case {
        const char* what;
        std::string bytes;
        const char* text;
        const char* reason;
    } const cases[] = {
        {"canvas width 0", with_int(8, 0), "load error", "fv.canvas_size"},
        {"a negative stroke count", with_int(16, -1), "error", "fv.stroke_count"},
        {"a stroke count past the end", with_int(16, 1 << 28), "error", "fv.stroke_count"},
        {"a point count past the end", with_int(20, 1 << 28), "error", "fv.point_count"},
        {"a NaN x", at_first_point(nan, 0), "error", "fv.coordinate"},
        {"a huge y", at_first_point(3e30f, 1), "error", "fv.coordinate"},
        {"an infinite pressure", at_first_point(std::numeric_limits<float>::infinity(), 2), "error", "fv.pressure"},
    };
    for (const damage_case& c : cases) {
        EXPECT_THROW_REASON(load_into(into.get(), target, c.bytes), c.text, c.reason) << c.what;
        EXPECT_EQ(target->strokes.size(), 0) << c.what;
    }
    // The cuts fall inside the version field, inside the y of the first point, and one byte before
    // the end.
    for (std::size_t cut : {std::size_t(6), std::size_t(30), good.size() - 1}) {
        EXPECT_THROW(load_into(into.get(), target, good.substr(0, cut)), Exception) << cut;
        EXPECT_EQ(target->strokes.size(), 0) << cut;
    }
    EXPECT_FALSE(into->can_undo());
    // The last cut still contains the first stroke whole, so this also shows that strokes are not
    // replayed until the entire file has been read.
    EXPECT_EQ(type->dabs.size(), 0u) << "nothing was drawn";
}

TEST_F(VectorLayerFileTest, BrushValuesAreClampedOnReading)
{
    auto pic = make_pic(64, 64);
    Layer* layer = add_vector_layer(pic.get());
    // Set directly on the field, so that the out-of-range value really reaches the file and the
    // reader has to limit it.
    brush().size = 1e9;
    brush().slots[bp_opacity].u = 0xFFFFFFFFu;
    add_stroke(layer, 1, 10, 1);
    fv_contents contents =
        read_contents(pic.get(), written([&](c_write_stream* s) { write_fv(pic.get(), layer, s); }));
    const auto* read = dynamic_cast<const c_brush*>(contents.strokes.at(0)->brush.get());
    EXPECT_EQ(read->size, brush_param_maximum(bp_size));
    // 4294967295 is 0xFFFFFFFF as a double, the value written. The expected result comes from the
    // clamp function itself, so the test follows the parameter table if its limits change.
    EXPECT_EQ(double(read->slots[bp_opacity].u), clamp_brush_param(bp_opacity, 4294967295.0));
    brush().size = 6;
}

}  // namespace
}  // namespace paint
