// The layer panels in the whole program on the X server: a three-layer PSD
// opened from the command line shows in window 0's layer page; a click on
// an eye hides a layer, a drag of a title moves its layer, Ctrl+S saves
// both for psd-tools, one Ctrl+Z takes the move back, and the window menu
// opens the layer window with the same rows.
#include "desktop/desktop_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/psd_saver.h"
#include "foundation/streams/binary_stream.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/tiles/tile_access.h"
#include "image/tiles/tile_grid.h"
#include "platform/core/file_stream.h"
#include "support/test_services.h"

namespace layer_panel_desktop {
namespace {

namespace fs = std::filesystem;
using namespace desktop_test;

struct psd_services : test::test_services {
    paint::TileMgr mgr;
    paint::ScTileMgr sc_mgr;
    paint::TileMgr* get_tile_mgr() override { return &mgr; }
    paint::ScTileMgr* get_sc_tile_mgr() override { return &sc_mgr; }
};

// The squares: red from (30, 30) to (110, 110), blue from (80, 50) to
// (160, 130); they overlap around (95, 80).
constexpr int overlap_x = 95, overlap_y = 80;

// 200 x 150: "paper" (white), "red" and "blue" (squares), from the bottom.
void write_layers_psd(const std::string& path)
{
    psd_services app;
    paint::app_services* previous = paint::install_services(&app);
    {
        auto pic = std::make_unique<paint::Pic>(&app.mgr, 200, 150);
        struct layer_spec {
            const char* name;
            int left, top, right, bottom;
            unsigned char b, g, r;
        };
        const layer_spec specs[] = {
            {"paper", 0, 0, 200, 150, 255, 255, 255},
            {"red", 30, 30, 110, 110, 0, 0, 255},
            {"blue", 80, 50, 160, 130, 255, 0, 0},
        };
        for (const layer_spec& s : specs) {
            auto* layer = new paint::Layer(pic.get());
            layer->name = s.name;
            pic->layers->insert(pic->layer_count(), layer);
            for (int r = 0; r < pic->tile_rows; ++r)
                for (int c = 0; c < pic->tile_columns; ++c) {
                    auto* tile = layer->base_tile(c, r);
                    app.mgr.alloc(tile);
                    paint::t_tile_w<64, 4> w(tile);
                    for (int y = 0; y < 64; ++y)
                        for (int x = 0; x < 64; ++x) {
                            const int px = c * 64 + x, py = r * 64 + y;
                            unsigned char* p = w.pixels + (y * 64 + x) * 4;
                            const bool in = px >= s.left && px < s.right && py >= s.top && py < s.bottom;
                            p[0] = in ? s.b : 0;
                            p[1] = in ? s.g : 0;
                            p[2] = in ? s.r : 0;
                            p[3] = in ? 255 : 0;
                        }
                }
            pic->invalidate_layer(layer);
            pic->set_current_layer(layer);
        }
        pic->rebuild_tree();
        pic->recomposite_all();
        c_write_stream stream(new TFileStream(path.c_str(), fmCreate));
        paint::save_psd(pic.get(), &stream);
        stream.flush();
    }
    paint::install_services(previous);
}

// The rows of a layer list as the screen shows them: the current layer's
// title (130, 130, 190) gives the title's left and its row's top; rows are
// 34 high (a 200 x 150 picture at the thumbnail size 40), the eye 16
// square at (1, 9) and the title from x 59.
constexpr std::uint32_t current_title = 0x8282be, row_frame = 0x141414;
constexpr int row_height = 34, title_left_in_row = 59;

struct list_rows {
    int title_left = -1, title_right = -1, current_top = -1;  // the current row's top
    bool found() const { return title_left >= 0; }
    int row_left() const { return title_left - title_left_in_row; }
    // Row i's top, counting from the current row.
    int top(int i) const { return current_top + i * row_height; }
    int eye_x() const { return row_left() + 1 + 8; }
};

// The current title inside an area: the columns where it runs the full
// title height (32) without text.
list_rows find_rows(const screen_shot& shot, const client_area& a)
{
    list_rows rows;
    for (int x = a.x; x < a.x + a.width; ++x)
        for (int y = a.y, n = 0; y < a.y + a.height; ++y) {
            n = shot.at(x, y) == current_title ? n + 1 : 0;
            if (n == row_height - 2 && shot.at(x, y + 1) != current_title) {
                if (rows.title_left < 0) {
                    rows.title_left = x;
                    rows.current_top = y - (row_height - 2);
                }
                rows.title_right = x;
            }
        }
    return rows;
}

// The rows of the list whose current row was found: a dark frame line at
// each row's top, counted down the title's column from the list's top.
int count_rows(const screen_shot& shot, const list_rows& rows, int first_top)
{
    int count = 0;
    const int x = rows.title_left + 10;
    for (int y = first_top; shot.at(x, y) == row_frame; y += row_height)
        ++count;
    return count;
}

std::uint32_t at_picture(const screen_shot& shot, const picture_place& place, int x, int y)
{
    return shot.at(place.screen_x(x + 0.5), place.screen_y(y + 0.5));
}

::testing::AssertionResult wait_for_change(const fs::path& file, fs::file_time_type before)
{
    return wait_for("a save of " + file.string(), [&] {
        std::error_code ec;
        return fs::last_write_time(file, ec) != before && !ec;
    });
}

// psd-tools' view of the file: the layers from the bottom as "name:shown"
// and the merged image's red, green and blue in the overlap.
std::string psd_summary(const fs::path& file)
{
    return output_of("/usr/bin/python3 -c \"from psd_tools import PSDImage\n"
                     "psd = PSDImage.open('" + file.string() + "')\n"
                     "print(' '.join('%s:%d' % (l.name, l.visible) for l in psd))\n"
                     "im = (psd.topil() or psd.composite()).convert('RGB')\n"
                     "print('%d %d %d' % im.getpixel((" + std::to_string(overlap_x) + ", " +
                     std::to_string(overlap_y) + ")))\" 2>&1");
}

// Ctrl+S, and the wait for the file. No click or activation comes between:
// the save's progress window gives the keys back to the image window when it
// goes, so the next key reaches the program once that window has them.
void save_in_place(const program_run& program, const fs::path& file)
{
    const auto before = fs::last_write_time(file);
    xdo("key ctrl+s");
    ASSERT_TRUE(wait_for_change(file, before));
    ASSERT_TRUE(wait_for("the keys back at the image window after the save", [&] {
        return visible_window_titled(program.pid, "保存中") == 0 && has_focus(program.window);
    }));
}

void keep_shot(const char* name)
{
    if (const char* keep = std::getenv("FP_SCREENSHOT_DIR"))
        run("import -window root '" + (fs::path(keep) / name).string() + "' 2>/dev/null");
}

TEST(LayerPanelDesktop, EyeDragSaveUndoAndTheLayerWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    window_manager manager;
    ASSERT_TRUE(manager.ready());
    const fs::path folder = fs::temp_directory_path() / ("fp_layer_panel_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "program/config");
    // The layer window stays open where it opens: a tool window that the
    // window manager first shows at the screen's top edge folds away.
    std::ofstream(folder / "program/config/fp.cfg") << "layer_form.auto_fold=0\n";
    const fs::path file = folder / "layers.psd";
    write_layers_psd(file.string());
    {
        const std::string log_path = (folder / "debug.log").string();
        program_run program((folder / "program").string(), {file.string()}, "", log_path);
        ASSERT_NE(program.window, 0ul) << "no window of the program";
        ASSERT_TRUE(program.wait_for_title("layers.psd")) << program.title();
        const client_area area = area_of(program.window);
        const menu_log log(log_path);

        // 1. The layer page shows three rows, blue current on top; the
        // overlap is blue.
        screen_shot shot;
        list_rows rows;
        picture_place place;
        ASSERT_TRUE(shot_until(shot, [&] {
            rows = find_rows(shot, area);
            return rows.found() && find_picture(shot, area, 200, place) &&
                   at_picture(shot, place, overlap_x, overlap_y) == 0x0000ff;
        })) << "the rows or the picture never showed";
        keep_shot("layers_s0.png");
        EXPECT_EQ(count_rows(shot, rows, rows.top(0)), 3);

        // 2. blue's eye: the overlap turns red.
        xdo("mousemove --sync " + std::to_string(rows.eye_x()) + " " + std::to_string(rows.top(0) + 17) +
            " click 1");
        EXPECT_TRUE(shot_until(shot, [&] { return at_picture(shot, place, overlap_x, overlap_y) == 0xff0000; }))
            << "the overlap stayed " << std::hex << at_picture(shot, place, overlap_x, overlap_y);
        keep_shot("layers_s1.png");

        // 3. red's title dragged onto the upper half of blue's: red goes on
        // top and, pressed, is current.
        const int x = rows.title_left + 40;
        xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(rows.top(1) + 17) + " mousedown 1");
        for (int y = rows.top(1) + 12; y >= rows.top(0) + 5; y -= 6)
            xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
        xdo("mouseup 1");
        EXPECT_TRUE(shot_until(shot, [&] {
            const list_rows now = find_rows(shot, area);
            return now.found() && now.current_top == rows.top(0);
        })) << "the top row is not the current one";
        keep_shot("layers_s2.png");
        EXPECT_EQ(shot.at(rows.title_right - 2, rows.top(0) + 20), current_title);

        // 4. Saved in place: blue hidden under red.
        xdo("windowactivate --sync " + std::to_string(program.window));
        save_in_place(program, file);
        EXPECT_EQ(psd_summary(file), "paper:1 blue:0 red:1\n255 0 0\n");

        // 5. One undo right after the save takes the move back, and only the
        // move; the next save follows straight on.
        xdo("key ctrl+z");
        save_in_place(program, file);
        EXPECT_EQ(psd_summary(file), "paper:1 red:1 blue:0\n255 0 0\n");

        // 6. ｳｨﾝﾄﾞｳ → ﾚｲﾔｰ: the layer window with the same three rows.
        const std::vector<unsigned long> before = visible_windows_of(program.pid);
        // The new window at least as large as the layer panel (the closing
        // menu's popup may still be listed). The menu is tried again when no
        // window came; what was seen is kept for the failure message.
        unsigned long layer_window = 0;
        std::string seen;
        menu_place layer_item;
        for (int attempt = 0; attempt < 3 && !layer_window; ++attempt) {
            if (attempt > 0) {
                xdo("key Escape");
                EXPECT_TRUE(popup_closed(program.pid, layer_item)) << "the window menu stays open";
            }
            ASSERT_TRUE(log.open_menu(area, "ｳｨﾝﾄﾞｳ", "ﾚｲﾔｰ", layer_item, true)) << "the window menu did not open";
            click_menu_item(layer_item);
            wait_for("", [&] {
                seen.clear();
                for (unsigned long w : visible_windows_of(program.pid)) {
                    const client_area a = area_of(w);
                    seen += " " + std::to_string(w) + ":" + std::to_string(a.x) + "," + std::to_string(a.y) + " " +
                            std::to_string(a.width) + "x" + std::to_string(a.height);
                    if (std::find(before.begin(), before.end(), w) == before.end() && a.width >= 150 &&
                        a.height >= 200)
                        layer_window = w;
                }
                return layer_window != 0;
            }, 10000);
        }
        keep_shot("layers_menu.png");
        ASSERT_NE(layer_window, 0ul) << "the layer window did not open; windows seen:" << seen;
        const client_area layer_area = area_of(layer_window);
        list_rows window_rows;
        ASSERT_TRUE(shot_until(shot, [&] {
            window_rows = find_rows(shot, layer_area);
            return window_rows.found();
        })) << "the layer window shows no current row";
        keep_shot("layers_s3.png");
        // The current layer after the undo is red, the middle row.
        EXPECT_EQ(count_rows(shot, window_rows, window_rows.top(-1)), 3);
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace layer_panel_desktop
