// The start page's tiles, the preset-size lines they come from, and the
// push button the shell's buttons are built on.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "support/test_services.h"
#include "foundation/settings/setting_values.h"
#include "support/file_text.h"
#include "support/program_folder_scope.h"
#include "support/ui_harness.h"
#include "ui/fp_button.h"
#include "ui/preset_size.h"
#include "ui/start_page.h"

namespace {

// Three things are tested: parse_preset_size on single lines, the press and release of a button,
// and the start page with its tiles. The page builds its tiles from the new_image_ globals and
// from preset_sizes.txt in the program folder, so tests set these before calling start_page. A
// release on a tile goes to the services, where calls keeps the request and the command in one
// list, so their order is checked as well. Pixels are read back from the form for the button's
// edge and the previews.
struct new_image_services : test::test_services {
    std::vector<std::string> calls;
    void set_new_image_request(int w, int h, int r) override
    {
        calls.push_back("request " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(r));
    }
    void exec_cmd(int id) override { calls.push_back("cmd " + std::to_string(id)); }
};

struct PresetLine {
    const char* line;
    bool read;
    int width, height, resolution;  // resolution starts at -1
};

TEST(PresetSize, ReadsTheFirstThreeDigitRuns)
{
    const PresetLine cases[] = {
        {"640 x 480", true, 640, 480, -1},
        {"1200 x 1700 350", true, 1200, 1700, 350},
        // digits joined to a letter belong to a name, not to the size
        {"size: 2480*3508 (300dpi) 7", true, 2480, 3508, 7},
        {"B5: 2480*3508 350", true, 2480, 3508, 350},
        {"A4 2480 x 3508", true, 2480, 3508, -1},
        {"2480 x 3508 A4", true, 2480, 3508, -1},
        {"A4 B5", false, 0, 0, -1},
        {"640", false, 0, 0, -1},
        {"", false, 0, 0, -1},
        {"size x", false, 0, 0, -1},
        // a run too long for an int reads as the largest int
        {"123456789012 x 480", true, INT_MAX, 480, -1},
        {"640 x 99999999999999999999 480", true, 640, INT_MAX, 480},
    };
    for (const PresetLine& c : cases) {
        SCOPED_TRACE(c.line);
        int w = 0, h = 0, r = -1;
        EXPECT_EQ(paint::parse_preset_size(c.line, w, h, r), c.read);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(r, c.resolution);
    }
}

struct click_button : sgui::TFPButton {
    using sgui::TFPButton::TFPButton;
    int clicks = 0;
    void on_click() override { ++clicks; }
};

class ShellControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = paint::install_services(&fake);
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, 400, 300);
        form->Show();
    }
    void TearDown() override
    {
        delete form;
        paint::install_services(previous);
        // Global, and switched on by one test; later start pages would otherwise take
        // spare_resolution.
        alternate_mode_flag = false;
    }

    // A start page on the form, sized and arranged.
    paint::TStartCtrl* start_page(int width)
    {
        auto* page = new paint::TStartCtrl(form);
        page->SetParent(form);
        page->SetBounds(0, 0, width, 250);
        page->on_resized();
        ui.run_pending();
        return page;
    }

    test::program_folder_scope folder;
    test::ui_harness ui;
    new_image_services fake;
    paint::app_services* previous = nullptr;
    TForm* form = nullptr;
};

TEST_F(ShellControls, ButtonClicksOnlyWhenReleasedInside)
{
    auto* b = new click_button(form);
    b->SetParent(form);
    b->SetBounds(10, 10, 20, 16);
    ui.run_pending();
    // Pressed, the button's outer top-left edge is dark; released, light. The corner is given in
    // form coordinates, where the button starts at (10, 10).
    const std::map<COLORREF, char> legend = {{RGB(20, 20, 20), 'D'}, {RGB(240, 240, 240), 'L'}};
    const RECT corner{10, 10, 12, 12};

    ui.down(b, 5, 5);
    ui.run_pending();
    EXPECT_TRUE(b->pressed);
    EXPECT_EQ(test::ui_harness::grid(form->Handle(), corner, legend).substr(0, 2), "DD");
    // x = 25 is beyond the width of 20: the button springs back but keeps following the mouse, so
    // returning to (19, 15), its last pixel, presses it again.
    ui.move(b, 25, 5);
    ui.run_pending();
    EXPECT_FALSE(b->pressed);
    ui.move(b, 19, 15);
    ui.run_pending();
    EXPECT_TRUE(b->pressed);
    ui.up(b, 19, 15);
    ui.run_pending();
    EXPECT_FALSE(b->pressed);
    EXPECT_EQ(b->clicks, 1);
    EXPECT_EQ(test::ui_harness::grid(form->Handle(), corner, legend).substr(0, 2), "LL");

    ui.down(b, 5, 5);
    // y = 16 is the first row below the 16-pixel button, so this release counts as outside.
    ui.move(b, 5, 16);
    ui.up(b, 5, 16);
    ui.run_pending();
    EXPECT_EQ(b->clicks, 1);
}

struct TileCase {
    const char* line;
    int tile_width, tile_height, preview_width, preview_height, resolution;
};

