// Hostile files: each is refused, or opened, without hanging and without
// allocating what its bytes cannot hold. Small files are fixtures
// (fixtures/hostile/make_hostile.py); large ones are made here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formats/apd_format.h"
#include "formats/formats_fixture.h"
#include "formats/psd_builder.h"
#include "image/layer/layer.h"
#include "support/peak_memory.h"
#include "support/throw_reason.h"

namespace paint {
namespace {

constexpr std::int64_t megabyte = 1024 * 1024;

class HostileFilesTest : public formats_fixture::formats_test {
protected:
    std::unique_ptr<Pic> load_apd_bytes(const std::string& bytes)
    {
        const std::string path = dir.file("in.apd");
        platform::write_whole_file(path.c_str(), bytes);
        c_read_stream stream(new TFileStream(path.c_str(), fmOpenRead));
        return std::unique_ptr<Pic>(load_apd(&app.mgr, &stream));
    }
};

std::string le16(int v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }

// A PSD of width x height whose layers have no channels and cover the
// canvas: each layer record takes 46 bytes, and zeros stand in for the
// merged image, which a layered file of three channels does not need.
std::string channelless_layers_psd(int width, int height, int layers)
{
    using namespace psd_build;
    std::string s = "8BPS";
    u16(s, 1);
    s += std::string(6, '\0');
    u16(s, 3);
    u32(s, std::uint32_t(height));
    u32(s, std::uint32_t(width));
    u16(s, 8);
    u16(s, 3);
    u32(s, 0);
    u32(s, 0);
    layer record;
    record.bottom = height;
    record.right = width;
    record.name = "";
    std::string info;
    u16(info, unsigned(layers));
    const std::string one = record.record();
    for (int i = 0; i < layers; ++i)
        info += one;
    std::string section;
    u32(section, std::uint32_t(info.size()));
    section += info;
    u32(s, std::uint32_t(section.size()));
    s += section;
    // What the reader asks of every file: a row count and a packet for each
    // 128 pixels of every row of the merged image's channels.
    return s + std::string(std::size_t(3) * height * (2 + 2 * ((std::size_t(width) + 127) / 128)), '\0');
}

TEST_F(HostileFilesTest, LayersWithoutChannelsCostNoFullTileEach)
{
    // Forty records of 46 bytes over a 4000 x 4000 canvas: a missing
    // transparency channel means opaque, so every pixel is opaque black.
    const std::string bytes = channelless_layers_psd(4000, 4000, 40);
    ASSERT_LT(bytes.size(), 800u * 1024);
    // Full tiles would take 2.5 GB; the bound leaves room for a sanitizer's
    // shadow and quarantine.
    test::peak_memory memory;
    std::unique_ptr<Pic> pic = load_bytes(bytes);
    EXPECT_LT(memory.grown(), 1024 * megabyte);
    ASSERT_EQ(pic->layer_count(), 40);
    for (int i : {0, 39})
        for (auto [x, y] : {std::pair{0, 0}, std::pair{2000, 1234}, std::pair{3999, 3999}, std::pair{3950, 10}})
            EXPECT_EQ(argb(pic->layer_at(i), x, y), 0xFF000000u) << i << " " << x << "," << y;
}

TEST_F(HostileFilesTest, ThirtyTwoThousandEmptyLayersOpenInBoundedMemory)
{
    // The most layers a PSD can count, in 1.5 MB, on a canvas of one tile.
    const std::string bytes = channelless_layers_psd(64, 64, 32767);
    test::peak_memory memory;
    std::unique_ptr<Pic> pic = load_bytes(bytes);
    EXPECT_LT(memory.grown(), 768 * megabyte);
    ASSERT_EQ(pic->layer_count(), 32767);
    EXPECT_EQ(argb(pic->layer_at(32766), 63, 63), 0xFF000000u);
}

TEST_F(HostileFilesTest, ResourceNamePastItsSectionIsRefusedNotReadAgainForEver)
{
    // The name ends past the resource section and the size then points back
    // at the block's own start.
    std::string bytes;
    ASSERT_TRUE(platform::read_whole_file((std::string(FP_FORMATS_FIXTURES) + "/hostile/resource_name_loop.psd").c_str(),
        bytes));
    ASSERT_EQ(bytes.size(), 112u);
    EXPECT_THROW_REASON(load_bytes(bytes), "error", "psd.resource_name_past_section");
}

TEST_F(HostileFilesTest, ApdLayerStreamTooShortForItsCanvasIsRefusedBeforeTheCanvas)
{
    // A 30000 x 30000 header, a thumbnail that pads the file past what the
    // layer count alone asks for, and one layer whose stream is 20 bytes.
    std::string bytes = "AZPDATA";
    bytes += '\0' + le32(10) + le16(30000) + le16(30000) + le16(1) + le16(0) + le16(0);
    const std::uint32_t padding = 4 * 1024 * 1024;
    bytes += le16(1) + le16(1) + le32(padding) + std::string(padding, '\0');
    bytes += le32(35) + std::string(35, '\0') + le32(20) + std::string(20, 'x');
    test::peak_memory memory;
    EXPECT_THROW_REASON(load_apd_bytes(bytes), "error", "apd.image_short");
    EXPECT_LT(memory.grown(), 64 * megabyte);
}

}  // namespace
}  // namespace paint
