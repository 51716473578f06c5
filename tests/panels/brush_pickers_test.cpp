// The tip and texture pickers over a program folder with tips at the top
// and in two sub-folders (namesakes included): cell placement, the folder
// menu, cell pixels, clicks, following the current brush and the folder
// event across tool windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "brush/brush_mgr.h"
#include "brush/sources/tip_sources.h"
#include "foundation/dib.h"
#include "panels/brush_pickers.h"
#include "platform/user/window.h"
#include "platform/vcl/forms.h"
#include "support/file_text.h"
#include "support/image_files.h"
#include "ui/hosted_panels.h"

namespace {

namespace fs = std::filesystem;

// Solid tips, except "/b", a one-pixel checker, so an unscaled copy shows.
std::string picker_tip(unsigned colour, bool checker = false)
{
    // The condition groups as checker and odd sum, so a solid tip ignores the position. With the
    // checker, 0,0 has an even sum and takes the colour, while 1,0 has an odd one and is black.
    return test::bmp_bytes(32, 32, 24, [colour, checker](int x, int y) {
        return checker && (x + y) % 2 ? 0xFF000000u : 0xFF000000u | colour;
    });
}

// Listens to the manager and keeps the code of each change, so a test can check both the kind and
// the number of notifications.
class picker_code_log : public paint::c_brush_ui {
public:
    void on_param_changed(paint::c_brush*, int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// Builds the program folder, starts the application over it and offers a host form for pickers
// that stand outside the tool windows. The tests address sources and cells by index, so the files
// written in SetUp fix the numbers used throughout.
class BrushPickers : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        const std::string root = folder.path();
        for (const char* dir : {"/brush_bitmap/x", "/brush_bitmap/y", "/texture/y"})
            fs::create_directories(root + dir);
        // Sources in the manager's order: 0 "/a", 1 "/b", 2 "x/a", 3 "x/c", 4 "y/a".
        test::write_file(root + "/brush_bitmap/a.bmp", picker_tip(0x102030));
        test::write_file(root + "/brush_bitmap/b.bmp", picker_tip(0xFFFFFF, true));
        test::write_file(root + "/brush_bitmap/x/a.bmp", picker_tip(0x405060));
        test::write_file(root + "/brush_bitmap/x/c.bmp", picker_tip(0x708090));
        test::write_file(root + "/brush_bitmap/y/a.bmp", picker_tip(0xA0B0C0));
        test::write_file(root + "/texture/t1.bmp", picker_tip(0x111111));
        test::write_file(root + "/texture/y/t2.bmp", picker_tip(0x222222));
        test::write_file(root + "/texture/y/t3.bmp", picker_tip(0x333333));
        // Runs once the files exist but before the application starts, which lets a derived
        // fixture register panels and write a layout for the start to pick up.
        before_start();
        start();
        host = new TForm(&harness.app());
        host->SetBounds(0, 0, 300, 300);
        host->Show();
    }
    void TearDown() override
    {
        // The pickers made on the host belong to it and go with it, while the manager they use is
        // still there. The empty registrations then replace factories a derived fixture may have
        // set, one of which captures the fixture itself and must not outlive it.
        delete host;
        paint::register_hosted_panel("brush_bitmap", {});
        paint::register_hosted_panel("texture_bitmap", {});
        paint::register_hosted_panel("brush_set", {});
        app_fixture::TearDown();
    }
    virtual void before_start() {}
    // Makes a picker owned by the host. The width is set before the folder is chosen, because the
    // layout depends on it, and pending messages are run so that a test finds the cells already
    // placed.
    template <class Picker>
    Picker* make(int width, const char* folder_name)
    {
        auto* picker = new Picker(host);
        picker->SetParent(host);
        picker->SetBounds(0, 0, width, 200);
        picker->select_file(folder_name);
        harness.run_pending();
        return picker;
    }
    // The cells shown, as "index@x,y" in cell order.
    static std::string placed(TPickerPanel* picker)
    {
        // Hidden cells are skipped, and a space follows each entry, including the last; the
        // expected strings end in a space for that reason.
        std::string out;
        for (TPickerItem* cell : picker->grid->cells)
            if (cell->Visible())
                out += std::to_string(cell->index) + "@" + std::to_string(cell->Left()) + "," +
                       std::to_string(cell->Top()) + " ";
        return out;
    }
    static COLORREF cell_pixel(TPickerItem* cell, int x, int y)
    {
        // Reads from the grid's window, so the cell's own position is added to the point asked
        // for.
        return platform::read_window_pixel(cell->grid->Handle(), cell->Left() + x, cell->Top() + y);
    }
    void click_cell(TPickerItem* cell)
    {
        // A full click needs both press and release. Running the pending messages afterwards lets
        // the repaint finish before pixels are read.
        harness.down(cell, 5, 5);
        harness.up(cell, 5, 5);
        harness.run_pending();
    }
    paint::c_brush_mgr* manager() { return paint::get_brush_mgr(); }
    TForm* host = nullptr;
};

TEST_F(BrushPickers, RelayoutPlacesTheShownFolderInRowsOfTheParentWidth)
{
    struct relayout_case {
        bool textures;
        int width;
        const char* folder;
        const char* cells;
    };
    // Tip cells are 32 wide and texture cells 48, so a width of 100 holds three tips or two
    // textures in a row, and tip 3 starts the second row at 0,32. A width of 20 is less than one
    // cell but still gives one column. Cells keep the index of their source, so folder "x" shows 2
    // and 3, and an empty folder name matches nothing.
    const relayout_case cases[] = {
        {false, 100, "all", "0@0,0 1@32,0 2@64,0 3@0,32 4@32,32 "},
        {false, 20, "all", "0@0,0 1@0,32 2@0,64 3@0,96 4@0,128 "},
        {false, 100, "x", "2@0,0 3@32,0 "},
        {false, 100, "", ""},
        {true, 100, "all", "0@0,0 1@48,0 2@0,48 "},
        {true, 20, "y", "1@0,0 2@0,48 "},
    };
    for (const relayout_case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.width));
        TPickerPanel* picker = c.textures ? static_cast<TPickerPanel*>(make<TTextureCtrl2>(c.width, c.folder))
                                          : make<TBrushBitmapCtrl2>(c.width, c.folder);
        EXPECT_EQ(placed(picker), c.cells);
        // Removes the picker so that the next case does not share the host with it.
        delete picker;
    }
}