TEST_F(ShellControls, EachSizesLineGivesATileAfterTheLastUsedSize)
{
    paint::new_image_width = 800;
    paint::new_image_height = 600;
    paint::new_image_resolution = 72;
    test::write_file(folder.config("preset_sizes.txt"), "640 x 480\n4000 x 3000\n640\n\n1200 x 1700 350\n");
    paint::TStartCtrl* page = start_page(1000);

    // Previews are a fortieth of the picture, cut to whole pixels: 1700 / 40 = 42.5 becomes 42. A
    // tile is 100 wide unless the preview needs more, as with 100 + 10 = 110. A line without a
    // resolution takes the last-used 72.
    const TileCase cases[] = {
        {"800 x 600", 100, 100, 20, 15, 72},
        {"640 x 480", 100, 100, 16, 12, 72},
        {"4000 x 3000", 110, 100, 100, 75, 72},
        {"1200 x 1700 350", 100, 100, 30, 42, 350},
    };
    ASSERT_EQ(page->tiles_panel->tiles.size(), 4);
    const std::map<COLORREF, char> legend = {{clWhite, '#'}, {RGB(150, 150, 150), '.'}};
    int x = 0;
    for (int i = 0; i < 4; ++i) {
        const TileCase& c = cases[i];
        SCOPED_TRACE(c.line);
        paint::TNewPicButton* tile = page->tiles_panel->tiles[i];
        EXPECT_EQ(tile->Left(), x);
        EXPECT_EQ(tile->Top(), 0);
        EXPECT_EQ(tile->Width(), c.tile_width);
        EXPECT_EQ(tile->Height(), c.tile_height);
        EXPECT_EQ(tile->resolution, c.resolution);
        // the preview's outline: white inside, the page's grey around it
        const int left = x + (c.tile_width - c.preview_width) / 2;
        const std::string row = test::ui_harness::grid(form->Handle(), RECT{left - 1, 0, left + c.preview_width + 1, 1}, legend);
        EXPECT_EQ(row, "." + std::string(c.preview_width, '#') + ".\n");
        const std::string column =
            test::ui_harness::grid(form->Handle(), RECT{left, c.preview_height - 1, left + 1, c.preview_height + 1}, legend);
        EXPECT_EQ(column.substr(0, 2), "#\n");
        x += c.tile_width;
    }
    // The widths add up to 410, so the 1000-pixel page keeps them in one row.
    EXPECT_EQ(page->tiles_panel->Height(), 100);
}

TEST_F(ShellControls, WithoutTheSizesFileOneTileOfTheLastUsedSize)
{
    paint::new_image_width = 1024;
    paint::new_image_height = 768;
    paint::new_image_resolution = 144;
    paint::spare_resolution = 600;
    // In alternate mode the same size comes with spare_resolution, 600, in place of 144.
    for (bool alternate : {false, true}) {
        alternate_mode_flag = alternate;
        paint::TStartCtrl* page = start_page(400);
        ASSERT_EQ(page->tiles_panel->tiles.size(), 1);
        EXPECT_EQ(page->tiles_panel->tiles[0]->pic_width, 1024);
        EXPECT_EQ(page->tiles_panel->tiles[0]->pic_height, 768);
        EXPECT_EQ(page->tiles_panel->tiles[0]->resolution, alternate ? 600 : 144);
        delete page;
    }
}

TEST_F(ShellControls, NarrowingThePageWrapsTheTiles)
{
    paint::new_image_width = 800;
    paint::new_image_height = 800;
    test::write_file(folder.config("preset_sizes.txt"), "640 x 480\n4000 x 3000\n");
    // Three tiles of 100, 100 and 110 make 310 pixels, which fit in 400 as one row of 100.
    paint::TStartCtrl* page = start_page(400);
    EXPECT_EQ(page->tiles_panel->Height(), 100);

    // At 250 the first two take 200 and the third no longer fits, so it starts a second row at (0,
    // 100).
    page->SetWidth(250);
    page->on_resized();
    EXPECT_EQ(page->tiles_panel->Width(), 250);
    EXPECT_EQ(page->tiles_panel->Height(), 200);
    EXPECT_EQ(page->tiles_panel->tiles[2]->Left(), 0);
    EXPECT_EQ(page->tiles_panel->tiles[2]->Top(), 100);

    page->SetWidth(50);  // narrower than a tile: one per row
    page->on_resized();
    EXPECT_EQ(page->tiles_panel->Height(), 300);
}

TEST_F(ShellControls, ReleaseOnATileRequestsThatImage)
{
    paint::new_image_width = 800;
    paint::new_image_height = 800;
    paint::new_image_resolution = 72;
    paint::TStartCtrl* page = start_page(400);
    paint::TNewPicButton* tile = page->tiles_panel->tiles[0];
    struct Release {
        int x, y;
        bool creates;
    };
    // Coordinate 0 counts as outside while 99, the last pixel of a 100-pixel tile, is inside, on
    // both axes.
    const Release cases[] = {{0, 50, false}, {50, 0, false}, {99, 50, true}, {50, 99, true}, {50, 50, true}};
    for (const Release& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        fake.calls.clear();
        tile->on_left_up(c.x, c.y, 0);
        // The size request has to come first, since the command carries nothing but its id.
        const std::vector<std::string> created = {"request 800 800 72", "cmd " + std::to_string(cmd::new_image_from_preset)};
        EXPECT_EQ(fake.calls, c.creates ? created : std::vector<std::string>{});
    }
}

}  // namespace
