// Hostile files: each is refused, or opened, without hanging and without
// allocating what its bytes cannot hold. Small files are fixtures
// (fixtures/hostile/make_hostile.py); large ones are made here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formats/apd_format.h"
#include "formats/formats_fixture.h"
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
