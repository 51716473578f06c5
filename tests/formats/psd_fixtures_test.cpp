// Files other programs wrote (ag-psd, ImageMagick) open as psd-tools reads
// them: fixtures/NAME.psd beside NAME.expect (made by describe_fixture.py);
// and the damaged fixtures fail as fixtures/damaged.txt says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/formats_fixture.h"
#include "image/mask/alpha_channel.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

using formats_fixture::formats_test;

// Holds no trailing slash; the paths built below put "/" before the file name.
const std::string fixtures = FP_FORMATS_FIXTURES;

// Two lowercase digits per byte. An empty string gives "-" so that it still fills a word in an
// .expect line, which is read by splitting at spaces. The unsigned char keeps a byte of 0x80 or
// more from becoming a negative index.
std::string hex_of(const std::string& s)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// The key's low byte comes first, so 0x73736170 gives "70617373", the letters "pass" in reading
// order.
std::string key_hex(std::int32_t key)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[std::size_t(i)] = char(std::uint32_t(key) >> (8 * i) & 0xFF);
    return hex_of(s);
}

// Ties a value to its place: (1, 0) weighs 7920 and (0, 1) weighs 104730, so two unequal pixels
// that change places change the sum.
std::uint32_t weight(int x, int y) { return std::uint32_t(x * 7919 + y * 104729 + 1); }

// A sum modulo 2^32 over the whole canvas, not just the layer's rectangle, so a shifted layer is
// noticed. The factors 1, 3, 5 and 7 tell swapped colour channels apart. The recorded numbers
// depend on this exact formula.
std::uint32_t pixel_fingerprint(Pic* pic, Layer* layer)
{
    std::uint32_t total = 0;
    for (int y = 0; y < pic->height; ++y)
        for (int x = 0; x < pic->width; ++x) {
            const std::uint32_t p = formats_fixture::formats_test::argb(layer, x, y);
            // Shifts bind tighter than &, so p >> 16 & 255 is the red byte.
            const std::uint32_t a = p >> 24, r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
            // A pixel of alpha 0 adds nothing, so the colour left under a clear pixel may differ
            // from the recorded reading.
            if (a)
                total += weight(x, y) * (r + 3 * g + 5 * b + 7 * a + 1);
        }
    return total;
}

// Asks for the mask value over the whole canvas, so the value outside the mask's rectangle counts
// too. The + 1 lets a pixel of 0 add its weight, and "-" keeps a layer without a mask apart from a
// mask of zeros.
std::string mask_fingerprint(Pic* pic, Layer* layer)
{
    if (!layer->has_mask())
        return "-";
    std::uint32_t total = 0;
    for (int y = 0; y < pic->height; ++y)
        for (int x = 0; x < pic->width; ++x)
            total += weight(x, y) * std::uint32_t(formats_fixture::formats_test::mask_at(layer, x, y) + 1);
    return std::to_string(total);
}

class PsdFixturesTest : public formats_test {
protected:
    std::unique_ptr<Pic> load_file(const std::string& path)
    {
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        return std::unique_ptr<Pic>(load_psd(&app.mgr, &stream));
    }
};

TEST_F(PsdFixturesTest, OtherProgramsFilesOpenAsRecorded)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
        // The .expect files lead the search; a .psd with none beside it is not opened here.
        if (entry.path().extension() != ".expect")
            continue;
        ++files;
        std::string psd = entry.path().string();
        // ".expect" is 7 characters long, so "a.expect" becomes "a.psd".
        psd.replace(psd.size() - 7, 7, ".psd");
        SCOPED_TRACE(psd);
        std::unique_ptr<Pic> pic;
        // A failed load ends the whole test, as the lines after it need the picture.
        ASSERT_NO_THROW(pic = load_file(psd));
        std::ifstream expect(entry.path());
        std::string line;
        while (std::getline(expect, line)) {
            std::istringstream in(line);
            std::string what;
            in >> what;
            if (what == "size") {
                int w, h;
                in >> w >> h;
                EXPECT_EQ(pic->width, w);
                EXPECT_EQ(pic->height, h);
            } else if (what == "alpha") {
                int n;
                in >> n;
                EXPECT_EQ(pic->alpha_channels.size(), n);
            } else if (what == "layer") {
                int index, kind, visible, opacity, clipping, protect, pass;
                // label takes the field names that stand between the values, so the order of
                // fields in the line is fixed.
                std::string blend, name, pixels, mask, label;
                in >> index >> label >> kind >> label >> visible >> label >> opacity >> label >> blend >> label >>
                    clipping >> label >> protect >> label >> pass >> label >> name >> label >> pixels >> label >> mask;
                SCOPED_TRACE(line);
                // Checked with ASSERT because layer_at below needs an index inside the list.
                ASSERT_LT(index, pic->layer_count());
                Layer* layer = pic->layer_at(index);
                EXPECT_EQ(layer->kind, kind);
                EXPECT_EQ(layer->visible, visible);
                EXPECT_EQ(layer->opacity, opacity);
                // A pass-through folder carries the key "pass" whatever its
                // record's key.
                EXPECT_EQ(key_hex(layer->blend_key), pass ? "70617373" : blend);
                EXPECT_EQ(layer->clipping, clipping);
                EXPECT_EQ(layer->protect, protect);
                EXPECT_EQ(layer->pass_through, pass);
                // Names are recorded as hex, since a space in a name would split it into two
                // words.
                EXPECT_EQ(hex_of(layer->name.str()), name);
                EXPECT_EQ(std::to_string(pixel_fingerprint(pic.get(), layer)), pixels);
                EXPECT_EQ(mask_fingerprint(pic.get(), layer), mask);
            }
        }
    }
    // Fails when the directory holds no .expect file, where the loop would pass without a check.
    EXPECT_GT(files, 0);
}

TEST_F(PsdFixturesTest, DamagedFilesFailAndLeaveOpenPicturesAlone)
{
    // Stays open through the failing loads, and its layer count is compared at the end.
    std::unique_ptr<Pic> open = load_file(fixtures + "/ag_plain.psd");
    const int layers = open->layer_count();
    std::ifstream list(fixtures + "/damaged.txt");
    std::string name, text, reason;
    int files = 0;
    // A line is a file name, the error text and the reason. The text is one word or the two words
    // "load error"; the comma expression reads the second word, and reason is then read again for
    // the real one.
    while (list >> name >> text) {
        if (text == "load")
            text += " " + (list >> reason, reason);
        list >> reason;
        SCOPED_TRACE(name);
        ++files;
        EXPECT_THROW_REASON(load_file(fixtures + "/" + name), text.c_str(), reason.c_str());
    }
    // A missing or shortened list fails here instead of passing with fewer cases.
    EXPECT_EQ(files, 8);
    EXPECT_EQ(open->layer_count(), layers);
}

}  // namespace
}  // namespace paint
