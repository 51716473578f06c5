/*
 * Tests the manager of the two paint colours and the free functions that reach it through
 * get_color_mgr(). The fixture writes an optional fp.cfg, loads a settings registry from it,
 * builds a ColorMgr on top and attaches a listener that logs notifications. Tests then change
 * colours, the selected index, the transparent flag or the link between the colours, and compare
 * both the manager's fields and the logged calls. The free-function tests at the end run with no
 * manager alive, so they depend on the fixture having destroyed its own.
 */
#include "brush/color_mgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/settings_registry.h"
#include "platform/core/ui_colors.h"
#include "support/file_text.h"
#include "support/program_folder_scope.h"

namespace paint {
namespace {

// Logs notifications in the order they arrive, with colour changes and index changes kept apart so
// that a test can count and order one kind without the other. Each entry holds its own copy of the
// colour, so later changes in the manager leave it as it was.
class recording_color_listener : public ColorListener {
public:
    void on_color_changed(c_color color, int index) override { changes.push_back({color, index}); }
    void on_select_index_changed(c_color color, int index) override { index_changes.push_back({color, index}); }
    void on_transparent_changed() override { ++transparent_changes; }

    struct change {
        c_color color;
        int index;
    };
    std::vector<change> changes;
    std::vector<change> index_changes;
    int transparent_changes = 0;
};

// A started settings registry over a temporary program folder whose fp.cfg
// holds the given text.
class ColorMgrTest : public ::testing::Test {
protected:
    void start(const std::string& fp_cfg = "")
    {
        // With empty text no file is written, which is how a test gets the defaults of a first
        // start. The file has to exist before load() reads it, and the registry has to be loaded
        // before the manager takes its colours from it.
        if (!fp_cfg.empty())
            test::write_file(folder.config("fp.cfg"), fp_cfg);
        settings_registry = new c_config;
        settings_registry->load();
        manager = std::make_unique<ColorMgr>();
        manager->add_listener(&listener);
    }
    void TearDown() override
    {
        // The manager is already null here when a test has destroyed it itself to look at the
        // values written on exit.
        if (manager)
            manager->remove_listener(&listener);
        manager.reset();
        // The registry goes after the manager, because destroying the manager writes the colours
        // and the index back to the configuration.
        delete settings_registry;
        settings_registry = nullptr;
    }

