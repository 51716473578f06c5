// The brush-set and custom-brush dialogs with queued answers: what they
// show, what they store on OK and Cancel, null subjects, and the places
// they remember.
#include <gtest/gtest.h>

#include "app/option_dialog_hooks.h"
#include "brush/brush.h"
#include "brush/brush_set.h"
#include "brush/color_mgr.h"
#include "dialog_fixture.h"
#include "dialogs/brush_set_forms.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"

namespace {

// Drives both dialogs through queued answers: an answer notes what the form shows, types new texts
// and closes it with a key, and the test then compares the return value and the stored entry. The
// dialogs return 1 for OK and 2 for Cancel. Controls are found by position; in the custom-brush
// dialog the combo boxes are tool, layer and colour in that order.
class BrushSetForms : public dialogs_test::dialog_fixture {
protected:
    static std::vector<std::string> items(TComboBox* box)
    {
        // Copies the entries into strings of its own, so the result can be checked after the form
        // is gone.
        std::vector<std::string> out;
        for (int i = 0; i < box->Items()->Count(); ++i)
            out.push_back(box->Items()->Strings(i).c_str());
        return out;
    }
};

TEST_F(BrushSetForms, NullSubjectsGiveCancelWithoutAForm)
{
    paint::c_brush_set_form set_form;
    paint::c_custom_brush_form entry_form;
    // No answer is queued, so the 2 has to come back without a form being opened.
    EXPECT_EQ(set_form.show(nullptr), 2);
    EXPECT_EQ(entry_form.show(nullptr, "x"), 2);
}

TEST_F(BrushSetForms, CustomBrushListsLayersFromTheTopAndTheSelectColour)
{
    paint::Pic* pic = new_picture();
    pic->layer_at(0)->name = "A";
    paint::Layer* folder = pic->new_folder(1);
    folder->name = "F";
    pic->new_layer(2, "B");
    // Inserting at the layer count puts C at the end, which is the top of the picture. The
    // dialog's list starts from there and ends with A at index 0, and the folder is listed by its
    // name like a layer.
    pic->new_layer(pic->layer_count(), "C");
    paint::set_select_color(RGB(255, 128, 0));
    paint::c_custom_brush entry;
    // Neither this text nor the colour below is among the offered entries. The boxes must show
    // them all the same and not replace them with a list entry.
    entry.layer = "typed";
    entry.color = "1,2,3";
    std::vector<std::string> layers, colours;
    std::string layer_text, colour_text;
    answer("カスタムブラシ", [&](TForm* f) {
        layers = items(dialogs_test::nth<TComboBox>(f, 1));
        layer_text = dialogs_test::nth<TComboBox>(f, 1)->Text().c_str();
        colours = items(dialogs_test::nth<TComboBox>(f, 2));
        colour_text = dialogs_test::nth<TComboBox>(f, 2)->Text().c_str();
        key(VK_ESCAPE);
    });
    EXPECT_EQ(paint::run_custom_brush_dialog(&entry, "d"), 2);
    EXPECT_EQ(layers, (std::vector<std::string>{"C", "F", "B", "A"}));
    EXPECT_EQ(layer_text, "typed");
    // The list offers the current select colour, written as decimal red, green and blue, and not
    // the entry's own colour.
    EXPECT_EQ(colours, std::vector<std::string>{"255,128,0"});
    EXPECT_EQ(colour_text, "1,2,3");
}

TEST_F(BrushSetForms, CustomBrushWithoutAPictureShowsOnlyTheEntrysLayerText)
{
    // No picture is made in this test, so there are no layers to offer.
    paint::c_custom_brush entry;
    entry.layer = "L";
    std::vector<std::string> layers;
    std::string layer_text;
    answer("カスタムブラシ", [&](TForm* f) {
        layers = items(dialogs_test::nth<TComboBox>(f, 1));
        layer_text = dialogs_test::nth<TComboBox>(f, 1)->Text().c_str();
        key(VK_ESCAPE);
    });
    paint::run_custom_brush_dialog(&entry, "d");
    EXPECT_TRUE(layers.empty());
    EXPECT_EQ(layer_text, "L");
}

TEST_F(BrushSetForms, CustomBrushOffersTheDefaultNameAndStoresTheTextsOnOk)
{
    struct entry_case {
        const char* own_name;
        const char* shown_name;
        bool ok;
    };
    // An entry's own name wins over the default. The third case shows the default and cancels,
    // after which the name must still be empty: offering a default does not store it.
    const entry_case cases[] = {{"", "default", true}, {"mine", "mine", true}, {"", "default", false}};
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.shown_name);
        paint::c_custom_brush entry;
        entry.name = c.own_name;
        std::string shown;
        answer("カスタムブラシ", [&](TForm* f) {
            shown = dialogs_test::nth<TEdit>(f, 0)->Text().c_str();
            dialogs_test::nth<TEdit>(f, 0)->SetText("typed name");
            dialogs_test::nth<TComboBox>(f, 0)->SetText("自作ツール");
            dialogs_test::nth<TComboBox>(f, 1)->SetText("layer x");
            dialogs_test::nth<TComboBox>(f, 2)->SetText("9,9,9");
            key(c.ok ? VK_RETURN : VK_ESCAPE);
        });
        EXPECT_EQ(paint::run_custom_brush_dialog(&entry, "default"), c.ok ? 1 : 2);
        EXPECT_EQ(shown, c.shown_name);
        EXPECT_EQ(entry.name, c.ok ? "typed name" : c.own_name);
        // The entry starts with empty texts, so on Cancel the typed ones must leave no trace in
        // any field.
        EXPECT_EQ(entry.tool, c.ok ? "自作ツール" : "");
        EXPECT_EQ(entry.layer, c.ok ? "layer x" : "");
        EXPECT_EQ(entry.color, c.ok ? "9,9,9" : "");
    }
    // The place is remembered under a key of this dialog's own.
    EXPECT_NE(layout()->find_item("custom_brush_dialog.form_top"), nullptr);
}

TEST_F(BrushSetForms, BrushSetStoresNameAndToolOnOkOnly)
{
    paint::c_brush_set set(1);
    set.name = "old";
    set.tool = "ブラシ";
    std::string shown_name, shown_tool;
    answer("ブラシセット", [&](TForm* f) {
        shown_name = dialogs_test::nth<TEdit>(f, 0)->Text().c_str();
        shown_tool = dialogs_test::nth<TComboBox>(f, 0)->Text().c_str();
        dialogs_test::nth<TEdit>(f, 0)->SetText("new");
        dialogs_test::nth<TComboBox>(f, 0)->SetText("消しゴム");
        // Cancels after both fields were changed, so the old name checked below shows that typing
        // alone stores nothing.
        key(VK_ESCAPE);
    });
    EXPECT_EQ(paint::run_brush_set_dialog(&set), 2);
    EXPECT_EQ(shown_name, "old");
    EXPECT_EQ(shown_tool, "ブラシ");
    EXPECT_EQ(set.name, "old");
    answer("ブラシセット", [&](TForm* f) {
        dialogs_test::nth<TEdit>(f, 0)->SetText("new");
        dialogs_test::nth<TComboBox>(f, 0)->SetText("消しゴム");
        key(VK_RETURN);
    });
    // Goes through brush_set_dialog where the first half used run_brush_set_dialog, so both ways
    // in are covered on the same set.
    EXPECT_EQ(paint::brush_set_dialog(&set), 1);
    EXPECT_EQ(set.name, "new");
    EXPECT_EQ(set.tool, "消しゴム");
    EXPECT_NE(layout()->find_item("brush_set_dialog.form_left"), nullptr);
}

}  // namespace
