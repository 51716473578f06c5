/*
 * Sets up the option panels of the tools and keeps them in step with the program's state. Each
 * constructor gives its mode buttons a mode through c_mode_buttons and ties its other controls to
 * settings or variables through c_option_bindings. A click on a mode button goes to a setter of
 * the tool data; in the other direction, sync presses the button of the current mode, and the idle
 * pass refreshes the bound controls. register_tool_option_objects installs the factory that
 * creates the panels by kind.
 */
#include "dialogs/tool_option_objects.h"

#include <memory>

#include "app/app_registry.h"
#include "app/test_positions.h"
#include "dialogs/tool_option_glyphs.h"
#include "foundation/app_globals.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/settings_registry.h"
#include "panels/setting_controls.h"
#include "ui/gdi_utils.h"
#include "ui/setting_binders.h"

namespace paint {

// Registered for the object's whole life; the lists are still empty at this point, so an idle pass
// before the first binding does nothing.
c_option_bindings::c_option_bindings() { register_idle_handler(this); }

// The panels hold their bindings as a member of the derived class, so this runs before the layout
// base is destroyed and no idle pass reaches its controls afterwards.
c_option_bindings::~c_option_bindings() { unregister_idle_handler(this); }

void c_option_bindings::slider(sgui::TFPSlider* control, int id)
{
    sgui::bind_param(control, id);
    // Kept for on_idle only; bind_param makes the connection itself. The pointer is not owned.
    sliders_.push_back(control);
}

void c_option_bindings::check(sgui::TFPCheckBox* control, int id)
{
    sgui::bind_param(control, id);
    checks_.push_back(control);
}

void c_option_bindings::pattern(sgui::TMenuList* list, int id)
{
    add_pattern_items(list);
    // The stored text is shown before on_change is set, so loading it does not write the setting
    // back. "なし" is the default when nothing is stored.
    list->set_text(get_numbered_string(id, "なし"));
    list->on_change = [id](sgui::TMenuList* l) { set_numbered_string(id, l->text); };
    patterns_.push_back({list, id, nullptr});
}

void c_option_bindings::value_list(sgui::TMenuList* list, int* variable)
{
    // A null variable leaves the list unbound and out of values_, which is why on_idle can
    // dereference each entry without a test. The variable must outlive the list, as both the
    // callback and the entry keep its address.
    if (!variable)
        return;
    list->on_change = [variable](sgui::TMenuList* l) { *variable = l->value; };
    list->set_value(*variable);
    values_.push_back({list, variable});
}

void c_option_bindings::target_list(sgui::TMenuList* list, int id)
{
    // Matches neither item, so the list shows no choice if the setting turns out to be missing.
    list->value = -1;
    list->add_item("レイヤー", 0);
    list->add_item("チャンネル", 1);
    list->Tag = id;
    // Without a registry or a setting of this id, value_list gets null and the items are there but
    // bound to nothing.
    const c_i_param* p = settings_registry ? settings_registry->find_int_setting(id) : nullptr;
    value_list(list, p ? p->target : nullptr);
}

void c_option_bindings::on_idle()
{
    for (sgui::TFPSlider* control : sliders_)
        follow_setting(control);
    for (sgui::TFPCheckBox* control : checks_)
        follow_setting(control);
    // Taken by non-const reference, unlike the values below, because the entry's item pointer is
    // handed on from the stored entry itself.
    for (pattern_entry& entry : patterns_)
        follow_pattern(entry.list, entry.id, entry.item);
    for (const value_entry& entry : values_)
        follow_value(entry.list, *entry.variable);
}

void c_mode_buttons::add(TSpeedButton* button, int mode, const char* hint, const char* glyph, int left, int top)
{
    // In the VCL, speed buttons of one parent that share a nonzero group act as radio buttons, so
    // pressing one releases the others.
    button->GroupIndex = 2;
    button->Hint = hint;
    button->ShowHint = true;
    button->Tag = mode;
    if (glyph) {
        const std::string name = glyph;
        // A name must be longer than the ending: "line1.bmp" is loaded from the icon folder, while
        // "circle_icon" goes to the built-in glyphs.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
            sgui::load_button_glyph(button, get_app_dir() + "/icon/" + glyph);
        else
            set_tool_option_glyph(button, glyph);
    }
    button->SetBounds(left, top, button->Width(), button->Height());
    // Copied so that the handler does not hold a pointer to this c_mode_buttons.
    const setter set = set_;
    button->OnClick = [set](TObject* sender) {
        auto* clicked = dynamic_cast<TSpeedButton*>(sender);
        // tool_data is tested at the time of the click, and the mode is read from the Tag, so the
        // Tag must not be used for anything else.
        if (clicked && tool_data)
            (tool_data->*set)(clicked->Tag);
    };
    buttons.push_back(button);
}

// Changes only how the buttons look; the setter is not called. A mode that no button carries
// leaves the pressed button as it is.
void c_mode_buttons::press(int mode)
{
    for (TSpeedButton* button : buttons)
        if (button->Tag == mode)
            button->SetDown(true);
}

}  // namespace paint

