/*
 * Builds four small tool-window panels (ruler, notebook page, click keys and letter-brush text)
 * and registers each under a kind name. The constructors fill the lists, bind sliders and boxes to
 * settings and attach handlers; after that the handlers act directly on shared application state,
 * with no OK step. A registered factory wraps one panel object in hosted_object, which gives its
 * Panel to the parent window and reports its size. The click-key choices also go to the main
 * configuration, from which the next panel starts.
 */
#include "dialogs/small_panel_objects.h"

#include <memory>
#include <string>
#include <vector>

#include "app/accessors.h"
#include "app/notebook.h"
#include "app/paint_app.h"
#include "brush/types/letter_brush_settings.h"
#include "dialogs/panel_dialogs.h"
#include "foundation/app_globals.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "panels/setting_controls.h"
#include "platform/gdi/text.h"
#include "tools/perspective_grid.h"
#include "tools/tool_data.h"
#include "ui/hosted_panels.h"
#include "ui/setting_binders.h"
#include "views/canvas_view.h"

namespace {

void remove_bevels(TPanel* panel)
{
    panel->SetBevelOuter(bvNone);
    panel->SetBevelInner(bvNone);
}

// What the user reads and the number that stands for it. Code works with the number, so captions
// can change freely.
struct list_item {
    const char* caption;
    int value;
};

void add_items(sgui::TMenuList* list, const std::vector<list_item>& items)
{
    for (const list_item& item : items)
        list->add_item(item.caption, item.value);
}

}  // namespace

// ---- ruler

TRulerCtrlObject::TRulerCtrlObject()
{
    remove_bevels(Panel);
    // The numbers are ruler types passed to set_ruler_type, not list positions: the second entry
    // has the value 3. Entries can be reordered, but each must keep its number.
    add_items(MenuList1, {{"直線", 1}, {"集中線", 3}, {"平行線", 2}, {"曲線", 5}, {"円", 4}, {"同心円", 9},
                          {"楕円", 6}, {"パースグリッド1", 7}, {"パースグリッド2", 8}});
    // Set before on_change is attached below, so showing the current type does not go through
    // on_control().
    MenuList1->set_value(paint::ruler_type);
    Spline1->Hide();
    sgui::bind_param(Slider1, setting::perspective_divisions1);
    sgui::bind_param(Slider2, setting::perspective_divisions2);
    SpeedButton1->SetCaption("ｶｽﾀﾑ");
    // One handler serves every control.
    MenuList1->on_change = [this](sgui::TMenuList* list) { on_control(list); };
    Slider1->on_change = [this](sgui::TFPSlider* slider) { on_control(slider); };
    Slider2->on_change = [this](sgui::TFPSlider* slider) { on_control(slider); };
    CheckBox1->on_change = [this](sgui::TFPCheckBox* box) { on_control(box); };
    SpeedButton1->OnClick = [this](TObject* sender) { on_control(sender); };
}

// Tells the controls apart by comparing the sender's address. The sliders' numbers need no copying
// here, because bind_param ties them to their settings.
void TRulerCtrlObject::on_control(TObject* sender)
{
    if (sender == MenuList1) {
        paint::set_ruler_type(MenuList1->value);
    } else if (sender == CheckBox1) {
        paint::Pic* pic = paint::get_current_pic();
        // toggle_ruler only flips the state, so it is called only when picture and box disagree.
        // If the ruler is already shown and the box becomes checked, nothing happens. Without a
        // current picture the box changes nothing else.
        if (pic && bool(pic->ruler_shown) != CheckBox1->is_checked())
            paint::toggle_ruler(pic);
    } else if (sender == Slider1 || sender == Slider2) {
        // The grid divides equally by the two settings again.
        paint::grid_custom_ratios = false;
    } else if (sender == SpeedButton1) {
        // The dialog edits the two ratio texts in place. Only a result of 1 switches the grid to
        // them; after a cancel the texts and the flag stay as they were, so equal division remains
        // if it was in use.
        paint::c_custom_grid_form form;
        int result;
        {
            paint::c_modal_topmost scope;
            result = form.show(paint::grid_ratio_text1, paint::grid_ratio_text2);
        }
        if (result == 1)
            paint::grid_custom_ratios = true;
    }
}

// ---- notebook pages