    test::program_folder_scope folder;
    std::unique_ptr<ColorMgr> manager;
    // Members are destroyed in reverse order, so the listener would go before the manager.
    // TearDown therefore detaches it and destroys the manager first.
    recording_color_listener listener;
};

bool same(const Rgb& a, int r, int g, int b) { return a.r == r && a.g == g && a.b == b; }

TEST_F(ColorMgrTest, FirstStart_BlackSelectWhiteBack)
{
    // Starts from a colour unlikely to match the system's button face, so the checks below show
    // that starting the manager filled it in.
    ui_panel_color = {};
    ui_panel_color.red = 1;
    start();
    EXPECT_EQ(get_color_mgr(), manager.get());
    EXPECT_EQ(manager->select_index, 0);
    EXPECT_EQ(manager->color_count, 2);
    EXPECT_TRUE(same(manager->get_select_rgb(), 0, 0, 0));
    EXPECT_TRUE(same(manager->get_back_rgb(), 255, 255, 255));
    EXPECT_EQ(manager->get_back_hsv().v, 255);
    EXPECT_EQ(manager->transparent, 0);
    EXPECT_EQ(manager->hsv_link, 0);
    // With flags of 0 or 1, a sum of 3 means that all three channels are linked by default.
    EXPECT_EQ(manager->link_hue + manager->link_saturation + manager->link_value, 3);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(ui_panel_color.red, GetRValue(face));
    EXPECT_EQ(ui_panel_color.green, GetGValue(face));
    EXPECT_EQ(ui_panel_color.blue, GetBValue(face));
    // The gradient runs from the back colour (0) to the select colour (255).
    EXPECT_EQ(manager->gradient[0].r, 65280);
    // Entries are 16-bit style levels, 255 x (256 - i): 65280 at 0, 32640 at 128, 255 at 255 and 0
    // at 256. The table thus needs 257 entries to reach the select colour exactly.
    EXPECT_EQ(manager->gradient[128].g, 32640);
    EXPECT_EQ(manager->gradient[255].b, 255);
    EXPECT_EQ(manager->gradient[256].r, 0);
}

TEST_F(ColorMgrTest, Keys_AreReadBackClampedAndWrittenAtExit)
{
    // Hue wraps while the other values clamp: 725 - 720 gives 5 and -30 + 360 gives 330, but
    // saturation 300 stops at 255 and value -5 at 0. Index 5 becomes 1, the last colour.
    start("color[0].h=725\r\ncolor[0].s=300\r\ncolor[0].v=-5\r\n"
          "color[1].h=-30\r\ncolor[1].s=128\r\ncolor[1].v=200\r\ncolor_index=5\r\n");
    EXPECT_EQ(manager->select_index, 1);
    EXPECT_EQ(manager->colors[0].hsv.h, 5);
    EXPECT_EQ(manager->colors[0].hsv.s, 255);
    EXPECT_EQ(manager->colors[0].hsv.v, 0);
    EXPECT_EQ(manager->colors[1].hsv.h, 330);
    Rgb expected;
    hsv_to_rgb(expected, c_hsv(330, 128, 200));
    EXPECT_TRUE(same(manager->colors[1].rgb, expected.r, expected.g, expected.b));

    // Index 1 is selected, so this changes color[1]. The untouched color[0] is written back in its
    // corrected form, hue 5 and not the 725 that was read.
    manager->set_select_hsv(c_hsv(120, 10, 20));
    manager->remove_listener(&listener);
    manager.reset();
    c_config_file* file = get_main_config();
    EXPECT_EQ(file->get_int("color[1].h", -1), 120);
    EXPECT_EQ(file->get_int("color[1].s", -1), 10);
    EXPECT_EQ(file->get_int("color[1].v", -1), 20);
    EXPECT_EQ(file->get_int("color[0].h", -1), 5);
    EXPECT_EQ(file->get_int("color_index", -1), 1);
    EXPECT_EQ(get_color_mgr(), nullptr);
}

TEST_F(ColorMgrTest, SelectIndex_FromFileIsClampedBelowToo)
{
    start("color_index=-3\r\n");
    EXPECT_EQ(manager->select_index, 0);
    manager->set_select_index(7);  // a stray index cannot read past the colours
    EXPECT_EQ(manager->select_index, 1);
    manager->set_select_index(-1);
    EXPECT_EQ(manager->select_index, 0);
}

TEST_F(ColorMgrTest, ColourChange_EndsTransparentPaintingOnce)
{
    start();
    manager->set_transparent(true);
    // Setting the flag to the value it already has sends no second notification.
    manager->set_transparent(true);
    EXPECT_EQ(listener.transparent_changes, 1);
    manager->set_select_rgb(RGB(10, 20, 30));
    EXPECT_EQ(manager->transparent, 0);
    EXPECT_EQ(listener.transparent_changes, 2);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].index, 0);
    EXPECT_TRUE(same(listener.changes[0].color.rgb, 10, 20, 30));
    // The flag is already off, so this colour change leaves the count at 2.
    manager->set_back_rgb(RGB(1, 2, 3));
    EXPECT_EQ(listener.transparent_changes, 2);
}

