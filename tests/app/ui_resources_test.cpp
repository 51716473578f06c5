// The interface icons and event sounds that ship in the program folder.
#include <filesystem>
#include <set>

#include "app/app_resource.h"
#include "app/command_dispatch.h"
#include "app_fixture.h"
#include "foundation/dib.h"
#include "foundation/dib_files.h"
#include "platform/user/sound.h"

namespace ui_resource_tests {

using namespace app_test;

// Channels in the order the DIB stores them, blue first. The defaulted comparison is what lets
// EXPECT_EQ check a whole pixel at once.
struct bgr {
    int b, g, r;
    bool operator==(const bgr&) const = default;
};

bgr pixel(const c_dib24* dib, int x, int y)
{
    const BYTE* p = dib->pixel_ptr(x, y);
    return {p[0], p[1], p[2]};
}

// The tuples hold red first, the reverse of bgr, so colours looked up in this set must be written
// red, green, blue.
std::set<std::tuple<int, int, int>> colours(const c_dib24* dib)
{
    std::set<std::tuple<int, int, int>> out;
    for (int y = 0; y < dib->height; ++y)
        for (int x = 0; x < dib->width; ++x) {
            const bgr p = pixel(dib, x, y);
            out.insert({p.r, p.g, p.b});
        }
    return out;
}

class UiIcons : public app_fixture {};

// Icons 3 and 4 of our own: white left, black right.
TEST_F(UiIcons, PanelTogglesRecolourTheirWhiteAndAMissingFileGivesNull)
{
    std::filesystem::create_directories(folder.path() + "/icon");
    for (int id : {3, 4}) {
        c_dib24 dib;
        ASSERT_TRUE(dib.create(2, 1));
        dib.fill(255, 255, 255);
        // The fill made both pixels white. Clearing the three bytes of x = 1 leaves a pixel that
        // must come through the recolouring unchanged.
        BYTE* black = dib.pixel_ptr(1, 0);
        black[0] = black[1] = black[2] = 0;
        ASSERT_NE(save_dib24((folder.path() + paint::ui_icon_file(id)).c_str(), &dib), 0);
    }
    start();
    struct icon_case {
        int id;
        bgr white_becomes;
    };
    // The expected values are blue, green, red: icon 4 turns white into blue 150 with green and
    // red 120.
    for (const icon_case& c : {icon_case{3, {180, 180, 180}}, icon_case{4, {150, 120, 120}}}) {
        const c_dib24* icon = paint::get_ui_icon(c.id);
        ASSERT_NE(icon, nullptr) << c.id;
        EXPECT_EQ(pixel(icon, 0, 0), c.white_becomes) << c.id;
        EXPECT_EQ(pixel(icon, 1, 0), (bgr{0, 0, 0})) << c.id;
    }
    // Only icons 3 and 4 have a file in this folder, so each of these ids gives null.
    for (int id : {0, 1, 2, 5, -1})
        EXPECT_EQ(paint::get_ui_icon(id), nullptr) << id;
    stop();
    // Icon 3 was returned a moment ago; once the application has stopped, the same id gives null.
    EXPECT_EQ(paint::get_ui_icon(3), nullptr) << "no application";
}

TEST_F(UiIcons, TheShippedIconsLoad)
{
    std::filesystem::copy(std::string(FP_RESOURCES) + "/icon", folder.path() + "/icon");
    start();
    for (int id = 0; id < paint::ui_icon_count; ++id) {
        const c_dib24* icon = paint::get_ui_icon(id);
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_GE(icon->width, 12) << id;
        EXPECT_GE(icon->height, 12) << id;
    }
    // The panel toggles fill the 18-pixel tab strip; their white is gone.
    for (int id : {3, 4}) {
        EXPECT_EQ(paint::get_ui_icon(id)->width, 18);
        EXPECT_EQ(colours(paint::get_ui_icon(id)).count({255, 255, 255}), 0u) << id;
    }
    EXPECT_EQ(colours(paint::get_ui_icon(3)).count({180, 180, 180}), 1u);
    // Red comes first here, so this is the same colour as {150, 120, 120} in the bgr order of the
    // test above.
    EXPECT_EQ(colours(paint::get_ui_icon(4)).count({120, 120, 150}), 1u);
}

TEST(EventSounds, EverySoundHasAShippedWaveTheBackendDecodes)
{
    // A set, so a sound shared by several commands is loaded once.
    std::set<std::string> names = {paint::start_sound_name, paint::exit_sound_name};
    // Walks the whole id range, both ends included. An empty name marks an id without a sound and
    // is skipped.
    for (int id = 0x8000; id <= 0xA0FF; ++id)
        if (*paint::command_sound_name(id))
            names.insert(paint::command_sound_name(id));
    // Guards the loop below, which would pass without checking anything if the command table gave
    // no names.
    ASSERT_GT(names.size(), 40u);
    for (const std::string& name : names) {
        platform::wave_clip clip;
        std::string error;
        EXPECT_TRUE(platform::load_wave_file(std::string(FP_RESOURCES) + "/wav/" + name + ".wav", clip, &error))
            << name << ": " << error;
        EXPECT_FALSE(clip.samples.empty()) << name;
    }
}

}  // namespace ui_resource_tests