TPageCtrlObject::TPageCtrlObject()
{
    remove_bevels(Panel);
    // Makes the names book01 to book08. The zero is part of the literal, so a two-digit number
    // would come out as book010. The values are all 0 because the change handler opens a note by
    // the list's text.
    for (int i = 1; i <= 8; ++i)
        MenuList1->add_item("book0" + AnsiString(i), 0);
    if (paint::c_paint_app* app = paint::get_app(); app && app->note)
        MenuList1->set_text(app->note->name);
    SpeedButton1->SetCaption("<");
    SpeedButton2->SetCaption(">");
    Slider1->Hide();
    sgui::bind_param(Slider2, setting::notebook_html_scale);
    sgui::bind_param(Slider3, setting::notebook_page_width);
    sgui::bind_param(Slider4, setting::notebook_page_height);
    // The page handlers ask for the application at each click instead of capturing it, so they do
    // nothing when there is none.
    SpeedButton1->OnClick = [](TObject*) {
        if (paint::c_paint_app* app = paint::get_app())
            app->prev_page();
    };
    SpeedButton2->OnClick = [](TObject*) {
        if (paint::c_paint_app* app = paint::get_app())
            app->next_page();
    };
    MenuList1->on_change = [](sgui::TMenuList* list) {
        if (paint::c_paint_app* app = paint::get_app())
            app->open_note(list->text, -1);
    };
}

// ---- click keys

namespace {

// The tools a click with the modifiers can lend (Japanese in both
// languages).
const std::vector<list_item> ctrl_click_items = {
    {"なし", 0}, {"ﾚｲﾔｰ選択", 35}, {"ﾚｲﾔｰ選択(フォルダ内)", 1100}, {"消しゴム", 3}, {"消しゴム系", 39},
    {"移動", 4}, {"ズーム", 9},    {"ズーム 傾き", 21},              {"拡縮回転", 22}};
// Used for two lists, the alt one and the muhenkan one, so an entry added here appears in both.
// The numbers are saved in the configuration and copied to temp_tool; giving an existing number to
// another entry would change what a saved choice means.
const std::vector<list_item> alt_click_items = {
    {"なし", 0},      {"ﾚｲﾔｰ選択", 35},  {"ﾚｲﾔｰ選択(フォルダ内)", 1100}, {"スポイト", 11},
    {"回転", 10},     {"回転2", 18},     {"回転 傾き", 20},               {"ズーム", 9},
    {"ズーム 傾き", 21}, {"拡縮回転", 22}, {"マルチタッチ風", 26}};
const std::vector<list_item> alt_space_click_items = {
    {"なし", 0},  {"ﾚｲﾔｰ選択", 35},   {"ﾚｲﾔｰ選択(フォルダ内)", 1100}, {"回転", 10},      {"回転2", 18},
    {"回転 傾き", 20}, {"ズーム", 9}, {"ズーム 傾き", 21},             {"拡縮回転", 22}, {"マルチタッチ風", 26}};

// A list's binding words and its fp.cfg key with the default.
struct click_key {
    const char* words;
    const char* key;
    int fallback;
};

// Pairs lists and keys by position, so both arrays must stay in the same order. The keys are
// static, which keeps the returned pointer valid after the call. MenuList2 is in neither array and
// yields null.
const click_key* click_key_of(const TKeyCtrlObject* object, const sgui::TMenuList* list)
{
    static const click_key keys[] = {{"ctrl", "ctrl_click1", 35},
                                     {"alt", "alt_click1", 11},
                                     {"alt space", "alt_space_click1", 10},
                                     {"muhenkan", "muhenkan_click1", 9}};
    const sgui::TMenuList* lists[] = {object->MenuList1, object->MenuList3, object->MenuList4, object->MenuList5};
    for (int i = 0; i < 4; ++i)
        if (lists[i] == list)
            return &keys[i];
    return nullptr;
}

}  // namespace

TKeyCtrlObject::TKeyCtrlObject()
{
    remove_bevels(Panel);
    Label1->SetCaption("ctrl + ｸﾘｯｸ");
    Label3->SetCaption("alt + ｸﾘｯｸ");
    Label4->SetCaption("alt+space+ｸﾘｯｸ");
    Label5->SetCaption("無変換+ｸﾘｯｸ");
    add_items(MenuList1, ctrl_click_items);
    add_items(MenuList3, alt_click_items);
    add_items(MenuList4, alt_space_click_items);
    add_items(MenuList5, alt_click_items);
    // The Shift list is kept but not shown.
    add_items(MenuList2, {{"なし", 0}, {"直線", 0}, {"消しゴム", 3}});
    MenuList2->Hide();
    Label2->Hide();
    paint::c_config_file* file = get_main_config();
    // The order counts: apply_click_key() reads the list's value, so the saved choice must be set
    // first. Applying it here brings the live binding in line with the configuration as soon as
    // the panel is built. With no ctrl_click1 entry, the list gets 35, the ctrl binding gets 35
    // and the key is written as 35.
    for (sgui::TMenuList* list : {MenuList1, MenuList3, MenuList4, MenuList5}) {
        const click_key* key = click_key_of(this, list);
        list->set_value(config_get_int(file, key->key, key->fallback));
        apply_click_key(list);
        list->on_change = [this](sgui::TMenuList* chosen) { apply_click_key(chosen); };
    }
}

