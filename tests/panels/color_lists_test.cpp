// The side-panel lists: col.txt's line rules, the colour items' clicks and
// highlight, the brush text file and its items, the sample brushes with
// their presets and shipped files, and every built-in preset text.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app_fixture.h"
#include "brush/brush.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "brush/types/letter_brush_settings.h"
#include "foundation/key_state.h"
#include "panels/brush_presets.h"
#include "panels/color_lists.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/hint_window.h"
#include "support/debug_capture.h"
#include "support/file_text.h"

namespace {

// One line of the colour file and what it should give. When gives is false, name and rgb are
// fillers and are not compared.
struct line_case {
    std::string line;
    bool gives;
    const char* name;
    std::array<int, 3> rgb;
};

// Starts the program for each test and gives the lists a form to stand on; the lists are created
// with that form as their owner.
class ColorLists : public app_test::app_fixture {
protected:
    void SetUp() override
    {
        start();
        host = new TForm(&harness.app());
        host->SetBounds(0, 0, 300, 700);
        host->Show();
    }
    void TearDown() override
    {
        delete host;
        // The key states are global, and a test that presses keys here would leave them down for
        // the next one.
        key_state[key_state_shift] = key_state[key_state_alt] = key_state[key_state_ctrl] = 0;
        // Clicking a text item fills this global list, so it is dropped before the program is torn
        // down.
        paint::letter_brush_settings.text_list.reset();
        app_fixture::TearDown();
    }
    // Makes a list of the given class on the form. The form owns it, so tests do not delete it.
    template <class List>
    List* list()
    {
        auto* l = new List(host);
        l->SetParent(host);
        l->SetBounds(0, 0, 150, 600);
        return l;
    }
    paint::ColorMgr* colors() { return paint::get_color_mgr(); }
    // Widens the bytes to int, so they compare with plain number lists and a failure prints
    // numbers rather than characters.
    static std::array<int, 3> rgb_of(const Rgb& c) { return {c.r, c.g, c.b}; }
    double param(int id) { return paint::get_brush_mgr()->get_param(paint::get_current_brush(), std::int16_t(id)); }

