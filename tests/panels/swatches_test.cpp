// The swatch control and its files: white tabs without files, the files
// written at destruction, damaged files, the grid's geometry and drawing,
// the clicks, the tabs, and that a second control keeps what the first
// stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_fixture.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "brush/color_mgr.h"
#include "foundation/key_state.h"
#include "foundation/settings/setting_values.h"
#include "panels/swatches.h"
#include "platform/gdi/raster.h"
#include "platform/user/messages.h"
#include "platform/vcl/bitmap.h"
#include "platform/vcl/forms.h"
#include "support/file_text.h"
#include "ui/hosted_panels.h"

namespace {

// Runs the swatch control against real files in the test's configuration folder and a colour table
// that all swatch controls share. A control fills the table when it is made and sends notices to
// the tool windows, clicks on its body read or change that table, and deleting the control writes
// one file per tab. So the tests prepare files and reset the table before they make a control, and
// read the files back only after deleting it. The grid size, the key state and the table are
// globals, which the fixture puts back after each test. This colour is what cells without an entry
// are expected to show.
constexpr COLORREF swatch_face = RGB(240, 240, 240);

// Counts the "swatch changed" notifications a tool window receives.
struct swatch_probe : paint::i_hosted_panel {
    TControl* root_control() override { return nullptr; }
    void on_notify(const AnsiString& text, void* data, int) override
    {
        // Other notices are ignored. The data pointer is kept as it came, so a test can compare it
        // with the address of a tab in the shared table.
        if (text == "swatch changed") {
            ++notices;
            last = static_cast<c_color*>(data);
        }
    }
    int notices = 0;
    c_color* last = nullptr;
};

// Appends byte by byte, so a zero stays in the string where a C string literal would end at it,
// and 255 becomes the single byte FF.
std::string swatch_bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) out.push_back(char(v));
    return out;
}

class Swatches : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        start();
        paint::reset_swatch_table();
        // The grid must be saved before set_grid overwrites it, or TearDown would restore the
        // test's own 16 x 16 values for later tests.
        saved = {paint::swatch_columns, paint::swatch_rows, paint::swatch_cell_width, paint::swatch_cell_height};
        set_grid(16, 16, 12, 12);
        host = new TForm(&harness.app());
        host->SetBounds(0, 0, 400, 400);
        host->Show();
        probe_window = new paint::TToolForm(nullptr);
        probe_window->host(probe = new swatch_probe);  // the window deletes it
        // The probe is listed before any control exists, so it also counts the notices sent while
        // a control loads.
        paint::get_tool_window_set()->tool_windows.push_back(probe_window);
    }
    void TearDown() override
    {
        // The window leaves the global list before it is deleted, so the list never holds a
        // dangling pointer. Deleting it also ends the probe.
        paint::get_tool_window_set()->tool_windows.remove(probe_window);
        delete probe_window;
        delete host;
        set_grid(saved[0], saved[1], saved[2], saved[3]);
        // The click cases end with shift still set, which would otherwise change what a plain
        // click does in the next test.
        key_state[key_state_shift] = key_state[key_state_alt] = 0;
        paint::reset_swatch_table();
        app_fixture::TearDown();
    }
    static void set_grid(int columns, int rows, int width, int height)
    {
        paint::swatch_columns = columns;
        paint::swatch_rows = rows;
        paint::swatch_cell_width = width;
        paint::swatch_cell_height = height;
    }
    // The host is both owner and parent, but the tests delete the control themselves, because its
    // destruction is what writes the files.
    TSwatchControl* control()
    {
        auto* c = new TSwatchControl(host);
        c->SetParent(host);
        return c;
    }
    // Tab 2 gives cols02.act. The zero is fixed text, so the name suits single-digit tabs only.
    std::string file(int tab) { return folder.config("cols0" + std::to_string(tab) + ".act"); }
    paint::ColorMgr* colors() { return paint::get_color_mgr(); }
    // An array can be compared and printed by the test macros as a whole, so a mismatch shows all
    // three channels.
    static std::array<int, 3> rgb_of(const Rgb& c) { return {c.r, c.g, c.b}; }

    TForm* host = nullptr;
    paint::TToolForm* probe_window = nullptr;
    swatch_probe* probe = nullptr;
    std::array<int, 4> saved{};
};