void TKeyCtrlObject::apply_click_key(sgui::TMenuList* list)
{
    const click_key* key = click_key_of(this, list);
    if (!key)
        return;
    // The live binding changes only if the tool data and a matching binding exist. The
    // configuration is written in either case, so the choice is not lost and is applied when the
    // next panel is built. The largest value in the lists, 1100, fits the 16-bit field.
    if (paint::tool_data)
        if (paint::c_key_data* binding = paint::tool_data->find_binding(key->words, 0, 0))
            binding->temp_tool = std::int16_t(list->value);
    config_set_int(get_main_config(), key->key, list->value);
}

// ---- letter-brush text

namespace {

// Counts the real font enumerations, not the openings of the box. However many text panels exist,
// it goes from 0 to 1 and stays there.
std::size_t font_enumerations = 0;

// The font families, listed the first time any text panel opens its box.
const std::vector<std::string>& shared_font_list()
{
    // A separate flag, not a test for an empty list, records that the work was done, so a system
    // that reports no fonts is not asked again. If the enumeration throws, the flag stays false
    // and the next opening tries again. Both statics last for the whole run, so the returned
    // reference stays valid.
    static std::vector<std::string> families;
    static bool listed = false;
    if (!listed) {
        families = platform::font_families();
        listed = true;
        ++font_enumerations;
    }
    return families;
}

}  // namespace

TTextCtrlObject::TTextCtrlObject()
{
    remove_bevels(Panel);
    ComboBox1->SetStyle(csDropDownList);
    ComboBox1->TabStop = false;
    CheckBox1->Hide();
    sgui::bind_param(CheckBox3, setting::letter_brush_repeat);
    // Filling the box on opening keeps panel construction free of the font enumeration. The list
    // is cleared first, since otherwise each opening would add every family once more.
    ComboBox1->OnDropDown = [this](TObject*) {
        TStringList* items = ComboBox1->Items();
        items->Clear();
        for (const std::string& family : shared_font_list())
            items->Add(family.c_str());
    };
    ComboBox1->OnChange = [this](TObject*) { paint::letter_brush_settings.face_name = ComboBox1->Text(); };
    // Rebuilds the brush's whole text list at each edit, one entry per memo line, so deleted lines
    // disappear too. The list is created at the first edit; until then it can be null.
    Memo1->OnChange = [this](TObject*) {
        auto& lines = paint::letter_brush_settings.text_list;
        if (!lines)
            lines = std::make_unique<TStringList>();
        lines->Clear();
        for (int i = 0; i < Memo1->LineCount(); ++i)
            lines->Add(Memo1->Line(i));
    };
    CheckBox1->on_change = [](sgui::TFPCheckBox* box) { paint::letter_brush_settings.bold = box->is_checked(); };
    CheckBox2->on_change = [](sgui::TFPCheckBox* box) { paint::letter_brush_settings.italic = box->is_checked(); };
}

namespace paint {

std::size_t text_panel_font_enumerations() { return font_enumerations; }

namespace {

// One object in a tool window's tab.
template <class Object>
class hosted_object : public i_hosted_panel {
public:
    // With a null parent the object is still built, and its Panel is left without a parent.
    explicit hosted_object(TWinControl* parent)
    {
        if (parent)
            object.Panel->SetParent(parent);
    }
    TControl* root_control() override { return object.Panel; }
    int preferred_width() override { return object.Panel->Width(); }
    int preferred_height() override { return object.Panel->Height(); }

    Object object;
};

// The lambda captures nothing, so each Object type gets its own plain factory. The factory keeps
// no pointer to the wrapper it creates with new, so releasing it falls to whoever asked for the
// panel. The string argument is ignored.
template <class Object>
void register_kind(const char* kind)
{
    register_hosted_panel(kind, [](TWinControl* parent, const AnsiString&) -> i_hosted_panel* {
        return new hosted_object<Object>(parent);
    });
}

}  // namespace

// Passes factories only. The constructors, which read the configuration and change click bindings,
// run when a factory is called.
void register_small_panel_objects()
{
    register_kind<TRulerCtrlObject>("ruler");
    register_kind<TPageCtrlObject>("page");
    register_kind<TKeyCtrlObject>("keys");
    register_kind<TTextCtrlObject>("text_");
}

}  // namespace paint