using paint::c_tool_data;

// ---- brush family

TCBrushTool1Object::TCBrushTool1Object()
{
    // Mode numbers do not follow the button numbers: SpeedButton3 is mode 5 and SpeedButton5 is
    // mode 3. The buttons stand in two rows of four, 24 pixels apart.
    modes.add(SpeedButton1, 1, "フリーハンド", "freehand.bmp", 4, 8);
    modes.add(SpeedButton2, 2, "直線", "line1.bmp", 28, 8);
    modes.add(SpeedButton3, 5, "楕円", "circle_icon", 52, 8);
    modes.add(SpeedButton4, 6, "矩形", "rect_icon", 76, 8);
    modes.add(SpeedButton5, 3, "連続直線", "line2.bmp", 4, 32);
    modes.add(SpeedButton6, 4, "曲線", "curve_icon", 28, 32);
    modes.add(SpeedButton7, 7, "ベジェ曲線", "bezier_icon", 52, 32);
    modes.add(SpeedButton8, 8, "トレースベジェ曲線", "trace_bezier_icon", 76, 32);
    // Mode 7 keeps its button and can still be pressed by select_mode or sync, but the user cannot
    // click it.
    SpeedButton7->Hide();
    Slider1->unit = "%";
    bindings.slider(Slider1, setting::shape_pressure);
    bindings.check(CheckBox1, setting::mirror_symmetry);
    bindings.slider(Slider2, setting::rotational_symmetry);
}

// The buttons come from the layout; the list is emptied here, before the modes member itself is
// destroyed.
TCBrushTool1Object::~TCBrushTool1Object() { modes.buttons.resize(0); }

void TCBrushTool1Object::select_mode(int mode) { modes.press(mode); }

// Reads the mode from the tool state, where select_mode takes it from the caller.
void TCBrushTool1Object::sync() { modes.press(paint::get_brush_sub_mode()); }

// ---- magic wand

TCMagicWandToolObject::TCMagicWandToolObject()
{
    // The wand has no mode buttons and needs no sync of its own: the idle pass keeps its controls
    // current.
    bindings.check(CheckBox1, setting::wand_use_all_layers);
    bindings.check(CheckBox2, setting::wand_antialias);
    bindings.check(CheckBox3, setting::wand_use_size);
    bindings.check(CheckBox4, setting::wand_contiguous);
    bindings.check(CheckBox5, setting::close_gaps);
    bindings.check(CheckBox6, setting::wand_use_selection);
    // Slider numbers do not follow the order of the settings, so check them against the layout
    // before moving a binding.
    bindings.slider(Slider3, setting::wand_expand);
    bindings.slider(Slider2, setting::wand_tolerance);
    bindings.slider(ExpSlider1, setting::wand_size);
    bindings.slider(Slider4, setting::close_gap_size);
    // The layout's first slider is spare; the size row is always shown.
    Slider1->Hide();
    bindings.target_list(MenuList2, setting::wand_target);
    bindings.pattern(MenuList1, setting::wand_pattern);
}

// ---- bucket