TEST_F(BrushPickers, CellsAndMenuComeFromTheManagerAtConstruction)
{
    auto* picker = make<TBrushBitmapCtrl2>(100, "all");
    std::vector<std::string> captions;
    for (TMenuItem* item : picker->menu_list->items)
        captions.push_back(item->Caption.c_str());
    // The menu lists the real folders only; "all" can be its text without being one of its items.
    EXPECT_EQ(captions, (std::vector<std::string>{"/", "x", "y"}));
    EXPECT_EQ(picker->menu_list->text, "all");
    // Added after the picker was built. A new layout places the existing cells again but makes
    // none, so there are still five.
    manager()->add_brush_bitmap_source("late", folder.path() + "/brush_bitmap/a.bmp", "/");
    picker->grid->relayout();
    EXPECT_EQ(picker->grid->cells.size(), 5);
    EXPECT_EQ(placed(picker), "0@0,0 1@32,0 2@64,0 3@0,32 4@32,32 ");
}

TEST_F(BrushPickers, WheelScrollsTheRowsWithinTheList)
{
    auto* picker = make<TBrushBitmapCtrl2>(40, "all");
    // The 20 goes to the folder menu and 70 to the grid. One column of five cells is 5 * 32 = 160
    // high, so the grid can scroll by at most 160 - 70 = 90.
    picker->SetBounds(0, 0, 40, 20 + 70);  // two rows of five on view
    harness.run_pending();
    auto wheel = [&](int notches) {
        // The wheel distance travels as a signed 16-bit number in the high word, 120 to a notch
        // and negative towards the user. Passing through the unsigned type keeps the sign from
        // spreading into the upper bits. A positive notch count here scrolls down.
        picker->grid->Perform(WM_MOUSEWHEEL, WPARAM(std::uint16_t(std::int16_t(-120 * notches))) << 16, 0);
    };
    // One notch moves by one row, 32 pixels, so cell 0 ends up at -32.
    wheel(1);
    EXPECT_EQ(placed(picker), "0@0,-32 1@0,0 2@0,32 3@0,64 4@0,96 ");
    wheel(5);  // no further than the last row at the bottom
    EXPECT_EQ(picker->grid->scroll_y, 160 - 70);
    // Nine notches back would go past the top, so the offset stops at 0.
    wheel(-9);
    EXPECT_EQ(picker->grid->scroll_y, 0);
    // Leaves the list scrolled, so that the return to the top on the folder change can be seen.
    wheel(2);
    picker->select_file("x");  // a new folder starts at the top
    EXPECT_EQ(placed(picker), "2@0,0 3@0,32 ");
}

