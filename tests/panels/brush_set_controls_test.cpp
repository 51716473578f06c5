// The brush-set list and panel on the running program with two user sets:
// row geometry and pixels, applying an entry (tool, colour, layer, brush),
// the buttons, registering through a scripted custom-brush dialog, moves,
// and the list's drag, reassignment and rename.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/command_dispatch.h"
#include "app/option_dialog_hooks.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "foundation/command_ids.h"
#include "image/layer/layer.h"
#include "panels/brush_set_controls.h"
#include "panels/brush_set_panel.h"
#include "platform/core/screen_cursor.h"
#include "platform/gdi/raster.h"
#include "platform/user/window.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "support/file_text.h"
#include "tools/tool_data.h"
#include "ui/hosted_panels.h"

namespace {

// What a scripted dialog answers: its result and, on OK, the name typed.
struct bsc_answer {
    // Both scripted dialogs take 1 as OK; the cases use 2 for a cancelled dialog.
    int result;
    // Read only when result is 1, so a name paired with 2 must never reach the brush or the set.
    const char* name;
};

// Answers are used front to back, and both dialogs take from this one queue.
std::deque<bsc_answer> bsc_answers;
std::vector<std::string> bsc_offered;  // default names the dialog was given
int bsc_set_dialogs = 0;

// Takes the place of the custom-brush dialog. It notes the offered default name before it looks at
// the answer, so a cancelled dialog is recorded too. With no answer queued it fails the test and
// answers 2, as a cancelled dialog would.
int bsc_custom_dialog(paint::c_custom_brush* entry, const AnsiString& default_name)
{
    bsc_offered.push_back(default_name.c_str());
    if (bsc_answers.empty())
        ADD_FAILURE() << "an unexpected custom brush dialog";
    // Copied rather than referenced, because pop_front destroys the element; the fallback is
    // needed because front() on an empty deque is undefined.
    const bsc_answer a = bsc_answers.empty() ? bsc_answer{2, ""} : bsc_answers.front();
    if (!bsc_answers.empty())
        bsc_answers.pop_front();
    // An empty name with result 1 is written as well, which is how a test gives OK without a name.
    if (a.result == 1)
        entry->name = a.name;
    return a.result;
}

// Takes the place of the rename dialog. Unlike bsc_custom_dialog it does not fail on an empty
// queue: it answers 2, and a test checks bsc_set_dialogs to see how often it was opened.
int bsc_set_dialog(paint::c_brush_set* set)
{
    ++bsc_set_dialogs;
    const bsc_answer a = bsc_answers.empty() ? bsc_answer{2, ""} : bsc_answers.front();
    if (!bsc_answers.empty())
        bsc_answers.pop_front();
    if (a.result == 1)
        set->name = a.name;
    return a.result;
}

// Hears the application's notifications through a brush-set window.
class bsc_recorder : public paint::i_hosted_panel {
public:
    // The panel gets the hosting window as both owner and parent. The log belongs to the caller
    // and must outlive the recorder.
    bsc_recorder(TWinControl* parent, std::vector<std::pair<std::string, void*>>* log) : log(log)
    {
        root = new TPanel(parent);
        root->SetParent(parent);
    }
    TControl* root_control() override { return root; }
    // Keeps the text and the bare data pointer and drops the number. The pointer is there to be
    // compared by identity, so it does not matter whether its object still lives.
    void on_notify(const AnsiString& text, void* data, int) override { log->push_back({text.c_str(), data}); }
    TPanel* root;
    std::vector<std::pair<std::string, void*>>* log;
};

// Runs the program with two set files and puts a brush-set panel with its four buttons on a form
// of its own. Notifications reach the tests through a bsc_recorder, and the dialogs answer from
// bsc_answers.
class BrushSetControls : public app_test::picture_app_fixture {
protected:
    // The files, the hosted panel and the dialog hooks come before the base SetUp, so that they
    // are in place when the program comes up; the form comes after it, because it needs the
    // application.
    void SetUp() override
    {
        // n100 is the entry's name and n1 its size: entry 0 is 太 with size 40. Entries 0 and 1
        // have names and fill the first two rows, entry 2 is unnamed, and entry 15 lies beyond the
        // ten rows the panel shows.
        test::write_file(folder.config("brushset00.cfg"),
                         "name=ペン\r\ntool=消しゴム\r\nbrush[0].n100=太\r\nbrush[0].n1=40\r\n"
                         "brush[1].n100=細\r\nbrush[1].n1=3\r\nbrush[15].n100=far\r\n");
        test::write_file(folder.config("brushset01.cfg"), "name=二番\r\n");
        // The factory captures this fixture, so TearDown has to replace it before the fixture is
        // gone.
        paint::register_hosted_panel("brush_set", [this](TWinControl* parent, const AnsiString&) {
            return new bsc_recorder(parent, &heard);
        });
        paint::custom_brush_dialog = bsc_custom_dialog;
        paint::brush_set_dialog = bsc_set_dialog;
        // These are globals of the test program, so what an earlier test left in them has to go.
        bsc_answers.clear();
        bsc_offered.clear();
        bsc_set_dialogs = 0;
        picture_app_fixture::SetUp();
        host = new TForm(&harness.app());
        host->SetBounds(0, 0, 300, 400);
        host->Show();
        panel = new TBrushSetPanel(host);
        panel->SetParent(host);
        panel->fit_width(200);
        // Loops over the addresses of the members, so that each new button is stored in the
        // fixture.
        for (auto* b : {&set_button, &delete_button, &up_button, &down_button}) {
            *b = new TSpeedButton(host);
            (*b)->SetParent(host);
        }
        // From here on the panel sets the captions and enabled states of these buttons.
        panel->set->set_buttons(set_button, delete_button, up_button, down_button);
        // What start-up still has queued runs first and the log is cleared after it, so a test
        // counts only notifications from its own steps.
        harness.run_pending();
        heard.clear();
    }
    void TearDown() override
    {
        // The form is deleted while the application it was created with still exists, and before
        // the hooks are taken away.
        delete host;
        paint::register_hosted_panel("brush_set", {});
        paint::custom_brush_dialog = nullptr;
        paint::brush_set_dialog = nullptr;
        picture_app_fixture::TearDown();
    }
    TBrushSet* set() { return panel->set; }
    TBrushSetList* list() { return panel->list; }
    paint::c_brush_mgr* manager() { return paint::get_brush_mgr(); }
    // Looks the set up by its place at each call: after a move the same index gives another set.
    // The manager owns it through a smart pointer, so the result must not be kept past a
    // replacement.
    paint::c_brush_set* user_set(int i) { return manager()->user_sets[std::size_t(i)].get(); }
    // Reads the first set in the manager's order, whichever set the panel is showing.
    paint::c_custom_brush* entry(int i) { return user_set(0)->brushes[std::size_t(i)].get(); }
    // Counts the notifications with exactly this text, whatever data came with them; each match
    // adds 1.
    std::size_t broadcasts(const std::string& text) const
    {
        std::size_t n = 0;
        for (const auto& h : heard)
            n += h.first == text;
        return n;
    }
    // Reads the parent's window at the row's offset, so it gives what has really been painted
    // there, not what the row would paint next.
    COLORREF pixel(TControl* row, int x, int y)
    {
        return platform::read_window_pixel(row->Parent()->Handle(), row->Left() + x, row->Top() + y);
    }