TEST_F(Swatches, WithoutFilesFiveWhiteTabsAndFiveFilesAtTheEnd)
{
    TSwatchControl* c = control();
    // All five notices come from making the control, since nothing has been clicked yet.
    EXPECT_EQ(probe->notices, 5);
    for (int tab = 0; tab < paint::swatch_tab_count; ++tab)
        for (int i = 0; i < paint::swatch_tab_entries; ++i)
            ASSERT_EQ(rgb_of(paint::swatch_tab(tab)[i].rgb), (std::array<int, 3>{255, 255, 255}));
    delete c;
    // 768 bytes are 256 entries of three bytes each, and white is 255 in each byte.
    for (int tab = 0; tab < paint::swatch_tab_count; ++tab)
        EXPECT_EQ(test::read_file(file(tab)), std::string(768, char(255)));
}

TEST_F(Swatches, FilesLoadByTheRuleWhateverTheirSize)
{
    // Entry 0 is (10, 20, 30) and the other 255 entries are (7, 7, 7), so the first and last entry
    // tell how far a file was read.
    std::string full = swatch_bytes({10, 20, 30}) + std::string(765, char(7));
    struct file_case {
        const char* what;
        std::string bytes;
        bool folder;
        std::array<int, 3> first, last;
    };
    // Only complete triples count. With 767 bytes, entry 255 has two of its three bytes and stays
    // white, while one byte fills no entry at all. With 772 bytes the last four are ignored. A
    // folder in the file's place gives a white tab, like a missing file.
    const file_case cases[] = {
        {"full", full, false, {10, 20, 30}, {7, 7, 7}},
        {"empty", "", false, {255, 255, 255}, {255, 255, 255}},
        {"one byte", "\x05", false, {255, 255, 255}, {255, 255, 255}},
        {"767 bytes", full.substr(0, 767), false, {10, 20, 30}, {255, 255, 255}},
        {"772 bytes", full + swatch_bytes({1, 2, 3, 4}), false, {10, 20, 30}, {7, 7, 7}},
        {"a folder", "", true, {255, 255, 255}, {255, 255, 255}},
    };
    for (const file_case& fc : cases) {
        SCOPED_TRACE(fc.what);
        // Without the reset, the colours of the previous case would stay in the table and the new
        // file would not be what is tested.
        paint::reset_swatch_table();
        std::filesystem::remove_all(file(0));
        if (fc.folder)
            std::filesystem::create_directory(file(0));
        else
            test::write_file(file(0), fc.bytes);
        std::unique_ptr<TSwatchControl> c(control());
        EXPECT_EQ(rgb_of(paint::swatch_tab(0)[0].rgb), fc.first);
        EXPECT_EQ(rgb_of(paint::swatch_tab(0)[255].rgb), fc.last);
        if (fc.bytes.size() == 767) {
            // Entry 254 takes bytes 762 to 764, so it is the last complete one in the short file.
            EXPECT_EQ(rgb_of(paint::swatch_tab(0)[254].rgb), (std::array<int, 3>{7, 7, 7}));
        }
        // The control lives until the end of this pass and writes its files then, so the folder
        // case must be cleared first. The file it writes is removed at the start of the next pass.
        std::filesystem::remove_all(file(0));
    }
    // The HSV form is computed on load.
    test::write_file(file(0), full);
    paint::reset_swatch_table();
    std::unique_ptr<TSwatchControl> c(control());
    const c_hsv hsv = paint::swatch_tab(0)[0].hsv;
    c_hsv expected;
    rgb_to_hsv(expected, RGB(10, 20, 30));
    EXPECT_EQ((std::array<int, 3>{hsv.h, hsv.s, hsv.v}), (std::array<int, 3>{expected.h, expected.s, expected.v}));
    auto b = std::make_unique<TBitmap>();
    b->SetSize(c->body->Width(), c->body->Height());
    c->body->paint_at(b->Canvas(), 0, 0);
    // The point (5, 5) lies inside the first 12-pixel cell, while (0, 0) lies on the grid line
    // around it.
    EXPECT_EQ(GetPixel(b->Canvas()->Handle(), 5, 5), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(b->Canvas()->Handle(), 0, 0), RGB(160, 160, 160));
}