TEST_F(BrushPickers, CellCopiesItsThumbnailAndTheCurrentOneIsFramedRed)
{
    auto* picker = make<TBrushBitmapCtrl2>(100, "/");
    TPickerItem* current = picker->grid->cells[0];
    TPickerItem* checker = picker->grid->cells[1];
    // The frame is expected on cell 0, which holds only if the brush starts out with the first
    // source.
    ASSERT_EQ(manager()->current_brush()->tip, manager()->tip_sources[0].get());
    picker->grid->repaint_cells();
    c_dib24* thumb = manager()->tip_sources[1]->get_thumbnail();
    ASSERT_NE(thumb, nullptr);
    // Mismatches are counted so that a wrong copy gives one failure and not up to 1024.
    int differences = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The bitmap stores blue, green, red, hence the reversed indexes in RGB.
            const BYTE* p = thumb->pixel_ptr(x, y);
            differences += cell_pixel(checker, x, y) != RGB(p[2], p[1], p[0]);
        }
    EXPECT_EQ(differences, 0);
    const COLORREF red = RGB(255, 0, 0);
    // Samples the corners and the middle of the top and left edges. The pixel at 1,1 still has the
    // tip's own colour, so the frame is one pixel wide.
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {16, 0}, {0, 16}})
        EXPECT_EQ(cell_pixel(current, x, y), red) << x << "," << y;
    EXPECT_EQ(cell_pixel(current, 1, 1), RGB(0x10, 0x20, 0x30));
    EXPECT_NE(cell_pixel(checker, 0, 0), red);
}

TEST_F(BrushPickers, TipCellSelectsItsOwnSourceDespiteNamesakes)
{
    auto* picker = make<TBrushBitmapCtrl2>(100, "x");
    // The grid keeps a cell for every source, shown or not, so the index is the manager's and not
    // the place within folder "x". Sources 0, 2 and 4 are all called "a"; a lookup by name alone
    // could pick the wrong one.
    TPickerItem* x_a = picker->grid->cells[2];
    click_cell(x_a);
    EXPECT_EQ(manager()->current_brush()->tip, manager()->tip_sources[2].get());
    EXPECT_EQ(cell_pixel(x_a, 0, 0), RGB(255, 0, 0));
    picker->select_file("y");
    TPickerItem* y_a = picker->grid->cells[4];
    click_cell(y_a);
    EXPECT_EQ(manager()->current_brush()->tip, manager()->tip_sources[4].get());
}

TEST_F(BrushPickers, TextureCellSetsTheTextureWithNotice)
{
    auto* picker = make<TTextureCtrl2>(100, "y");
    // The recorder is a local, so it is taken off the manager again before it goes out of scope.
    // The expected list has a single code: one click gives one notification.
    picker_code_log log;
    manager()->add_listener(&log);
    TPickerItem* t3 = picker->grid->cells[2];
    click_cell(t3);
    manager()->remove_listener(&log);
    EXPECT_EQ(manager()->current_brush()->texture, manager()->textures[2].get());
    EXPECT_EQ(log.codes, std::vector<int>{paint::bp_texture});
}

