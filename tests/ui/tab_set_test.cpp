// The tabs of an image window: captions, widths and colours, closing in
// the idle pass with save prompts, page tabs and the saved layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/tiles/tile_mgr.h"
#include "image/undo/undo_data.h"
#include "platform/core/system_info.h"
#include "platform/core/ui_colors.h"
#include "platform/gdi/text.h"
#include "platform/user/window.h"
#include "support/program_folder_scope.h"
#include "support/ui_harness.h"
#include "ui/start_page.h"
#include "ui/tab_set.h"
#include "ui/shell_fakes.h"

namespace {

using test::fake_view;
using test::shell_services;

// Fake views of real pictures are opened in a tab set on a form, and the fake services record
// which view is current and which were closed. A click on a close button only marks work for
// later: the tab goes away in the idle pass, and captions are brought up to date there too, so
// tests call idle before looking at either. open_view leaves the new view in app.views, adds its
// tab and activates it. Changes, memory load and interface language are simulated through the undo
// list, a replaced status function and a global flag.
class TabSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = paint::install_services(&app);
        form = new TForm(&ui.app());
        form->SetBounds(0, 0, 600, 400);
        pages = new paint::TFPPages(form);
        pages->SetParent(form);
        pages->SetBounds(0, 0, 600, 400);
        form->Show();
        ui.run_pending();
    }
    void TearDown() override
    {
        // Order matters: view controls, then the form, then a last idle pass, all while app is
        // still installed. The memory status and language flag are global and are put back for
        // later tests.
        for (auto& v : app.views) delete v->control;
        delete form;
        app.idle_pass();
        paint::install_services(previous);
        platform::set_memory_status({});
        english_ui_flag = 0;
    }

    std::unique_ptr<paint::Pic> picture(int w, int h)
    {
        auto pic = std::make_unique<paint::Pic>(&app.mgr, w, h);
        // The resolution sits in the upper 16 bits, so 72 << 16 is read back as 72dpi in the
        // caption.
        pic->resolution_record[0] = 72 << 16;
        return pic;
    }
    static void edit(paint::Pic* pic)
    {
        // An entry in the undo list is what makes the picture count as changed.
        auto* record = new paint::UndoData;
        record->kind = 5;
        pic->undo_list.push_back(record);
    }
    fake_view* open_view(paint::Pic* pic)
    {
        app.views.push_back(std::make_unique<fake_view>(pic));
        fake_view* v = app.views.back().get();
        pages->add_view_tab(v);
        pages->activate_tab(pages->tabs.back(), false);
        ui.run_pending();
        return v;
    }
    void click_close(paint::TFPTab* tab)
    {
        ui.down(tab->close_button, 3, 3);
        ui.up(tab->close_button, 3, 3);
        ui.run_pending();
    }
    void idle()
    {
        app.idle_pass();
        ui.run_pending();
    }
    static void memory_load(unsigned load)
    {
        platform::set_memory_status([load](MEMORYSTATUS& s) { s.dwMemoryLoad = load; });
    }

    test::program_folder_scope folder;
    test::ui_harness ui;
    shell_services app;
    paint::app_services* previous = nullptr;
    TForm* form = nullptr;
    paint::TFPPages* pages = nullptr;
};

TEST_F(TabSet, CaptionsNameThePictureAndMarkChanges)
{
    auto pic = picture(800, 800);
    open_view(pic.get());
    paint::TFPTab* tab = pages->tabs[0];
    const std::string title = "(名前はまだない。 1) w=800 h=800 72dpi";
    EXPECT_EQ(tab->caption.str(), title);
    EXPECT_EQ(tab->Width(), pages->Canvas()->TextWidth(tab->caption) + 28);

    edit(pic.get());
    struct Load {
        unsigned load;
        std::string suffix;
    };
    // The load is named from 76 on; 75 is the last value without it.
    for (const Load& c : {Load{0, " *"}, Load{75, " *"}, Load{76, " * memory_load 76"}}) {
        memory_load(c.load);
        idle();
        EXPECT_EQ(tab->caption.str(), title + c.suffix);
    }

    english_ui_flag = 1;
    pic->file_name = "cat.png";
    pic->file_folder = "/home/u/";
    EXPECT_EQ(paint::get_picture_title(pic.get(), false).str(), "cat.png w=800 h=800 72dpi");
    EXPECT_EQ(paint::get_picture_title(pic.get(), true).str(), "/home/u/cat.png w=800 h=800 72dpi");
    pic->file_name = "";
    EXPECT_EQ(paint::get_picture_title(pic.get(), false).str(), "(untitled 1) w=800 h=800 72dpi");
}