TEST_F(Swatches, GeometryForSmallAndLargeGrids)
{
    // The body is columns times cell plus 1 for the closing line: 16 * 12 + 1 = 193. A tab is
    // columns plus 6, so 22, and the control's height is both together, 193 + 22 = 215.
    struct grid_case {
        int columns, rows, cell;
        int body, tab, control_width, control_height;
    };
    for (const grid_case& g : {grid_case{16, 16, 12, 193, 22, 193, 215}, grid_case{24, 24, 12, 289, 30, 289, 319},
                               grid_case{8, 8, 16, 129, 14, 129, 143}}) {
        SCOPED_TRACE(g.columns);
        set_grid(g.columns, g.rows, g.cell, g.cell);
        std::unique_ptr<TSwatchControl> c(control());
        EXPECT_EQ(c->body->Width(), g.body);
        EXPECT_EQ(c->body->Height(), g.body);
        EXPECT_EQ(c->body->Top(), g.tab);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(c->tab_row->tabs[i]->Left(), g.tab * i);
            EXPECT_EQ(c->tab_row->tabs[i]->Width(), g.tab);
            EXPECT_EQ(c->tab_row->tabs[i]->Height(), g.tab);
        }
        EXPECT_EQ(c->Width(), g.control_width);
        EXPECT_EQ(c->Height(), g.control_height);
    }
    // 24 x 24: cells from entry 256 on (row 10, column 16) show the button
    // face, in the body and in the miniature.
    set_grid(24, 24, 12, 12);
    std::unique_ptr<TSwatchControl> c(control());
    auto b = std::make_unique<TBitmap>();
    b->SetSize(c->body->Width(), c->body->Height());
    c->body->paint_at(b->Canvas(), 0, 0);
    HDC dc = b->Canvas()->Handle();
    // With 24 columns, row 10 starts at entry 240, so column 15 holds the last entry, 255, and
    // column 16 is already past the end.
    EXPECT_EQ(GetPixel(dc, 12 * 15 + 5, 12 * 10 + 5), RGB(255, 255, 255));  // entry 255
    EXPECT_EQ(GetPixel(dc, 12 * 16 + 5, 12 * 10 + 5), swatch_face);         // entry 256
    EXPECT_EQ(GetPixel(dc, 12 * 23 + 5, 12 * 23 + 5), swatch_face);
    TSwatchTab* tab = c->tab_row->tabs[0];
    auto t = std::make_unique<TBitmap>();
    t->SetSize(tab->Width(), tab->Height());
    tab->paint_at(t->Canvas(), 0, 0);
    ASSERT_EQ(tab->miniature->width, 24);
    // The miniature has one pixel per cell and starts 4 pixels inside the tab, so this pixel is
    // column 15, row 10.
    EXPECT_EQ(GetPixel(t->Canvas()->Handle(), 4 + 15, 4 + 10), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(t->Canvas()->Handle(), 4 + 16, 4 + 10), swatch_face);
    // A click on such a cell acts on entry 255.
    EXPECT_EQ(c->body->cell_at(12 * 20, 12 * 20), 255);
}

