// The fuzz targets' seed files, written by a separate writer of each
// layout, read as they should: the readers and that writer agree.
#include <gtest/gtest.h>

#include "formats/apd_format.h"
#include "formats/fpi_format.h"
#include "formats/legacy_fp.h"
#include "formats/vector_formats_fixture.h"
#include "formats/vector_layer_file.h"
#include "image/mask/alpha_channel.h"

namespace paint {
namespace {

// Opens one stored seed file per format and checks a few values in each, so a reader that drifts
// from the stored layout fails here. Three formats go through read(), which hands the stream to a
// loader and takes ownership of the picture it returns. The vector layer file yields strokes
// instead of a picture, so it is read directly against a blank one.
std::string seed_file(const char* name) { return std::string(FP_FORMATS_FIXTURES) + "/../../../fuzz/seeds/" + name; }

class OwnFormatSeeds : public vector_formats_fixture::vector_formats_test {
protected:
    template <class Reader>
    std::unique_ptr<Pic> read(Reader reader, const char* name)
    {
        c_read_stream stream(new TFileStream(seed_file(name).c_str(), fmOpenRead));
        return std::unique_ptr<Pic>(reader(&app.mgr, &stream));
    }
};

TEST_F(OwnFormatSeeds, EverySeedReads)
{
    auto apd = read(load_apd, "own_apd/two_layers.apd");
    ASSERT_EQ(apd->layer_count(), 2);
    EXPECT_EQ(apd->layer_at(1)->name, AnsiString("ink"));
    EXPECT_EQ(apd->layer_at(1)->opacity, 127);
    EXPECT_EQ(apd->current_layer(), apd->layer_at(1));

    auto fpi = read(load_fpi, "own_fpi/with_alpha.fpi");
    EXPECT_EQ(fpi->layer_count(), 1);
    EXPECT_EQ(fpi->alpha_channels.size(), 1u);
    // The resolution is 16.16 fixed point, so 72 dots per inch is stored as 4718592.
    EXPECT_EQ(fpi->resolution_record[0], 72 << 16);

    auto fp = read(load_legacy_fp, "own_legacy/raster_vector_mask.fp");
    ASSERT_EQ(fp->layer_count(), 2);
    // As ARGB this is alpha 200, red 30, green 20 and blue 10.
    EXPECT_EQ(argb(fp->layer_at(0), 3, 3), 0xC81E140Au);
    EXPECT_EQ(mask_at(fp->layer_at(0), 2, 2), 9);
    EXPECT_EQ(fp->layer_at(1)->strokes.size(), 1);

    auto pic = make_pic(640, 480);
    c_read_stream stream(new TFileStream(seed_file("own_vector_layer/one_stroke.fv").c_str(), fmOpenRead));
    fv_contents contents = read_fv_strokes(pic.get(), &stream);
    ASSERT_TRUE(contents.read);
    // These checks stop the test before an empty list or a null path is dereferenced.
    ASSERT_EQ(contents.strokes.size(), 1u);
    ASSERT_TRUE(contents.strokes[0]->path);
    EXPECT_EQ(contents.strokes[0]->color[2], 0x7f00);
}

}  // namespace
}  // namespace paint