// A file name's underscore and the descenders around it are drawn in the
// strip's height: ink below the baseline under each of "g_y".
TEST_F(TabSet, CaptionsKeepUnderscoresAndDescenders)
{
    auto pic = picture(64, 64);
    pic->file_name = "g_y";
    open_view(pic.get());
    idle();
    paint::TFPTab* tab = pages->tabs[0];
    ASSERT_EQ(tab->caption.str().substr(0, 3), "g_y");
    TEXTMETRICA tm{};
    TCanvas* canvas = tab->Canvas();
    GetTextMetricsA(canvas->Handle(), &tm);
    // The caption is drawn from row 1, so the first row below the baseline is one plus the ascent.
    const int baseline = 1 + tm.tmAscent;
    ASSERT_LT(baseline, tab->Height());
    const char* const prefixes[] = {"", "g", "g_", "g_y"};
    for (int letter = 0; letter < 3; ++letter) {
        // Text starts 4 pixels into the tab; the widths of two successive prefixes bound the
        // columns of one letter, for example g to g_ for the underscore.
        const int from = tab->Left() + 4 + canvas->TextWidth(prefixes[letter]);
        const int to = tab->Left() + 4 + canvas->TextWidth(prefixes[letter + 1]);
        // Darker than the shading of the row, taken at the tab's left edge.
        int dark = 0;
        for (int y = baseline; y < tab->Height(); ++y) {
            // The background changes from row to row, so each row has its own reference; a pixel
            // counts as ink when its red is more than 48 below it.
            const COLORREF shade = platform::read_window_pixel(form->Handle(), tab->Left() + 1, y);
            for (int x = from; x < to; ++x)
                dark += GetRValue(platform::read_window_pixel(form->Handle(), x, y)) + 48 < GetRValue(shade);
        }
        EXPECT_GT(dark, 0) << "nothing below the baseline under " << "g_y"[letter];
    }
}

TEST_F(TabSet, TheActiveTabIsShadedRowByRow)
{
    auto pic = picture(64, 64);
    open_view(pic.get());
    open_view(pic.get());
    idle();
    paint::TFPTab* active = pages->tabs[1];
    // The shade falls by 2 a row on the active tab and by 4 on the other, so row n has lost 2n or
    // 4n; z and l stand for the last row.
    const int last = active->Height() - 1;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::map<COLORREF, char> legend = {
        {RGB(242, 242, 255), 'a'}, {RGB(242 - 2 * last, 242 - 2 * last, 255 - 2 * last), 'z'},
        {face, 'f'}, {RGB(GetRValue(face) - 4 * last, GetGValue(face) - 4 * last, GetBValue(face) - 4 * last), 'l'}};
    const auto column = [&](paint::TFPTab* tab) {
        const int x = tab->Left() + 1;
        return test::ui_harness::grid(form->Handle(), RECT{x, 0, x + 1, tab->Height()}, legend);
    };
    const std::string a = column(active), i = column(pages->tabs[0]);
    EXPECT_EQ(a.front(), 'a');
    // A newline ends each grid row, so the last pixel is the second character from the end.
    EXPECT_EQ(a[a.size() - 2], 'z');
    EXPECT_EQ(i.front(), 'f');
    EXPECT_EQ(i[i.size() - 2], 'l');
}

TEST_F(TabSet, CloseButtonsCloseInTheNextIdlePass)
{
    auto pic = picture(64, 64);
    open_view(pic.get());
    paint::TFPTab* tab = pages->tabs[0];
    click_close(tab);
    // A second click before the idle pass must not close the view twice; closed holds one entry
    // below.
    click_close(tab);
    EXPECT_EQ(pages->tabs.size(), 1);
    EXPECT_TRUE(app.closed.empty());
    idle();
    EXPECT_EQ(pages->tabs.size(), 0);
    EXPECT_EQ(app.closed.size(), 1u);
    EXPECT_EQ(app.current, nullptr);
    // the empty set shows the button face
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(test::ui_harness::grid(form->Handle(), RECT{300, 200, 302, 201}, {{face, 'f'}}), "ff\n");
}