TEST_F(Swatches, ClicksPickStoreAndSwitchTabs)
{
    std::string bytes;
    // Each entry carries its own index in red, so an expected colour names the entry it came from:
    // (9, 246, 7) is entry 9.
    for (int i = 0; i < 256; ++i) bytes += swatch_bytes({i, 255 - i, 7});
    test::write_file(file(0), bytes);
    TSwatchControl* c = control();
    TSwatchBody* body = c->body;
    const int notices_after_load = probe->notices;
    // Gives a point inside the cell. Index 20 is column 4, row 1, so (53, 17).
    auto cell = [](int index) { return POINT{12 * (index % 16) + 5, 12 * (index / 16) + 5}; };
    colors()->set_select_index(0);
    // The keys value is passed with the mouse press, while shift and alt are read from the global
    // key state, so each case sets both.
    struct click_case {
        const char* what;
        int index;
        unsigned keys;
        int shift, alt;
        std::array<int, 3> select, back;
    };
    colors()->set_back_rgb(RGB(1, 1, 1));
    // The cases run in order on the same colours, so each expectation includes what earlier clicks
    // left. Alt changes only the back colour. Shift takes the clicked entry and the next one as
    // back colour, and on entry 255, which has no next, both are entry 255. Ctrl writes the
    // selected colour into the entry and leaves both colours alone.
    const click_case cases[] = {
        {"plain", 3, 0, 0, 0, {3, 252, 7}, {1, 1, 1}},
        {"alt", 9, 0, 0, 1, {3, 252, 7}, {9, 246, 7}},
        {"shift", 3, 0, 1, 0, {3, 252, 7}, {4, 251, 7}},
        {"shift on the last", 255, 0, 1, 0, {255, 0, 7}, {255, 0, 7}},
        {"ctrl with shift still stores", 20, MK_CONTROL, 1, 0, {255, 0, 7}, {255, 0, 7}},
    };
    for (const click_case& k : cases) {
        SCOPED_TRACE(k.what);
        key_state[key_state_shift] = BYTE(k.shift);
        key_state[key_state_alt] = BYTE(k.alt);
        const POINT p = cell(k.index);
        body->on_left_down(p.x, p.y, int(k.keys));
        EXPECT_EQ(body->selected, k.index);
        EXPECT_EQ(rgb_of(colors()->get_select_rgb()), k.select);
        EXPECT_EQ(rgb_of(colors()->get_back_rgb()), k.back);
    }
    EXPECT_EQ(rgb_of(paint::swatch_tab(0)[20].rgb), (std::array<int, 3>{255, 0, 7}));
    // Of the five clicks only the one that stores sends a notice; picking a colour does not.
    EXPECT_EQ(probe->notices, notices_after_load + 1);
    EXPECT_EQ(probe->last, paint::swatch_tab(0));

    c->tab_row->tabs[2]->on_left_down(3, 3, 0);
    EXPECT_EQ(c->tab_row->current, 2);
    EXPECT_EQ(body->entries, paint::swatch_tab(2));
    delete c;
    // Entry 20 starts at byte 20 * 3 = 60. The store reaches its file although tab 2 is the one
    // shown at the end.
    EXPECT_EQ(test::read_file(file(0)).substr(60, 3), swatch_bytes({255, 0, 7}));
}

TEST_F(Swatches, ASecondControlKeepsWhatTheFirstStored)
{
    TSwatchControl* first = control();
    colors()->set_select_rgb(RGB(11, 22, 33));
    first->body->on_left_down(5, 5, MK_CONTROL);
    // No control has been deleted yet, so the stored colour is in the table only. If the second
    // control filled the table afresh, entry 0 would be white again.
    TSwatchControl* second = control();  // a custom window made later
    EXPECT_EQ(rgb_of(paint::swatch_tab(0)[0].rgb), (std::array<int, 3>{11, 22, 33}));
    EXPECT_EQ(second->body->entries, paint::swatch_tab(0));
    delete first;
    // The second control writes the same files after the first, so the check below also shows that
    // it does not put back older colours.
    delete second;
    EXPECT_EQ(test::read_file(file(0)).substr(0, 3), swatch_bytes({11, 22, 33}));
}

TEST_F(Swatches, AFailedWriteLeavesThatFileAndWritesTheOthers)
{
    test::write_file(file(0), std::string(768, char(9)));
    TSwatchControl* c = control();
    colors()->set_select_rgb(RGB(50, 60, 70));
    c->body->on_left_down(5, 5, MK_CONTROL);
    c->body->on_left_down(17, 5, 0);
    // A folder under the temporary file's name makes the write of tab 0 fail, while the names of
    // the other tabs stay free.
    std::filesystem::create_directory(file(0) + ".fptmp");
    colors()->set_select_rgb(RGB(1, 2, 3));
    // The tab is switched first, so the store that follows goes to entry 0 of tab 1.
    c->tab_row->tabs[1]->on_left_down(3, 3, 0);
    c->body->on_left_down(5, 5, MK_CONTROL);
    delete c;
    // The old bytes remain whole, without the (50, 60, 70) stored in memory.
    EXPECT_EQ(test::read_file(file(0)), std::string(768, char(9)));
    EXPECT_EQ(test::read_file(file(1)).substr(0, 3), swatch_bytes({1, 2, 3}));
    for (int tab = 2; tab < 5; ++tab) EXPECT_EQ(test::read_file(file(tab)).size(), 768u);
}

}  // namespace