TEST_F(BrushPickers, TextureGridFollowsATextureSetElsewhere)
{
    auto* picker = make<TTextureCtrl2>(100, "/");
    // Set on the brush and not through the picker. The grid shows "/" at this point, so it has to
    // change folder for the texture to be seen.
    manager()->current_brush()->set_texture_by_name("t2", "y", true);
    EXPECT_EQ(picker->grid->shown_folder, "y");
    EXPECT_EQ(placed(picker), "1@0,0 2@48,0 ");
    // A stored brush with a texture, applied as a brush-set entry is.
    paint::c_custom_brush entry;
    entry.texture_file = "t1";
    entry.texture_folder = "/";
    manager()->current_brush()->assign_from_custom(entry);
    EXPECT_EQ(picker->grid->shown_folder, "/");
}

// Two custom windows with a tip picker and a recorder of the notifications.
class BrushPickerWindows : public BrushPickers {
protected:
    // A panel with no function but to log the texts it is notified of. Its root control belongs to
    // the parent window, and the log belongs to the fixture.
    class picker_recorder : public paint::i_hosted_panel {
    public:
        picker_recorder(TWinControl* parent, std::vector<std::string>* log) : log(log)
        {
            root = new TPanel(parent);
            root->SetParent(parent);
        }
        TControl* root_control() override { return root; }
        void on_notify(const AnsiString& text, void*, int) override { log->push_back(text.c_str()); }
        TPanel* root;
        std::vector<std::string>* log;
    };
    void before_start() override
    {
        paint::register_brush_pickers();
        paint::register_hosted_panel("brush_set", [this](TWinControl* parent, const AnsiString&) {
            // Counts the recorders made, so the test need not assume how many windows host one.
            ++recorders;
            return new picker_recorder(parent, &heard);
        });
        test::write_file(folder.config("layout.cfg"),
                         "custom1.panels=brush_bitmap brush_set\ncustom2.panels=brush_bitmap\n");
    }
    TPickerPanel* picker_of(int custom)
    {
        // A window that does not exist ends the loop at once, and a tab whose panel has not been
        // made is passed over. Both lead to null, which the test asserts against.
        paint::TToolForm* window = paint::get_tool_window_set()->custom_windows[custom];
        for (int i = 0; window && i < window->tab_count(); ++i)
            if (window->tab(i).keyword == "brush_bitmap" && window->tab(i).hosted)
                return dynamic_cast<TPickerPanel*>(window->tab(i).hosted->root_control());
        return nullptr;
    }
    std::vector<std::string> heard;
    int recorders = 0;
};

TEST_F(BrushPickerWindows, FolderChoiceSetsTheAppFolderAndEveryHostedPickerFollows)
{
    TPickerPanel* first = picker_of(1);
    TPickerPanel* second = picker_of(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->grid->shown_folder, "/");
    // Sits on the host form and not in a tool window, so it can send a folder choice but is not
    // among the panels that get the event.
    auto* alone = make<TBrushBitmapCtrl2>(100, "/");
    alone->menu_list->text = "x";
    // Setting the text does not stand for a choice by itself, so the handler is called with the
    // menu as its sender.
    alone->menu_list->on_change(alone->menu_list);
    EXPECT_EQ(app()->bitmap_folder, "x");
    // Once: every window that hosts a recorder hears it one time.
    ASSERT_GT(recorders, 0);
    EXPECT_EQ(heard, std::vector<std::string>(std::size_t(recorders), "bitmap_folder_changed"));
    // The picker used for the choice stays at "/": it changes the application's folder and sends
    // the event, and the grids that move are those that receive it.
    EXPECT_EQ(alone->grid->shown_folder, "/");
    EXPECT_EQ(first->grid->shown_folder, "x");
    EXPECT_EQ(second->grid->shown_folder, "x");
    EXPECT_EQ(second->menu_list->text, "x");
}

}  // namespace