    TForm* host = nullptr;
};

TEST(ColorLines, ParseByTheRules)
{
    // The name is all that stands before the mark, spaces included. After "#" six hex digits are
    // needed and anything behind them is ignored. After "@" come three numbers with various
    // separators, the first directly behind the mark. A number above 255 keeps its low byte, so
    // 300 gives 300 - 256 = 44, but one far too large refuses the line.
    const line_case cases[] = {
        {"赤#FF0000", true, "赤", {255, 0, 0}},
        {"橙@255 128 0", true, "橙", {255, 128, 0}},
        {"#FF8000zz", true, "", {255, 128, 0}},
        {"#ff8000", true, "", {255, 128, 0}},
        {"@300 1 2", true, "", {44, 1, 2}},
        {"a b @1,2;3", true, "a b ", {1, 2, 3}},
        {"#FF80", false, "", {}},
        {"x#GG0000", false, "", {}},
        {"@1 2", false, "", {}},
        {"@ 1 2 3", false, "", {}},
        {"no colour", false, "", {}},
        {"@99999999999 0 0", false, "", {}},
        {"", false, "", {}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = paint::parse_color_line(c.line);
        ASSERT_EQ(parsed.has_value(), c.gives);
        if (parsed) {
            EXPECT_EQ(parsed->name, c.name);
            EXPECT_EQ((std::array<int, 3>{parsed->color.r, parsed->color.g, parsed->color.b}), c.rgb);
        }
    }
}

TEST_F(ColorLists, ColourFileItemsClicksAndHighlight)
{
    // The CP932 katakana ァ is 83 40: its second byte is "@".
    test::write_file(folder.config("col.txt"), "赤#FF0000\r\nnothing\r\n\x83\x40@0 255 0\r\n青@0 0 255\r\n");
    TNamedColorList* l = list<TNamedColorList>();
    l->load_file((folder.config("col.txt")).c_str());
    // Four lines give three items, because "nothing" has no colour.
    ASSERT_EQ(l->children.size(), 3);
    auto item = [&](int i) { return static_cast<TNamedColorItem*>(l->children[i]); };
    // The name has to come out whole: cutting at the first "@" byte would split the character in
    // two.
    EXPECT_EQ(item(1)->name, "ァ");
    EXPECT_EQ(rgb_of(item(1)->color), (std::array<int, 3>{0, 255, 0}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(item(i)->content_top, 18 * i);
    // Each item knows the one after it, which is where a shift click takes the background colour
    // from.
    EXPECT_EQ(item(0)->next, item(1));
    EXPECT_EQ(item(2)->next, nullptr);

    colors()->set_select_index(0);
    struct click_case {
        const char* what;
        int item, shift, alt, ctrl;
        std::array<int, 3> fore, back;
    };
    // Two colours that are not in the list, so a change made by a click cannot be missed.
    colors()->set_select_rgb(RGB(1, 1, 1));
    colors()->set_back_rgb(RGB(2, 2, 2));
    // The cases build on each other, since the colours are not reset between them. Shift takes the
    // item as foreground and the next one as background. Alt sets the background alone, so the
    // foreground stays blue from the case before. Ctrl sets the foreground alone, and with shift
    // it wins: the background stays red instead of becoming the next item's green.
    const click_case cases[] = {
        {"shift on the second", 1, 1, 0, 0, {0, 255, 0}, {0, 0, 255}},
        {"shift on the last", 2, 1, 0, 0, {0, 0, 255}, {0, 0, 255}},
        {"alt", 0, 0, 1, 0, {0, 0, 255}, {255, 0, 0}},
        {"ctrl", 1, 0, 0, 1, {0, 255, 0}, {255, 0, 0}},
        {"shift with ctrl", 0, 1, 0, 1, {255, 0, 0}, {255, 0, 0}},
    };
    for (const click_case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three keys are written in each case, so none stays down from the one before.
        key_state[key_state_shift] = BYTE(c.shift);
        key_state[key_state_alt] = BYTE(c.alt);
        key_state[key_state_ctrl] = BYTE(c.ctrl);
        item(c.item)->on_left_down(2, 2, 0);
        EXPECT_EQ(rgb_of(colors()->get_select_rgb()), c.fore);
        EXPECT_EQ(rgb_of(colors()->get_back_rgb()), c.back);
    }

    // The highlight follows the foreground within one idle pass.
    colors()->set_select_rgb(RGB(0, 0, 255));
    bool done = true;
    app()->idle(done);
    // No item was clicked here: the idle pass finds the item whose colour equals the foreground
    // and takes the highlight off the others.
    EXPECT_EQ((std::array<bool, 3>{item(0)->selected, item(1)->selected, item(2)->selected}),
              (std::array<bool, 3>{false, false, true}));
    colors()->set_select_rgb(RGB(255, 0, 0));
    app()->idle(done);
    EXPECT_EQ((std::array<bool, 3>{item(0)->selected, item(1)->selected, item(2)->selected}),
              (std::array<bool, 3>{true, false, false}));
}

TEST_F(ColorLists, MissingColourFileGivesAnEmptyList)
{
    TNamedColorList* l = list<TNamedColorList>();
    // The test wrote no col.txt, so loading has to accept a file that is not there.
    l->load_file((folder.config("col.txt")).c_str());
    EXPECT_EQ(l->children.size(), 0);
}

TEST_F(ColorLists, BrushTextFileAndItems)
{
    const std::string path = folder.config("brushtext.txt");
    TBrushTextList* l = list<TBrushTextList>();
    l->load_file(path.c_str());
    // The file did not exist, so loading wrote the default text. Its first line is empty and
    // becomes an item of its own, while the line break at the end adds none: four lines, four
    // items.
    EXPECT_EQ(test::read_file(path), "\r\nにゃーん\r\n○●◎\r\n★☆\r\n");
    ASSERT_EQ(l->children.size(), 4);
    auto item = [&](int i) { return static_cast<TBrushTextItem*>(l->children[i]); };
    EXPECT_EQ(item(0)->text, "");
    EXPECT_EQ(item(1)->text, "にゃーん");

    item(1)->on_left_down(2, 2, 0);
    // A text item switches parameter 22 to 4 and makes its text the one entry of the list. The
    // empty item sets the parameter to 1 and empties the list, which itself stays in place.
    EXPECT_EQ(param(22), 4);
    ASSERT_TRUE(paint::letter_brush_settings.text_list);
    EXPECT_EQ(paint::letter_brush_settings.text_list->Count(), 1);
    EXPECT_EQ(paint::letter_brush_settings.text_list->Strings(0), "にゃーん");
    item(0)->on_left_down(2, 2, 0);
    EXPECT_EQ(param(22), 1);
    EXPECT_EQ(paint::letter_brush_settings.text_list->Count(), 0);
}

TEST_F(ColorLists, SampleItemsApplyPresetsAndShippedFiles)
{
    // Works on a copy of the shipped files, because one of them is deleted further down.
    std::filesystem::copy(std::string(FP_RESOURCES) + "/sample_brush", folder.path() + "/sample_brush");
    TBrushSampleList* l = list<TBrushSampleList>();
    ASSERT_EQ(l->children.size(), 62);
    // Counts from 1, so item(1) is the first child.
    auto item = [&](int i) { return static_cast<TBrushSampleItem*>(l->children[i - 1]); };
    for (int i = 1; i <= 62; ++i) ASSERT_EQ(item(i)->content_top, 18 * (i - 1)) << i;
    EXPECT_EQ(item(1)->name, "オイルG");
    EXPECT_EQ(item(8)->name, "ジッター 9_465");
    EXPECT_EQ(item(62)->name, "迷彩 12_725 @@迷彩柄");
    // The preset number is not the item's position: item 5 uses text 55 and item 62 uses text 54.
    // Item 2 has no preset text, and its brush comes from a shipped file.
    EXPECT_EQ(item(5)->preset_text, paint::brush_preset_text(55));
    EXPECT_EQ(item(62)->preset_text, paint::brush_preset_text(54));
    EXPECT_TRUE(item(2)->preset_text.IsEmpty());
    EXPECT_EQ(item(3)->Hint, "マジック境界　角");
    // The tooltip shows the name once the pointer rests on the item.
    harness.run_pending();
    harness.move(item(3), 20, 5);
    harness.run_pending();
    // Moves the simulated time just past the hint pause, so the test does not have to wait for it.
    harness.screen().advance(platform::hint_pause_ms + 50);
    harness.run_pending();
    EXPECT_EQ(platform::shown_hint(), "マジック境界　角");
    // Takes the tooltip down again before the clicks that follow.
    platform::hint_cancel();

    item(1)->on_left_down(2, 2, 0);
    EXPECT_DOUBLE_EQ(param(1), 7.60362584434577);
    EXPECT_EQ(param(22), 10);
    EXPECT_EQ(param(45), 4);
    EXPECT_EQ(paint::get_current_brush()->get_string_param(201),
              "0 0 992 460 2208 921 2656 1228 3072 1638 3424 2201 3584 2662 4096 4096");

    item(8)->on_left_down(2, 2, 0);
    EXPECT_DOUBLE_EQ(param(1), 3.74143657105459);
    EXPECT_EQ(param(2), 33);
    EXPECT_EQ(param(13), 175);

    item(2)->on_left_down(2, 2, 0);
    // Unlike the preset clicks checked above, this one is checked by the brush's name too, which
    // also serves as the mark for the next step.
    EXPECT_EQ(paint::get_current_brush()->name, "Gペンもどき境界線");
    EXPECT_DOUBLE_EQ(param(1), 4.5);

    // Without its file the brush stays as it was, and the debug output says so.
    std::filesystem::remove(folder.path() + "/sample_brush/マジック境界　角.fpb");
    // The capture has to be running before the click, or the message would be missed.
    test::debug_capture debug;
    item(3)->on_left_down(2, 2, 0);
    // Name and size are still those that item 2 loaded just before.
    EXPECT_EQ(paint::get_current_brush()->name, "Gペンもどき境界線");
    EXPECT_DOUBLE_EQ(param(1), 4.5);
    EXPECT_TRUE(debug.contains("マジック境界　角"));
}

TEST_F(ColorLists, EveryPresetTextReads)
{
    paint::c_brush_mgr* brushes = paint::get_brush_mgr();
    // Each built-in text must be there and must read without an exception; the trace names the
    // number that failed.
    for (int i = 0; i < paint::brush_preset_count; ++i) {
        SCOPED_TRACE(i);
        const AnsiString text = paint::brush_preset_text(i);
        ASSERT_FALSE(text.IsEmpty());
        EXPECT_NO_THROW(brushes->read_brush_text(text));
    }
    // A number past the last text gives an empty string and no error.
    EXPECT_TRUE(paint::brush_preset_text(58).IsEmpty());
    // Reading a text writes into the current brush, where the string parameter is then looked up.
    brushes->read_brush_text(paint::brush_preset_text(57));
    EXPECT_EQ(paint::get_current_brush()->get_string_param(205), "0 2355 1344 1484 1568 921 2048 614 4096 0");
}

}  // namespace