    TForm* host = nullptr;
    TBrushSetPanel* panel = nullptr;
    TSpeedButton *set_button = nullptr, *delete_button = nullptr, *up_button = nullptr, *down_button = nullptr;
    std::vector<std::pair<std::string, void*>> heard;
};

TEST_F(BrushSetControls, RowsShareTheHeightAndPaintTheirState)
{
    ASSERT_EQ(set()->rows.size(), 10);
    // Ten rows of 17 pixels and a border of one pixel above and below: 10 * 17 + 2 = 172.
    ASSERT_EQ(set()->Height(), 172);
    for (int i = 0; i < 10; ++i) {
        TBrushSetItem* row = set()->rows[unsigned(i)];
        // The last row starts at 1 + 17 * 9 = 154 and ends before 171, which leaves the bottom
        // border line free.
        EXPECT_EQ(row->Top(), 1 + 17 * i);
        EXPECT_EQ(row->Height(), 17);
        EXPECT_EQ(row->Left(), 1);
        EXPECT_EQ(row->Width(), set()->Width() - 2);
    }
    EXPECT_EQ(list()->rows[0]->Top(), 1);
    TBrushSetItem* named = set()->rows[0];
    set()->select_item(named);
    harness.run_pending();
    EXPECT_EQ(pixel(named, 5, 0), RGB(128, 128, 128));
    EXPECT_EQ(pixel(named, named->Width() - 2, 8), RGB(70, 70, 170));
    int white = 0;
    // Which pixels the glyphs cover depends on the font, so one white pixel is enough. The
    // selected background is blue, so white here can come only from the text.
    for (int x = 1; x < 20; ++x)
        for (int y = 1; y < 16; ++y)
            white += pixel(named, x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 0) << "the name is written in white";
    TBrushSetItem* empty = set()->rows[2];
    set()->select_item(empty);
    harness.run_pending();
    // A selected row without a name turns light grey instead of blue, and the row selected before
    // it goes back to white.
    EXPECT_EQ(pixel(empty, 5, 8), RGB(230, 230, 230));
    EXPECT_EQ(pixel(named, named->Width() - 2, 8), RGB(255, 255, 255));
    // The list's selected row: the first set.
    EXPECT_EQ(pixel(list()->rows[0], list()->rows[0]->Width() - 2, 8), RGB(70, 70, 170));
}

TEST_F(BrushSetControls, SelectItemAppliesToolColourLayerAndBrush)
{
    // A second layer for the cases that name "B"; the others stay on the fixture's own layer,
    // レイヤー1.
    paint::Layer* b = picture->new_layer(1, "B");
    struct apply_case {
        const char* set_tool;
        const char* entry_tool;
        const char* colour;
        const char* layer;
        bool picture;
        short tool;  // the tool afterwards
        Rgb colour_after;
        const char* layer_after;
        // Exactly one tool brush may take the entry's size and name; the loop below checks that
        // the others kept theirs.
        int brush_taking;  // tool brush that took the entry
    };
    const Rgb start_colour{1, 2, 3};
    // An entry tool of なし leaves the choice to the set's tool (eraser, 3), while ブラシ overrides it
    // (2). An unknown tool such as "foo" leaves the brush tool on. A colour that does not convert
    // is skipped, yet the layer beside it still applies. An unknown layer, or no active picture,
    // leaves the layer alone.
    const apply_case cases[] = {
        {"消しゴム", "なし", "", "", true, 3, start_colour, "レイヤー1", paint::tool_brush_eraser},
        {"消しゴム", "ブラシ", "", "", true, 2, start_colour, "レイヤー1", paint::tool_brush_brush},
        {"", "選択ブラシ", "", "", true, 5, start_colour, "レイヤー1", paint::tool_brush_selection},
        {"", "選択消しゴム", "", "", true, 6, start_colour, "レイヤー1", paint::tool_brush_selection_eraser},
        {"", "foo", "", "", true, 2, start_colour, "レイヤー1", paint::tool_brush_brush},
        {"", "", "255,0,128", "", true, 2, Rgb{255, 0, 128}, "レイヤー1", paint::tool_brush_brush},
        {"", "", "red", "B", true, 2, start_colour, "B", paint::tool_brush_brush},
        {"", "", "1,2", "B", true, 2, start_colour, "B", paint::tool_brush_brush},
        {"", "", "1,2,3,4", "B", true, 2, start_colour, "B", paint::tool_brush_brush},
        {"", "", "300,0,0", "B", true, 2, start_colour, "B", paint::tool_brush_brush},
        {"", "", "-1,0,0", "B", true, 2, start_colour, "B", paint::tool_brush_brush},
        {"", "", "なし", "nobody", true, 2, start_colour, "レイヤー1", paint::tool_brush_brush},
        {"", "", "", "B", false, 2, start_colour, "レイヤー1", paint::tool_brush_brush},
    };
    for (const apply_case& c : cases) {
        SCOPED_TRACE(std::string(c.set_tool) + "/" + c.entry_tool + "/" + c.colour + "/" + c.layer);
        // Each case starts from the same tool, colour and layer, since the case before it may have
        // changed all three.
        paint::exec_cmd(cmd::brush_tool);
        paint::set_select_color(RGB(1, 2, 3));
        picture->set_current_layer(layer);
        app()->set_active_view(c.picture ? view : nullptr);
        // Size 9 and the name "old" mark a brush that was not touched; the entry brings 40 and 太.
        for (auto& brush : manager()->tool_brushes) {
            brush->size = 9;
            brush->name = "old";
        }
        // The texts are written into the set before it is shown and its first row selected,
        // because selecting is what applies them.
        user_set(0)->tool = c.set_tool;
        entry(0)->tool = c.entry_tool;
        entry(0)->color = c.colour;
        entry(0)->layer = c.layer;
        set()->set_brush_set(user_set(0));
        set()->select_item(set()->rows[0]);
        EXPECT_EQ(paint::get_current_tool(), c.tool);
        const Rgb now = paint::get_select_color_bytes();
        // Packs the three bytes into one number for a single comparison: 255,0,128 becomes
        // 0xFF0080.
        EXPECT_EQ(int(now.r) << 16 | int(now.g) << 8 | now.b,
                  int(c.colour_after.r) << 16 | int(c.colour_after.g) << 8 | c.colour_after.b);
        EXPECT_EQ(picture->current_layer()->name, c.layer_after);
        for (int i = 0; i < paint::tool_brush_count; ++i) {
            const paint::c_brush& brush = *manager()->tool_brushes[std::size_t(i)];
            EXPECT_EQ(brush.size, i == c.brush_taking ? 40 : 9) << "tool brush " << i;
            EXPECT_EQ(brush.name, i == c.brush_taking ? "太" : "old") << "tool brush " << i;
        }
        // The last case runs without an active view, so it is put back here.
        app()->set_active_view(view);
    }
    (void)b;
}

TEST_F(BrushSetControls, ButtonsFollowTheSelectedRow)
{
    struct button_case {
        int row;
        const char* caption;
        bool set_enabled, delete_enabled, up_enabled, down_enabled;
    };
    // A named row offers 更新 and can be deleted; an empty one offers 登録 and cannot. Up is off on
    // row 0 and down on row 9, the two ends of the visible rows.
    const button_case cases[] = {
        {0, "更新", true, true, false, true},
        {2, "登録", true, false, true, true},
        {9, "登録", true, false, true, false},
    };
    for (const button_case& c : cases) {
        SCOPED_TRACE(c.row);
        set()->select_item(set()->rows[unsigned(c.row)]);
        EXPECT_EQ(set_button->Caption(), c.caption);
        EXPECT_EQ(set_button->Enabled(), c.set_enabled);
        EXPECT_EQ(delete_button->Enabled(), c.delete_enabled);
        EXPECT_EQ(up_button->Enabled(), c.up_enabled);
        EXPECT_EQ(down_button->Enabled(), c.down_enabled);
    }
    set()->set_brush_set(user_set(1));
    // The second set was shown with no row selected after it, so there is nothing for any of the
    // buttons to act on.
    for (TSpeedButton* button : {set_button, delete_button, up_button, down_button})
        EXPECT_FALSE(button->Enabled());
}

TEST_F(BrushSetControls, RegisterEntryStoresOnlyANamedAnswer)
{
    struct register_case {
        bsc_answer answer;
        const char* name_after;
        bool stored;
        const char* caption;
    };
    // OK with an empty name must end like a cancelled dialog: nothing stored, and the button still
    // reads 登録.
    const register_case cases[] = {
        {{1, "pen"}, "pen", true, "更新"},
        {{1, ""}, "", false, "登録"},
        {{2, ""}, "", false, "登録"},
    };
    paint::c_brush* brush = manager()->current_brush();
    brush->name = "current";
    for (const register_case& c : cases) {
        SCOPED_TRACE(c.name_after);
        // A fresh entry, so that the name stored by the case before does not carry over. The set
        // has to be shown again at once, because the rows hold pointers to the entries and the old
        // entry is destroyed here.
        user_set(0)->brushes[3] = std::make_unique<paint::c_custom_brush>();
        set()->set_brush_set(user_set(0));
        // The size 77 serves as a marker: the entry has it afterwards only if the brush was copied
        // into it.
        brush->size = 77;
        bsc_answers = {c.answer};
        bsc_offered.clear();
        // Cleared before the row is selected, so the single notification expected below covers the
        // selection and the registration together.
        heard.clear();
        set()->select_item(set()->rows[3]);
        set()->register_entry();
        // The dialog opens once in each case and is offered the current brush's name.
        EXPECT_EQ(bsc_offered, std::vector<std::string>{"current"});
        EXPECT_EQ(entry(3)->name, c.name_after);
        EXPECT_EQ(entry(3)->size == 77, c.stored);
        EXPECT_EQ(set_button->Caption(), c.caption);
        EXPECT_EQ(delete_button->Enabled(), c.stored);
        ASSERT_EQ(heard.size(), 1u);
        // The data that comes with the text is the changed set itself, compared by pointer.
        EXPECT_EQ(heard[0], std::make_pair(std::string("brush_set changed"), static_cast<void*>(user_set(0))));
    }
    // Without a current brush no dialog opens, and the change is still told.
    manager()->current = nullptr;
    heard.clear();
    bsc_offered.clear();
    set()->register_entry();
    // The current brush is put back before the checks, so that the program has it again when it is
    // torn down.
    manager()->current = brush;
    EXPECT_TRUE(bsc_offered.empty());
    EXPECT_EQ(broadcasts("brush_set changed"), 1u);
}

TEST_F(BrushSetControls, UpdateStoresANamedEntryAndDeleteEmptiesItsName)
{
    set()->select_item(set()->rows[1]);
    // Selecting the row gave the current brush the entry's values; the new size makes it differ
    // from the stored entry.
    manager()->current_brush()->size = 55;
    heard.clear();
    set()->update_register_button();
    // Row 1 has a name, so the button's action stores the brush without a dialog: no answer is
    // queued, and opening one would fail the test.
    EXPECT_EQ(entry(1)->size, 55);
    EXPECT_EQ(entry(1)->name, "細");
    set()->detach_current_brush();
    EXPECT_EQ(entry(1)->name, "");
    EXPECT_EQ(set_button->Caption(), "登録");
    EXPECT_FALSE(delete_button->Enabled());
    // The log was cleared before the update, so this is the count for the update and the delete
    // together.
    EXPECT_EQ(broadcasts("brush_set changed"), 1u);
}

TEST_F(BrushSetControls, MovesSwapRowsAndWriteTheOrderIntoTheSet)
{
    // Pointers rather than names are compared, so the test sees the entries themselves change
    // places in the set and not just their text.
    paint::c_custom_brush* first = entry(0);
    paint::c_custom_brush* second = entry(1);
    // Entry 15 has no row on the panel. Writing the order of the ten rows back into the set must
    // leave it where it is.
    paint::c_custom_brush* past = entry(15);
    set()->select_item(set()->rows[0]);
    heard.clear();
    set()->move_item_down();
    EXPECT_EQ(entry(0), second);
    EXPECT_EQ(entry(1), first);
    // The selection goes along with the moved entry, so a second move acts on the same brush.
    EXPECT_EQ(set()->selected, set()->rows[1]);
    EXPECT_EQ(set()->rows[1]->entry, first);
    EXPECT_TRUE(up_button->Enabled());
    set()->move_item_up();
    EXPECT_EQ(entry(0), first);
    EXPECT_EQ(entry(1), second);
    EXPECT_EQ(set()->selected, set()->rows[0]);
    EXPECT_FALSE(up_button->Enabled());
    // The top entry moved up: nothing changes, the change is still told.
    set()->move_item_up();
    EXPECT_EQ(entry(0), first);
    EXPECT_EQ(entry(15), past);
    EXPECT_EQ(past->name, "far");
    // One notification for each of the three moves, the one without effect included.
    EXPECT_EQ(broadcasts("brush_set changed"), 3u);
}

TEST_F(BrushSetControls, ListDropsBeforeOrAfterTheRowUnderThePointer)
{
    struct drop_case {
        // y_in_row counts from the top of the target row: 3 drops before that row and 12 after it.
        int from, onto, y_in_row;
        const char* order;  // names of the first three sets afterwards
    };
    test::write_file(folder.config("unused"), "");
    // The third set has no file, so it gets a name here to show up in the order.
    user_set(2)->name = "三";
    // First case: ペン dropped low on 三 goes after it, giving 二番 三 ペン. Second: 三 dropped high on ペン
    // goes before it. Third: a row dropped on itself changes nothing.
    const drop_case cases[] = {
        {0, 2, 12, "二番 三 ペン "},
        {2, 0, 3, "三 ペン 二番 "},
        {1, 1, 12, "ペン 二番 三 "},
    };
    for (const drop_case& c : cases) {
        SCOPED_TRACE(c.order);
        // Back to ペン, 二番, 三.
        auto named = [this](const char* name) {
            // Searches by name, because the places differ after each case.
            for (auto& s : manager()->user_sets)
                if (s->name == name)
                    return s.get();
            return static_cast<paint::c_brush_set*>(nullptr);
        };
        // Restores the order from the front. In the first case ペン is moved before itself, which
        // has to leave the order alone.
        manager()->move_brush_set_before(named("ペン"), user_set(0));
        manager()->move_brush_set_after(named("二番"), named("ペン"));
        manager()->move_brush_set_after(named("三"), named("二番"));
        TBrushSetListItem* row = list()->rows[unsigned(c.from)];
        TBrushSetListItem* onto = list()->rows[unsigned(c.onto)];
        row->on_left_down(5, 5, 0);
        // The release is given in the pressed row's coordinates, as a captured mouse reports it; y
        // is negative when the target lies above.
        row->on_left_up(5, onto->Top() - row->Top() + c.y_in_row, 0);
        std::string order;
        for (int i = 0; i < 3; ++i)
            order += std::string(user_set(i)->name.c_str()) + " ";
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(BrushSetControls, DragCursorOnlyPastTenPixels)
{
    TBrushSetListItem* row = list()->rows[0];
    row->on_left_down(5, 5, 0);
    row->on_left_drag(5, 15, 0);
    // Pressed at 5, so 15 is exactly ten pixels away and does not count as a drag yet; 16 is
    // eleven away and does.
    EXPECT_EQ(platform::screen_cursor(), platform::cursor_default);
    row->on_left_drag(5, 16, 0);
    EXPECT_EQ(platform::screen_cursor(), platform::cursor_drag);
    row->on_left_up(5, 16, 0);
    EXPECT_EQ(platform::screen_cursor(), platform::cursor_default);
}

TEST_F(BrushSetControls, MovedSetsReassignRowsAndTheSelectionFollowsTheShownSet)
{
    paint::c_brush_set* pen = user_set(0);
    list()->select_row(list()->rows[0]);
    ASSERT_EQ(set()->brush_set, pen);
    manager()->move_brush_set_after(pen, user_set(2));
    // The rows stay where they are and are given other sets. The test calls nothing on the list,
    // so the manager's move alone has to bring this about.
    EXPECT_EQ(list()->rows[2]->brush_set, pen);
    EXPECT_EQ(list()->rows[0]->brush_set, user_set(0));
    // The selection moves to the row that now has the shown set; the panel keeps showing that set
    // and does not switch to the one now in row 0.
    EXPECT_EQ(list()->selected, list()->rows[2]);
    EXPECT_EQ(set()->brush_set, pen);
}

TEST_F(BrushSetControls, AfterEveryChangeTheRowsShowWhatAFullRepaintShows)
{
    // Rows paint at once only when what they show changes: after each step
    // (no paint messages run between), the list and the panel must look as
    // they look when painted again from scratch.
    auto window_pixels = [](TWinControl* control) {
        // Reads every pixel line by line, as the window stands, without letting queued paint
        // messages run first.
        std::vector<COLORREF> pixels;
        for (int y = 0; y < control->Height(); ++y)
            for (int x = 0; x < control->Width(); ++x)
                pixels.push_back(platform::read_window_pixel(control->Handle(), x, y));
        return pixels;
    };
    auto expect_as_repainted = [&](const char* step) {
        // The casts give the panel and the list one common type, which the braced list needs.
        for (TWinControl* control : {static_cast<TWinControl*>(set()), static_cast<TWinControl*>(list())}) {
            const std::vector<COLORREF> shown = window_pixels(control);
            RECT all{0, 0, control->Width(), control->Height()};
            HDC dc = GetDC(control->Handle());
            // Painted black first, so a spot the full repaint fails to cover shows up as a
            // difference too.
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(control->Handle(), dc);
            control->Invalidate();
            // Update paints at once, without running the message queue. It also leaves the window
            // freshly painted, so a stale pixel found in the next step comes from that step.
            control->Update();
            EXPECT_EQ(shown, window_pixels(control)) << step << (control == set() ? ", the panel" : ", the list");
        }
    };
    set()->select_item(set()->rows[0]);
    expect_as_repainted("a named row selected");
    set()->select_item(set()->rows[2]);
    expect_as_repainted("an empty row selected");
    set()->select_item(set()->rows[2]);
    expect_as_repainted("the same row clicked again");
    set()->select_item(set()->rows[1]);
    set()->move_item_up();
    expect_as_repainted("an entry moved up");
    list()->select_row(list()->rows[1]);
    expect_as_repainted("the second set shown");
    list()->select_row(list()->rows[0]);
    set()->select_item(set()->rows[1]);
    set()->detach_current_brush();
    expect_as_repainted("a row's name deleted");
    // Writing the name directly tells nobody, so the list has to be asked to repaint.
    user_set(1)->name = "改名";
    list()->repaint_rows();
    expect_as_repainted("a set renamed");
    manager()->move_brush_set_after(user_set(0), user_set(2));
    expect_as_repainted("the shown set moved down the list");
    // A new set with the same names takes the first set's place, as a set
    // read again from its file does: rows showing the same text keep it.
    auto again = std::make_unique<paint::c_brush_set>();
    // Only names are copied. After the move above, the first place is held by the set renamed to
    // 改名, not by ペン.
    again->name = user_set(0)->name;
    for (std::size_t i = 0; i < again->brushes.size() && i < user_set(0)->brushes.size(); ++i)
        again->brushes[i]->name = user_set(0)->brushes[i]->name;
    again->brushes[4]->name = "新";
    // The swap keeps the old set alive in again, so rows that still point to it stay valid until
    // they are given the new one, and it can be put back at the end.
    std::swap(manager()->user_sets[0], again);
    // The swap goes round the manager, so the list and the panel are both told by hand.
    list()->on_sets_changed();
    set()->set_brush_set(user_set(0));
    expect_as_repainted("a set read again shown");
    set()->select_item(set()->rows[4]);
    expect_as_repainted("its new entry selected");
    // Moved rows paint at their new place.
    panel->fit_width(240);
    // Resizing may need paint messages, so they run here; the selection after it must again show
    // without them.
    harness.run_pending();
    set()->select_item(set()->rows[5]);
    expect_as_repainted("a row selected after the panel grew");
    // The old set returns before again goes out of scope; otherwise the new set would stay in the
    // list and the old one would be destroyed.
    std::swap(manager()->user_sets[0], again);
    list()->on_sets_changed();
    set()->set_brush_set(user_set(0));
    expect_as_repainted("the first set back");
}

TEST_F(BrushSetControls, DoubleClickRenamesThroughTheDialog)
{
    TBrushSetListItem* row = list()->rows[1];
    bsc_answers = {{1, "renamed"}};
    row->on_left_double_click(5, 5, 0);
    EXPECT_EQ(user_set(1)->name, "renamed");
    EXPECT_EQ(broadcasts("brush_set name changed"), 1u);
    // The cancelled dialog brings a name too, to show that it is ignored. The log is not cleared,
    // so the count staying at 1 means that no second notification was sent.
    bsc_answers = {{2, "no"}};
    row->on_left_double_click(5, 5, 0);
    EXPECT_EQ(user_set(1)->name, "renamed");
    EXPECT_EQ(broadcasts("brush_set name changed"), 1u);
    // Two dialogs: the second double click did open one, so the unchanged name is due to its
    // answer.
    EXPECT_EQ(bsc_set_dialogs, 2);
}

TEST(BrushSetColourText, OnlyThreeBytesConvert)
{
    struct colour_case {
        const char* text;
        bool ok;
        int r, g, b;
    };
    // Exactly three numbers from 0 to 255 convert. Too few, too many, an empty part, a word, 300
    // and -1 are all refused; nothing is clamped or wrapped.
    const colour_case cases[] = {
        {"255,0,128", true, 255, 0, 128}, {"0,0,0", true, 0, 0, 0}, {"red", false, 0, 0, 0},
        {"1,2", false, 0, 0, 0},          {"1,2,3,4", false, 0, 0, 0}, {"300,0,0", false, 0, 0, 0},
        {"-1,0,0", false, 0, 0, 0},       {"1,,3", false, 0, 0, 0},    {"", false, 0, 0, 0},
    };
    for (const colour_case& c : cases) {
        int rgb[3] = {};
        EXPECT_EQ(paint::parse_entry_color(c.text, rgb), c.ok) << c.text;
        // The numbers are compared only on success; what a failed call leaves in the array is not
        // part of the check.
        if (c.ok) {
            EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{c.r, c.g, c.b})) << c.text;
        }
    }
}

TEST_F(BrushSetControls, BrushSetPanelFitsItsWidth)
{
    struct fit_case {
        int width;
        int list_width, set_left, set_width;
    };
    // Width 200 has margins of 2 at both sides and a gap of 4, leaving 192, or 96 for each. The
    // panel starts at 2 + 96 + 4 = 102. With 201 the odd pixel goes to the panel, which becomes 97
    // wide.
    for (const fit_case& c : {fit_case{200, 96, 102, 96}, fit_case{201, 96, 102, 97}}) {
        panel->fit_width(c.width);
        EXPECT_EQ(list()->Left(), 2);
        EXPECT_EQ(list()->Top(), 0);
        EXPECT_EQ(list()->Width(), c.list_width);
        EXPECT_EQ(list()->Height(), 172);
        EXPECT_EQ(set()->Left(), c.set_left);
        EXPECT_EQ(set()->Width(), c.set_width);
        EXPECT_EQ(set()->Height(), 172);
        EXPECT_EQ(panel->Width(), c.width);
        EXPECT_EQ(panel->Height(), 172);
    }
}

}  // namespace