TEST_F(TabSet, OnlyTheLastViewOfAChangedPictureAsks)
{
    struct Case {
        const char* name;
        bool changed;
        int views;
        int answer;  // 0: no prompt expected
        bool closes;
    };
    const Case cases[] = {
        {"unchanged", false, 1, 0, true},
        {"cancel keeps it", true, 1, IDCANCEL, false},
        {"no closes it", true, 1, IDNO, true},
        {"one of two views", true, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pic = picture(64, 64);
        if (c.changed) edit(pic.get());
        for (int i = 0; i < c.views; ++i) open_view(pic.get());
        // The prompt is announced beforehand with the answer to give; expectations_left being 0
        // afterwards proves that it came up.
        if (c.answer) ui.screen().expect_message_box("は更新されています。保存しますか？", c.answer);
        click_close(pages->tabs.back());
        idle();
        EXPECT_EQ(ui.screen().expectations_left(), 0u);
        EXPECT_EQ(pages->tabs.size(), c.closes ? c.views - 1 : c.views);
        // Clears what a case leaves open, such as the tab kept by cancel, without a prompt.
        // tab->view is read after remove_tab, so the tab must outlive that call.
        while (pages->tabs.size() > 0) {
            paint::TFPTab* tab = pages->tabs.back();
            pages->remove_tab(tab);
            app.close_view(tab->view);
        }
        idle();
        app.closed.clear();
    }
}

TEST_F(TabSet, PageTabsKeepTheCurrentView)
{
    pages->open_page(paint::TFPPages::start_page_id);
    auto pic = picture(64, 64);
    fake_view* view = open_view(pic.get());
    // Opening a page that already has a tab adds no second one, so the count stays 2.
    pages->open_page(paint::TFPPages::start_page_id);
    ASSERT_EQ(pages->tabs.size(), 2);
    paint::TFPTab* start = pages->tabs[0];
    EXPECT_EQ(start->caption.str(), "スタート");
    EXPECT_NE(dynamic_cast<paint::TStartCtrl*>(start->control), nullptr);

    pages->activate_tab(start, false);
    idle();
    // Activating a page tab does not touch the current view: the document stays current although
    // its control is hidden.
    EXPECT_EQ(app.current, view);
    EXPECT_TRUE(start->control->Visible());
    EXPECT_FALSE(view->control->Visible());

    // closing the start page shows the document tab after it
    app.current = nullptr;
    click_close(start);
    idle();
    EXPECT_EQ(pages->tabs.size(), 1);
    EXPECT_EQ(app.current, view);
    EXPECT_TRUE(view->control->Visible());
    EXPECT_EQ(pages->find_page_tab(paint::TFPPages::start_page_id), -1);
}

TEST_F(TabSet, TheLayoutRemembersTheStartPage)
{
    paint::c_config_file file;
    pages->load_layout(&file, 0);  // a missing key opens the start page
    ASSERT_EQ(pages->find_page_tab(paint::TFPPages::start_page_id), 0);
    pages->tab_visible = 0;
    pages->save_layout(&file, 3);
    // The default 9 is none of the stored values, so it would show up if a key were missing. start
    // holds the index of the page's tab, or -1 when it is closed.
    EXPECT_EQ(file.get_int("main_form[3].start", 9), 0);
    EXPECT_EQ(file.get_int("main_form[3].tab_visible", 9), 0);
    EXPECT_EQ(file.get_int("main_form[3].show_tabs_always", 9), 1);

    pages->remove_tab(pages->tabs[0]);
    pages->save_layout(&file, 3);
    EXPECT_EQ(file.get_int("main_form[3].start", 9), -1);
    auto* other = new paint::TFPPages(form);
    other->load_layout(&file, 3);
    // The stored -1 keeps the page shut, unlike the missing key above, which opens it.
    EXPECT_EQ(other->tabs.size(), 0);
    EXPECT_EQ(other->tab_visible, 0);
}

}  // namespace