TBucketToolObject::TBucketToolObject()
{
    // The order differs from the wand's: here CheckBox3 is contiguous and CheckBox4 the size
    // option, while the wand has them the other way round.
    bindings.check(CheckBox1, setting::bucket_use_all_layers);
    bindings.check(CheckBox2, setting::bucket_antialias);
    bindings.check(CheckBox3, setting::bucket_contiguous);
    bindings.check(CheckBox4, setting::bucket_use_size);
    bindings.slider(Slider1, setting::bucket_expand);
    bindings.slider(Slider2, setting::bucket_tolerance);
    bindings.slider(Slider3, setting::bucket_opacity);
    bindings.slider(ExpSlider1, setting::bucket_size);
    bindings.target_list(MenuList2, setting::bucket_target);
    bindings.pattern(MenuList1, setting::bucket_pattern);
    // The language is read once, when the panel is made; a later change of the flag does not reach
    // this caption.
    Label1->SetCaption(english_ui_flag ? "pattern" : "パターン");
}

// ---- lasso

TLassoToolObject::TLassoToolObject()
{
    // The Tags must match the values of lasso_mode, since sync finds the button to press by
    // comparing them.
    modes.add(SpeedButton1, 1, "塗りつぶし", "lasso_fill_icon", 4, 4);
    modes.add(SpeedButton2, 2, "選択", "lasso_select_icon", 28, 4);
    bindings.slider(Slider1, setting::lasso_fill_opacity);
    bindings.slider(Slider2, setting::lasso_erase_opacity);
    bindings.check(CheckBox1, setting::lasso_antialias);
    bindings.check(CheckBox2, setting::lasso_add_mode);
    bindings.pattern(MenuList1, setting::lasso_pattern);
}

TLassoToolObject::~TLassoToolObject() { modes.buttons.resize(0); }

void TLassoToolObject::sync() { modes.press(paint::lasso_mode); }

// ---- shape

TShapeToolObject::TShapeToolObject()
{
    // Odd modes select and even modes fill, and a shape's fill mode is its selection mode plus
    // one: the ellipse has 1 and 2, the curve 5 and 6. The selections take the top row, with each
    // fill directly below its shape.
    modes.add(SpeedButton1, 5, "曲線選択", "curve_sel_icon", 4, 8);
    modes.add(SpeedButton2, 1, "楕円形選択", "circle_sel_icon", 28, 8);
    modes.add(SpeedButton3, 3, "矩形選択", "rect_sel_icon", 52, 8);
    modes.add(SpeedButton4, 7, "多角形選択", "poly_sel_icon", 76, 8);
    modes.add(SpeedButton5, 9, "ベクター選択", "trace_sel_icon", 100, 8);
    modes.add(SpeedButton6, 6, "曲線塗りつぶし", "curve_fill_icon", 4, 32);
    modes.add(SpeedButton7, 2, "楕円形塗りつぶし", "circle_fill_icon", 28, 32);
    modes.add(SpeedButton8, 4, "矩形塗りつぶし", "rect_fill_icon", 52, 32);
    modes.add(SpeedButton9, 8, "多角形塗りつぶし", "poly_fill_icon", 76, 32);
    modes.add(SpeedButton10, 10, "ベクター塗りつぶし", "trace_fill_icon", 100, 32);
    bindings.slider(Slider1, setting::shape_opacity);
    bindings.slider(Slider2, setting::shape_erase_opacity);
    bindings.check(CheckBox1, setting::shape_antialias);
    bindings.pattern(MenuList1, setting::shape_pattern);
}

TShapeToolObject::~TShapeToolObject() { modes.buttons.resize(0); }

void TShapeToolObject::sync() { modes.press(paint::shape_mode); }

// ---- vector

TVectorToolObject::TVectorToolObject()
{
    modes.add(SpeedButton1, 20, "ポイント 編集", nullptr, 4, 4);
    modes.add(SpeedButton2, 7, "ベクタ フリーハンド", nullptr, 4, 28);
    // This button has no glyph, so a letter marks it.
    SpeedButton2->SetCaption("f");
    // The fill modes 6, 2 and 4 carry the same numbers as in the shape panel, but go to
    // set_vector_mode.
    modes.add(SpeedButton3, 6, "ベクタ 曲線塗りつぶし", "curve_fill_icon", 4, 76);
    modes.add(SpeedButton4, 2, "ベクタ 楕円形塗りつぶし", "circle_fill_icon", 28, 76);
    modes.add(SpeedButton5, 4, "ベクタ 矩形塗りつぶし", "rect_fill_icon", 52, 76);
    // SpeedButton6 to 9 stay as the layout made them: no glyph, hint or
    // handler. The fill buttons above take the bottom row, where those spare
    // buttons stand, so the spares are not shown: a blank button lying over
    // a mode button would catch its clicks.
    for (TSpeedButton* spare : {SpeedButton6, SpeedButton7, SpeedButton8, SpeedButton9})
        spare->Hide();
}