namespace {

// Each case has to write its files before the program starts, so the test calls start and stop
// itself and takes the plain fixture.
class BrushSetDamagedFiles : public app_test::app_fixture {};

TEST_F(BrushSetDamagedFiles, ProgramStartsAndThePanelShowsAndAppliesWhatWasRead)
{
    struct damaged {
        const char* fault;
        std::string bytes;
        const char* set_name;  // null: not checked
    };
    std::string noise;
    // The bytes look random but are the same in each run. As 151 is odd, the first 256 steps give
    // every byte value once, zero and line breaks among them.
    for (int i = 0; i < 400; ++i)
        noise += char((i * 151 + 7) % 256);
    // A value that does not read, such as n2=abc, must not take the name and size beside it along.
    // Name bytes in CP932 come out as 通常. An empty file gives a set with an empty name.
    const damaged cases[] = {
        {"bad number", "name=bad\r\nbrush[3].n100=three\r\nbrush[3].n2=abc\r\nbrush[3].n1=12\r\n", "bad"},
        {"long name", "name=" + std::string(100000, 'x') + "\r\n", nullptr},
        {"CP932 name", "name=\x92\xca\x8f\xed\r\n", "通常"},
        {"cut UTF-8", "name=ab\xe3\x81", nullptr},
        {"entry past the set", "name=far\r\nbrush[99].n2=5\r\n", "far"},
        {"empty", "", ""},
        {"random bytes", noise, nullptr},
    };
    for (const damaged& c : cases) {
        SCOPED_TRACE(c.fault);
        test::write_file(folder.config("brushset00.cfg"), c.bytes);
        // An intact second file, to show that damage in the first does not stop the next set from
        // being read.
        test::write_file(folder.config("brushset01.cfg"), "name=good\r\nbrush[0].n100=pen\r\nbrush[0].n1=7\r\n");
        start();
        ASSERT_NE(app(), nullptr);
        auto* host = new TForm(&harness.app());
        host->SetBounds(0, 0, 300, 300);
        host->Show();
        auto* panel = new TBrushSetPanel(host);
        panel->SetParent(host);
        panel->fit_width(200);
        if (c.set_name) {
            EXPECT_EQ(panel->list->rows[0]->brush_set->name, c.set_name);
        }
        // The whole name is kept and not cut; its length is checked here because the case carries
        // no set_name.
        if (std::string(c.fault) == "long name") {
            EXPECT_EQ(panel->list->rows[0]->brush_set->name.Length(), 100000);
        }
        // Applies each row in turn, so that entries read from a damaged file go through the same
        // path as good ones.
        for (TBrushSetItem* row : panel->set->rows)
            panel->set->select_item(row);
        // Fetched once and read again after the later selections, which write into this same
        // brush.
        paint::c_brush* brush = paint::get_current_brush();
        if (std::string(c.fault) == "bad number") {
            panel->set->select_item(panel->set->rows[3]);
            EXPECT_EQ(brush->name, "three");
            EXPECT_EQ(brush->size, 12);
        }
        // Choosing the second row in the list shows its set in the panel, whose first entry is
        // then applied.
        panel->list->select_row(panel->list->rows[1]);
        panel->set->select_item(panel->set->rows[0]);
        EXPECT_EQ(brush->name, "pen");
        EXPECT_EQ(brush->size, 7);
        // The form goes before stop, while the application it was created with still exists.
        delete host;
        stop();
        if (std::string(c.fault) == "entry past the set") {
            // An entry number the set has no place for must still be in the file after the program
            // has stopped, with its line unchanged.
            EXPECT_NE(config_text("brushset00.cfg").find("brush[99].n2=5\r\n"), std::string::npos);
        }
    }
}

}  // namespace
