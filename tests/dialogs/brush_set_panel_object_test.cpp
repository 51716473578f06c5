// The brush-set panel object: its layout at two widths and two set counts,
// the buttons' routes, the popup of named entries (built afresh after a
// reorder), and two objects in two tool windows through a restart.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "brush/brush_mgr.h"
#include "dialog_fixture.h"
#include "dialogs/brush_set_panel_object.h"
#include "foundation/settings/setting_values.h"
#include "support/file_text.h"
#include "ui/hosted_panels.h"

namespace {

// Checks the brush-set panel object against a running application whose config folder holds three
// brush sets, A, B and C. The tests either build the panel object directly and work its controls,
// or reach the lists inside tool windows that the application made itself. Both ways lead to the
// sets held by the brush manager, so what a control does is checked in the manager's data. The
// restart test looks up the manager and the list again afterwards, because pointers taken earlier
// belong to the stopped application.
class BrushSetPanelObject : public dialogs_test::dialog_fixture {
protected:
    // The files have to exist before the base SetUp runs, because that starts the application,
    // which loads the sets and the window layout from them. In a set file n100 is an entry's name
    // and n1 its size, so C has one named entry, c5, of size 35.
    void SetUp() override
    {
        test::write_file(folder.config("brushset00.cfg"),
                         "name=A\r\ntool=ブラシ\r\nbrush[0].n100=a0\r\nbrush[0].n1=11\r\nbrush[3].n100=a3\r\n");
        test::write_file(folder.config("brushset01.cfg"), "name=B\r\nbrush[1].n100=b1\r\nbrush[1].n1=21\r\n");
        test::write_file(folder.config("brushset02.cfg"), "name=C\r\nbrush[5].n100=c5\r\nbrush[5].n1=35\r\n");
        test::write_file(folder.config("layout.cfg"), "custom1.panels=brush_set\n");
        dialog_fixture::SetUp();
    }
    paint::c_brush_mgr* manager() { return paint::get_brush_mgr(); }
    // Searches two levels, the sets and the entries below them, and returns the first entry with
    // that caption, or null. The captions of the sets themselves are not compared.
    static TMenuItem* item_named(TPopupMenu* menu, const std::string& caption)
    {
        for (int s = 0; s < menu->Items->Count(); ++s)
            for (int e = 0; e < menu->Items->Items(s)->Count(); ++e)
                if (menu->Items->Items(s)->Items(e)->Caption == caption.c_str())
                    return menu->Items->Items(s)->Items(e);
        return nullptr;
    }
    // The brush-set list inside a tool window.
    static TBrushSetList* list_in(paint::TToolForm* window)
    {
        for (paint::i_hosted_panel* object : window->hosted())
            if (auto* root = dynamic_cast<TWinControl*>(object->root_control()))
                if (auto* list = dialogs_test::nth<TBrushSetList>(root, 0))
                    return list;
        // A window can also hold its panels in tabs. A tab's hosted pointer may be null, so it is
        // tested before its root is asked for.
        for (int i = 0; i < window->tab_count(); ++i)
            if (window->tab(i).hosted)
                if (auto* root = dynamic_cast<TWinControl*>(window->tab(i).hosted->root_control()))
                    if (auto* list = dialogs_test::nth<TBrushSetList>(root, 0))
                        return list;
        return nullptr;
    }
};

TEST_F(BrushSetPanelObject, LayoutFollowsTheWidthAndTheSetCount)
{
    struct layout_case {
        int width;
        int half, buttons, arrows, popup;
    };
    TBrushCtrl2Object object;
    EXPECT_EQ(object.BrushSet1->Height(), 172);
    EXPECT_EQ(object.BrushSetList1->Height(), 172);
    // Each column gets half of what is left after 46 pixels: (184 - 46) / 2 = 69 and (250 - 46) /
    // 2 = 102. The buttons keep their distance from the right edge, 36, 30 and 17 pixels, so a
    // width of 250 gives 214, 220 and 233.
    for (const layout_case& c : {layout_case{184, 69, 148, 154, 167}, layout_case{250, 102, 214, 220, 233}}) {
        SCOPED_TRACE(c.width);
        // The root is built 184 wide: that case is laid out directly, the
        // other through the resize handler.
        object.Panel->SetBounds(0, 0, c.width, 189);
        if (c.width == 184)
            object.layout_controls();
        EXPECT_EQ(object.BrushSetList1->Left(), 2);
        EXPECT_EQ(object.BrushSetList1->Width(), c.half);
        EXPECT_EQ(object.BrushSet1->Left(), c.half + 6);
        EXPECT_EQ(object.BrushSet1->Width(), c.half);
        EXPECT_EQ(object.SpeedButton1->Left(), c.buttons);
        EXPECT_EQ(object.SpeedButton2->Left(), c.buttons);
        EXPECT_EQ(object.SpeedButton1->Width(), 34);
        EXPECT_EQ(object.SpeedButton3->Left(), c.arrows);
        EXPECT_EQ(object.SpeedButton4->Left(), c.arrows);
        EXPECT_EQ(object.PopupButton1->Left(), c.popup);
    }
    // The height is settled while the object is being built, so the global count is raised for
    // this one constructor and put back at once.
    const int saved = paint::brush_set_count;
    paint::brush_set_count = 20;
    TBrushCtrl2Object tall;
    paint::brush_set_count = saved;
    EXPECT_EQ(tall.BrushSet1->Height(), 342);
    EXPECT_EQ(tall.BrushSetList1->Height(), 342);
    EXPECT_EQ(object.SpeedButton1->Caption(), "更新");
    EXPECT_EQ(object.SpeedButton2->Caption(), "削除");
}

TEST_F(BrushSetPanelObject, ButtonsRouteToTheirOperations)
{
    TBrushCtrl2Object object;
    TBrushSet* grid = object.BrushSet1;
    paint::c_brush_set* a = manager()->user_sets[0].get();
    ASSERT_EQ(grid->brush_set, a);
    grid->select_item(grid->rows[0]);
    // The entry is selected first and the current brush edited after that, so the click has to
    // carry the 66 into the selected entry.
    manager()->current_brush()->size = 66;
    object.SpeedButton1->Click();
    EXPECT_EQ(a->brushes[0]->size, 66);
    // Comparing pointers shows that the arrows move the entry object itself. The second arrow
    // brings it back to index 0, so the selection must have followed it to index 1.
    paint::c_custom_brush* first = a->brushes[0].get();
    object.SpeedButton4->Click();
    EXPECT_EQ(a->brushes[1].get(), first);
    object.SpeedButton3->Click();
    EXPECT_EQ(a->brushes[0].get(), first);
    object.SpeedButton2->Click();
    EXPECT_EQ(first->name, "");
}

TEST_F(BrushSetPanelObject, PopupListsNamedEntriesAndAppliesThem)
{
    TBrushCtrl2Object object;
    object.build_popup();
    TPopupMenu* menu = object.PopupMenu1;
    ASSERT_GE(menu->Items->Count(), 3);
    EXPECT_EQ(menu->Items->Items(0)->Caption, "A");
    EXPECT_EQ(menu->Items->Items(0)->Count(), 2);
    TMenuItem* c5 = item_named(menu, "c5");
    ASSERT_NE(c5, nullptr);
    // A tag is the set index times 256 plus the entry index, here 2 * 256 + 5 = 517.
    EXPECT_EQ(c5->Tag, 517);
    c5->Click();
    EXPECT_EQ(manager()->current_brush()->size, 35);
    EXPECT_EQ(manager()->current_brush()->name, "c5");
    paint::c_brush* brush = manager()->current_brush();
    // Without a current brush the click must change nothing. The pointer is kept in brush so that
    // it can be put back and examined.
    manager()->current = nullptr;
    item_named(menu, "a0")->Click();
    manager()->current = brush;
    EXPECT_EQ(brush->name, "c5");
    // Out of range and unnamed tags do nothing.
    object.apply_popup_tag(99 * 256);
    object.apply_popup_tag(2 * 256 + 6);
    EXPECT_EQ(brush->name, "c5");
    // A dragged after C: the menu made on the next opening applies A's entry.
    manager()->move_brush_set_after(manager()->user_sets[0].get(), manager()->user_sets[2].get());
    // Tags are positions, so after the move a0 is 2 * 256 + 0 = 512 where it was 0 before. The
    // item is looked up again because the rebuild makes new ones.
    object.build_popup();
    EXPECT_EQ(menu->Items->Items(2)->Caption, "A");
    item_named(menu, "a0")->Click();
    EXPECT_EQ(brush->name, "a0");
    EXPECT_EQ(brush->size, 11);
}

TEST_F(BrushSetPanelObject, TwoWindowsFollowAMoveAndTheFilesKeepItThroughARestart)
{
    paint::c_tool_window_set* windows = paint::get_tool_window_set();
    ASSERT_NE(windows->custom_windows[1], nullptr);
    TBrushSetList* fixed = list_in(windows->brush_set_window);
    TBrushSetList* custom = list_in(windows->custom_windows[1]);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(custom, nullptr);
    ASSERT_NE(fixed, custom);
    // A after C, by a drag in the fixed window.
    TBrushSetListItem* a_row = fixed->rows[0];
    TBrushSetListItem* c_row = fixed->rows[2];
    a_row->on_left_down(5, 5, 0);
    // The release point is relative to a_row, hence the distance between the two rows. Two pixels
    // above C's lower edge counts as dropping after C.
    a_row->on_left_up(5, c_row->Top() - a_row->Top() + c_row->Height() - 2, 0);
    // The drag touched the fixed window alone; the custom window's list has to follow the change
    // of order.
    for (TBrushSetList* list : {fixed, custom}) {
        std::string names;
        for (int i = 0; i < 3; ++i)
            names += list->rows[unsigned(i)]->brush_set->name.c_str();
        EXPECT_EQ(names, "BCA");
    }
    // Rename an entry and choose the set's tool the way the dialogs store them.
    manager()->user_sets[2]->brushes[3]->name = "renamed";
    manager()->user_sets[2]->tool = "消しゴム";
    // Stopping saves the sets by position, so A, now third, lands in brushset02.cfg.
    stop();
    EXPECT_NE(config_text("brushset02.cfg").find("name=A\r\n"), std::string::npos);
    start();
    ASSERT_GE(manager()->user_sets.size(), 3u);
    EXPECT_EQ(manager()->user_sets[0]->name, "B");
    EXPECT_EQ(manager()->user_sets[2]->name, "A");
    EXPECT_EQ(manager()->user_sets[2]->tool, "消しゴム");
    EXPECT_EQ(manager()->user_sets[2]->brushes[3]->name, "renamed");
    TBrushSetList* again = list_in(paint::get_tool_window_set()->brush_set_window);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rows[2]->brush_set->name, "A");
}

}  // namespace