TEST_F(ColorMgrTest, Link_MovesTheBackColourByTheOffsets)
{
    start();
    struct link_case {
        c_hsv select_before, back_before;
        c_hsv new_select;
        c_hsv back_after;
    };
    const link_case cases[] = {
        // offsets (30, 0, 0): hue 10 - 30 wraps to 340
        {c_hsv(40, 100, 100), c_hsv(10, 100, 100), c_hsv(10, 100, 100), c_hsv(340, 100, 100)},
        // offsets (0, 100, 0): saturation 50 - 100 stops at 0
        {c_hsv(0, 150, 100), c_hsv(0, 50, 100), c_hsv(0, 50, 100), c_hsv(0, 0, 100)},
        // offsets (0, 0, -100): value 200 + 100 stops at 255
        {c_hsv(0, 0, 100), c_hsv(0, 0, 200), c_hsv(0, 0, 200), c_hsv(0, 0, 255)},
    };
    for (const link_case& c : cases) {
        // The link is off while the starting colours are set, otherwise setting the select colour
        // would drag the back colour along. Switching it on records select minus back per channel,
        // and a later select change sets back to the new select minus that offset.
        manager->set_hsv_link(false);
        manager->set_select_hsv(c.select_before);
        manager->set_back_hsv(c.back_before);
        manager->set_hsv_link(true);
        manager->set_select_hsv(c.new_select);
        c_hsv back = manager->get_back_hsv();
        EXPECT_EQ(back.h, c.back_after.h);
        EXPECT_EQ(back.s, c.back_after.s);
        EXPECT_EQ(back.v, c.back_after.v);
    }
}

TEST_F(ColorMgrTest, Link_ChannelsSwitchedOffKeepTheBackChannel)
{
    start();
    manager->set_select_hsv(c_hsv(100, 100, 100));
    manager->set_back_hsv(c_hsv(50, 60, 70));
    manager->set_hsv_link(true);
    // The offsets recorded just above are (50, 40, 30). Select 200 gives back hue 150 and value
    // 170, while the unlinked saturation stays at 60 instead of becoming 160.
    manager->link_saturation = 0;
    listener.changes.clear();
    manager->set_select_hsv(c_hsv(200, 200, 200));
    c_hsv back = manager->get_back_hsv();
    EXPECT_EQ(back.h, 150);
    EXPECT_EQ(back.s, 60);
    EXPECT_EQ(back.v, 170);
    // The back colour is told first, then the select colour.
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0].index, 1);
    EXPECT_EQ(listener.changes[1].index, 0);
}

TEST_F(ColorMgrTest, Link_OffsetsAreRecordedEvenWhenSwitchedOff)
{
    start();
    manager->set_select_hsv(c_hsv(100, 10, 20));
    manager->set_back_hsv(c_hsv(40, 30, 25));
    manager->set_hsv_link(false);
    // Select minus back: 100 - 40, 10 - 30 and 20 - 25.
    EXPECT_EQ(manager->link_dh, 60);
    EXPECT_EQ(manager->link_ds, -20);
    EXPECT_EQ(manager->link_dv, -5);
}

TEST_F(ColorMgrTest, ToggleSelectColour_SwapsRolesAndNegatesTheOffsets)
{
    start();
    manager->set_select_hsv(c_hsv(100, 10, 20));
    manager->set_back_hsv(c_hsv(40, 30, 25));
    manager->set_hsv_link(true);
    toggle_select_color();
    EXPECT_EQ(manager->select_index, 1);
    // Colour 1 is now the select colour, so the hue offset is 40 - 100. Without the sign change,
    // the next linked edit would move the other colour the wrong way.
    EXPECT_EQ(manager->link_dh, -60);
    ASSERT_EQ(listener.index_changes.size(), 1u);
    EXPECT_EQ(listener.index_changes[0].index, 1);
    // The notification carries the newly selected colour, not the one left behind.
    EXPECT_EQ(listener.index_changes[0].color.hsv.h, 40);
    toggle_select_color();
    EXPECT_EQ(manager->select_index, 0);
    EXPECT_EQ(manager->link_dh, 60);
    EXPECT_EQ(manager->link_ds, -20);
    manager->set_select_index(0);  // the same index keeps the offsets
    EXPECT_EQ(manager->link_dh, 60);
}

