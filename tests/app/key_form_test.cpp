// The key preset window: choosing a preset by key, its caption, and the
// boxes and buttons that edit the preset.
#include "app/command_dispatch.h"
#include "app/key_form.h"
#include "app/key_presets.h"
#include "app_fixture.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config_file.h"
#include "ui/check_box.h"

namespace key_form_tests {

using namespace app_test;
using paint::key_form;

// Presses keys in the key preset window and checks which record of the application's preset tables
// it picks, then edits that record through the window's boxes and buttons. The tests reach the
// same record with preset() and compare its address and fields with what the window shows, so both
// sides must share one object. Modifiers stay held until up() releases them, so the order of
// down() and up() calls decides the table. The tests without a picture start the application
// themselves, and the last one restarts it to follow the window's place through layout.cfg.
class KeyForm : public picture_app_fixture {
protected:
    paint::c_key_cmd2& preset(int table, int key) { return app()->key_presets[std::size_t(table)][std::size_t(key)]; }
    void down(WORD key) { key_form->FormKeyDown(key); }
    void up(WORD key) { key_form->FormKeyUp(key); }
    std::string caption() { return key_form->Caption().str(); }
    std::vector<bool> boxes()
    {
        return {key_form->enabled_box->is_checked(), key_form->temporary_box->is_checked(),
            key_form->brush_box->is_checked(), key_form->color_box->is_checked(), key_form->layer_box->is_checked()};
    }
    // Goes through the box's own mouse handler instead of setting its state, so the window's
    // reaction to the change runs as well.
    static void click(sgui::TFPCheckBox* box) { box->on_left_down(2, 2, 0); }
};

TEST_F(KeyForm, TheModifiersHeldChooseTheTableCtrlFirst)
{
    ASSERT_NE(key_form, nullptr);
    EXPECT_EQ(caption(), "キー設定2 設定するキーを押してください");
    // Marks the ctrl record alone, so the second box being ticked below proves that the boxes were
    // filled from that table.
    preset(paint::key_table_ctrl, 'A').temporary = 1;
    down(17), down(16), down('A');
    EXPECT_EQ(key_form->selected, &preset(paint::key_table_ctrl, 'A'));
    EXPECT_EQ(caption(), "ctrl + A");
    EXPECT_EQ(boxes(), (std::vector<bool>{false, true, false, false, false}));
    // Shift is still down after this, so the next A falls to the shift table without Shift being
    // pressed again.
    up(17);
    down('A');
    EXPECT_EQ(key_form->selected, &preset(paint::key_table_shift, 'A'));
    EXPECT_EQ(caption(), "shift + A");
    up(16), down(18), down('Z');
    EXPECT_EQ(key_form->selected, &preset(paint::key_table_alt, 'Z'));
    EXPECT_EQ(caption(), "alt + Z");
    up(18), down('Z');
    EXPECT_EQ(key_form->selected, &preset(paint::key_table_plain, 'Z'));
    EXPECT_EQ(caption(), "Z");
}

TEST_F(KeyForm, SpaceAndKeysPastTheTablesSelectNothing)
{
    preset(paint::key_table_plain, 'B').enabled = 1;
    preset(paint::key_table_plain, 'B').apply_color = 1;
    down('B');
    // Space leaves the former selection standing, whereas 300, past the 256 keys of a table,
    // clears it to null.
    down(32);
    EXPECT_EQ(key_form->selected, &preset(paint::key_table_plain, 'B'));
    EXPECT_EQ(caption(), "B");

    down(300);
    EXPECT_EQ(key_form->selected, nullptr);
    EXPECT_EQ(boxes(), (std::vector<bool>{true, false, false, true, false})) << "the boxes keep their display";
    // With nothing selected these calls must neither follow the null pointer nor write to B, the
    // record the boxes still display.
    key_form->set_color_btnClick();
    key_form->set_brush_btnClick();
    key_form->set_layer_btnClick();
    click(key_form->layer_box);
    EXPECT_EQ(preset(paint::key_table_plain, 'B').apply_layer, 0);
}

TEST_F(KeyForm, CaptionKeyNames)
{
    struct name_case {
        WORD key;
        const char* text;
    };
    for (const name_case& c : {name_case{9, "Tab;"}, name_case{0x63, "num3"}, name_case{226, "\\"},
             name_case{0x26, "↑"}, name_case{0x7B, "F12"}, name_case{188, ","}, name_case{0x70, "F1"},
             name_case{0x6D, "-"}, name_case{'7', "7"}, name_case{0x22, "PageDown"}}) {
        down(c.key);
        EXPECT_EQ(caption(), c.text) << c.key;
    }
}

TEST_F(KeyForm, TheBoxesWriteTheSelectedPresetsFlags)
{
    using field = std::uint8_t paint::c_key_cmd2::*;
    struct box_case {
        sgui::TFPCheckBox* box;
        field flag;
    };
    down('C');
    paint::c_key_cmd2& p = preset(paint::key_table_plain, 'C');
    for (const box_case& c : {box_case{key_form->enabled_box, &paint::c_key_cmd2::enabled},
             box_case{key_form->temporary_box, &paint::c_key_cmd2::temporary},
             box_case{key_form->brush_box, &paint::c_key_cmd2::apply_brush},
             box_case{key_form->color_box, &paint::c_key_cmd2::apply_color},
             box_case{key_form->layer_box, &paint::c_key_cmd2::apply_layer}}) {
        // The flag starts at 0, so two clicks show the box both setting and clearing its own
        // field.
        click(c.box);
        EXPECT_EQ(p.*c.flag, 1) << c.box->caption.str();
        click(c.box);
        EXPECT_EQ(p.*c.flag, 0) << c.box->caption.str();
    }
    // None of the five boxes stands for this flag, so clicking the colour box must not change it
    // along the way.
    EXPECT_EQ(p.apply_back_color, 0);
}

TEST_F(KeyForm, TheButtonsStoreBrushColourAndLayer)
{
    down('D');
    paint::c_key_cmd2& p = preset(paint::key_table_plain, 'D');
    // Storing the brush also ticks the enabled and brush boxes, as the expected list below shows;
    // the temporary box stays clear.
    key_form->set_brush_btnClick();
    EXPECT_EQ(p.brush_text, paint::current_brush_as_text());
    EXPECT_FALSE(p.brush_text.IsEmpty());
    EXPECT_EQ(boxes(), (std::vector<bool>{true, false, true, false, false}));

    // The lowest byte is red: 0x030201 is stored as color[0] = 1, color[1] = 2, color[2] = 3.
    paint::set_select_color(0x030201);
    key_form->set_color_btnClick();
    EXPECT_EQ(std::vector<int>(p.color, p.color + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p.apply_color, 1);

    key_form->set_layer_btnClick();
    EXPECT_EQ(p.layer_name, "レイヤー1");
    EXPECT_EQ(boxes(), (std::vector<bool>{true, false, true, true, true}));
}

TEST_F(KeyForm, KeysTypedIntoTheShownWindowReachIt)
{
    // The simulated keys go to the window with the focus, so it has to be shown and focused before
    // they are sent.
    key_form->Show();
    ::SetFocus(key_form->Handle());
    harness.run_pending();
    harness.screen().key_down(17);
    harness.screen().key_down('Q');
    harness.screen().key_up('Q');
    harness.screen().key_up(17);
    harness.run_pending();
    EXPECT_EQ(caption(), "ctrl + Q");
    // The release of Ctrl must arrive too, or the next key would still be looked up in the ctrl
    // table.
    EXPECT_FALSE(key_form->ctrl_held);
}

class KeyFormWithoutPicture : public app_fixture {};

TEST_F(KeyFormWithoutPicture, TheLayerButtonDoesNothing)
{
    start();
    key_form->FormKeyDown('E');
    key_form->set_layer_btnClick();
    const paint::c_key_cmd2& p = app()->key_presets[0]['E'];
    EXPECT_EQ(p.enabled, 0);
    EXPECT_EQ(p.apply_layer, 0);
    EXPECT_TRUE(p.layer_name.IsEmpty());
}

TEST_F(KeyFormWithoutPicture, ThePlaceIsKeptInLayoutCfgAndTheWindowCommandShowsIt)
{
    start();
    EXPECT_FALSE(key_form->Visible());
    paint::exec_cmd(cmd::key_window);
    EXPECT_TRUE(key_form->Visible());
    key_form->SetBounds(40, 50, 280, 130);
    // Stopping writes layout.cfg, so the bounds must be set before this and the file read after
    // it.
    stop();
    const std::string layout = config_text("layout.cfg");
    for (const char* line : {"key2_form.form_left=40", "key2_form.form_top=50", "key2_form.form_width=280",
             "key2_form.form_height=130", "key2_form.visible=1"})
        EXPECT_NE(layout.find(line), std::string::npos) << line;
    start();
    EXPECT_TRUE(key_form->Visible());
    EXPECT_EQ(key_form->Left(), 40);
    EXPECT_EQ(key_form->Top(), 50);
    EXPECT_EQ(key_form->Width(), 280);
    EXPECT_EQ(key_form->Height(), 130);

    // A saved layout file holds the same keys.
    paint::c_config_file saved;
    // Hidden first, so that the saved 0 differs from the visible=1 written earlier; the edited
    // values 7 and 1 then show that loading applies both place and visibility.
    key_form->Hide();
    key_form->save_position(&saved);
    EXPECT_EQ(config_get_int(&saved, "key2_form.visible", -1), 0);
    config_set_int(&saved, "key2_form.form_left", 7);
    config_set_int(&saved, "key2_form.visible", 1);
    key_form->load_position(&saved);
    EXPECT_EQ(key_form->Left(), 7);
    EXPECT_TRUE(key_form->Visible());
}

}  // namespace key_form_tests