TVectorToolObject::~TVectorToolObject() { modes.buttons.resize(0); }

// This panel has no bindings, so its mode buttons are all there is to refresh.
void TVectorToolObject::sync() { modes.press(paint::vector_mode); }

// ---- eyedropper

TSpuitToolObject::TSpuitToolObject()
{
    // The values are 1, 2 and 4, not the positions in the list. The items go in before value_list,
    // which selects the current value at once.
    MenuList1->add_item(english_ui_flag ? "all layer" : "すべてのレイヤー", 1);
    MenuList1->add_item(english_ui_flag ? "active layer" : "アクティブレイヤー", 2);
    MenuList1->add_item(english_ui_flag ? "screen" : "スクリーン", 4);
    bindings.value_list(MenuList1, &paint::spuit_target);
}

// Shows the value immediately instead of waiting for the next idle pass.
void TSpuitToolObject::sync() { MenuList1->set_value(paint::spuit_target); }

// ---- gradation

TGradationToolObject::TGradationToolObject()
{
    modes.add(SpeedButton1, 1, "線形グラデーション", "grad_linear_icon", 4, 4);
    modes.add(SpeedButton2, 2, "円形グラデーション", "grad_circle_icon", 28, 4);
    bindings.slider(Slider1, setting::gradation_opacity);
    Slider1->display_max = 100;
    Slider2->Hide();
    MenuList1->add_item("通常", 1);
    MenuList1->add_item("乗算", 2);
    MenuList1->add_item("スクリーン", 3);
    // Binds straight to the global variable rather than to a setting id; the colour list below
    // does the same.
    bindings.value_list(MenuList1, &paint::gradation_blend_index);
    MenuList2->add_item("描画色から背景色", 1);
    MenuList2->add_item("描画色から透明", 2);
    bindings.value_list(MenuList2, &paint::gradation_color_index);
}

TGradationToolObject::~TGradationToolObject() { modes.buttons.resize(0); }

// The lists are followed in the idle pass too, but the mode buttons change only here or by a
// click.
void TGradationToolObject::sync()
{
    MenuList1->set_value(paint::gradation_blend_index);
    MenuList2->set_value(paint::gradation_color_index);
    modes.press(paint::gradation_mode);
}

namespace paint {

void register_tool_option_objects()
{
    // The desktop tests find the lasso object's buttons by these names.
    static bool named = false;
    // The namer is added once even if this function is called again, whereas the factory is simply
    // set anew.
    if (!named)
        add_control_namer([](TControl* c) -> AnsiString {
        // Looked up on each call, so the namer can be installed before the tool data exists.
        // Controls other than speed buttons directly on the lasso panel get an empty name.
        i_tool_option_object* lasso = tool_data ? tool_data->option_object(tool_option_kind::lasso) : nullptr;
        auto* button = dynamic_cast<TSpeedButton*>(c);
        if (!lasso || !button || c->Parent() != lasso->root_panel())
            return "";
        // The selection button, mode 2, is named "option_object.lasso.2 1" while pressed and
        // "option_object.lasso.2 0" otherwise.
        return "option_object.lasso." + AnsiString(button->Tag) + (button->Down() ? " 1" : " 0");
    });
    named = true;
    set_tool_option_factory([](tool_option_kind kind) -> i_tool_option_object* {
        // Each call makes a new object and hands it to the caller. A new kind needs a case here; a
        // value without one gives null.
        switch (kind) {
        case tool_option_kind::brush: return new TCBrushTool1Object();
        case tool_option_kind::magic_wand: return new TCMagicWandToolObject();
        case tool_option_kind::bucket: return new TBucketToolObject();
        case tool_option_kind::lasso: return new TLassoToolObject();
        case tool_option_kind::shape: return new TShapeToolObject();
        case tool_option_kind::vector: return new TVectorToolObject();
        case tool_option_kind::spuit: return new TSpuitToolObject();
        case tool_option_kind::gradation: return new TGradationToolObject();
        }
        return nullptr;
    });
}

}  // namespace paint