TEST_F(ColorMgrTest, RgbHsv_GreyKeepsTheHue)
{
    start();
    manager->set_select_hsv(c_hsv(77, 200, 200));
    // A grey has no hue of its own, so with saturation 0 the passed hue 200 is ignored and 77
    // stays. The saturated red below does replace it, even though its hue is 0.
    manager->set_select_rgb_hsv(RGB(128, 128, 128), c_hsv(200, 0, 128));
    EXPECT_EQ(manager->get_select_hsv().h, 77);
    EXPECT_TRUE(same(manager->get_select_rgb(), 128, 128, 128));
    manager->set_select_rgb_hsv(RGB(200, 0, 0), c_hsv(0, 255, 200));
    EXPECT_EQ(manager->get_select_hsv().h, 0);

    manager->set_back_hsv(c_hsv(33, 200, 200));
    // The same rule holds when only an RGB value is given and the hue has to be derived from it.
    set_back_color(RGB(5, 5, 5));
    EXPECT_EQ(manager->get_back_hsv().h, 33);
    EXPECT_EQ(manager->get_back_hsv().v, 5);
}

TEST_F(ColorMgrTest, ResetColours_WithAndWithoutTheLink)
{
    start();
    manager->set_select_rgb(RGB(1, 2, 3));
    reset_colors();
    EXPECT_EQ(manager->select_index, 0);
    EXPECT_TRUE(same(manager->get_rgb(0), 0, 0, 0));
    EXPECT_TRUE(same(manager->get_rgb(1), 255, 255, 255));

    manager->set_select_hsv(c_hsv(0, 0, 100));
    manager->set_back_hsv(c_hsv(0, 0, 150));
    manager->set_hsv_link(true);  // back = select + 50
    reset_colors();
    // Each of the two settings moves the other colour: black as colour 0
    // finally pulls colour 1 to value 0 + 50.
    EXPECT_EQ(manager->get_select_hsv().v, 0);
    // Without the link this would be white's value of 255.
    EXPECT_EQ(manager->colors[1].hsv.v, 50);
}

TEST(ColorMgrFree, WithoutManager_NothingHappensAndColoursAreBlack)
{
    // Stops the test at once if an earlier one left its manager registered, since the calls below
    // would then change real colours.
    ASSERT_EQ(get_color_mgr(), nullptr);
    set_select_color(RGB(1, 2, 3));
    set_back_color(RGB(1, 2, 3));
    set_back_color_rgb(RGB(1, 2, 3));
    toggle_select_color();
    reset_colors();
    EXPECT_TRUE(same(get_select_color_bytes(), 0, 0, 0));
    EXPECT_TRUE(same(get_back_color_bytes(), 0, 0, 0));
}

TEST(ColorMgrFree, HsvToRgbPacked_AndLuminance)
{
    struct packed_case {
        int hue, s, v;
        int r, g, b;
    };
    // Saturation is packed in the low byte and value in the next one. Zero saturation gives grey
    // at any of the hues tried, and hue 360 does not wrap to red but comes out black, so callers
    // must bring hues below 360 first.
    const packed_case cases[] = {
        {0, 255, 255, 255, 0, 0},   {120, 255, 255, 0, 255, 0}, {240, 255, 255, 0, 0, 255},
        {17, 0, 128, 128, 128, 128}, {300, 0, 128, 128, 128, 128}, {360, 255, 255, 0, 0, 0},
    };
    for (const packed_case& c : cases) {
        Rgb rgb = hsv_to_rgb_packed(c.hue, c.s | (c.v << 8));
        EXPECT_TRUE(same(rgb, c.r, c.g, c.b)) << c.hue << ": " << int(rgb.r) << "," << int(rgb.g) << "," << int(rgb.b);
    }
    EXPECT_EQ(luminance(RGB(255, 255, 255)), 255);
    EXPECT_EQ(luminance(RGB(0, 255, 0)), 149);
    // A COLORREF keeps red in its lowest byte, so the packed number is 0x070809 and must unpack as
    // 9, 8, 7.
    EXPECT_TRUE(same(color_to_rgb(static_cast<int>(RGB(9, 8, 7))), 9, 8, 7));
}

}  // namespace
}  // namespace paint
