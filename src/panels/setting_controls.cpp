/*
 * Keeps small option controls and the values they stand for equal in both directions. The idle
 * handlers read the stored value, compare it with what the control shows and update the control
 * when the two differ. The select and click handlers write to the same store, so the next idle
 * pass finds nothing left to do for that control. Numbered settings are looked up through
 * settings_registry, pattern captions through fp.cfg entries, and modes through tool_data or plain
 * variables.
 */
#include "panels/setting_controls.h"

#include "app/app_registry.h"
#include "foundation/app_globals.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/settings_registry.h"
#include "tools/tool_data.h"
#include "ui/setting_binders.h"

namespace paint {

std::uint64_t bound_control_refreshes = 0;

}  // namespace paint

// When the slider is held or there is no registry, the function returns before touching the two
// results, so they keep their earlier values. On any other pass both are overwritten, with null
// for a setting that was not found.
void follow_setting(sgui::TFPSlider* slider, paint::c_d_param** found_double, paint::c_i_param** found_int)
{
    if (slider->left_down || !settings_registry)
        return;
    // Looked up on every pass: a setting may be registered late.
    paint::c_d_param* d = settings_registry->find_double_setting(slider->Tag);
    // The int setting is searched for only when no double setting has this tag, so at most one of
    // d and i is set.
    paint::c_i_param* i = d ? nullptr : settings_registry->find_int_setting(slider->Tag);
    if (found_double)
        *found_double = d;
    if (found_int)
        *found_int = i;
    double stored;
    if (d && d->target)
        stored = *d->target;
    else if (i && i->target)
        stored = *i->target;
    else
        return;
    if (stored == slider->value)
        return;
    // Counts by the value after the call, not by the request: if set_value limits 120 to the 100
    // already shown, nothing is counted.
    const double before = slider->value;
    slider->set_value(stored);
    if (slider->value != before)
        ++paint::bound_control_refreshes;
}

// Returns the setting even when the box already agrees with it. Null means that the box is held,
// that there is no registry or that the tag is unknown.
paint::c_b_param* follow_setting(sgui::TFPCheckBox* box)
{
    if (box->left_down || !settings_registry)
        return nullptr;
    paint::c_b_param* p = settings_registry->find_bool_setting(box->Tag);
    if (!p || !p->target || *p->target == box->ticked)
        return p;
    box->set_checked(*p->target);
    ++paint::bound_control_refreshes;
    return p;
}

void follow_value(sgui::TMenuList* list, int value)
{
    if (list->value == value)
        return;
    list->set_value(value);
    ++paint::bound_control_refreshes;
}

// Once item is set, the lookup is not repeated, so the entry must stay at its address for as long
// as the caller keeps the pointer.
void follow_pattern(sgui::TMenuList* list, int id, paint::c_config_file::Item*& item)
{
    if (!item)
        item = find_numbered_item(id);
    if (!item || item->value == list->text)
        return;
    list->set_text(item->value);
    ++paint::bound_control_refreshes;
}

namespace {

// Used both as the first item's caption and as the text given to get_numbered_string. The two must
// be the same text, because pattern lists work by caption.
const char* const no_pattern = "なし";

}  // namespace

void add_pattern_items(sgui::TMenuList* list)
{
    list->add_item(no_pattern, 0);
    list->add_item("ﾌﾞﾗｼﾃｸｽﾁｬ", 0);
}

// Registration and removal come in pairs in these classes; without the removal the idle pass would
// reach a destroyed control.
TParamSlider::TParamSlider() : TFPSlider(nullptr) { paint::register_graphic_control(this); }
TParamSlider::~TParamSlider() { paint::unregister_graphic_control(this); }
void TParamSlider::on_idle() { follow_setting(this, &double_param, &int_param); }

TParamSlider2::TParamSlider2() : TFPSlider(nullptr) { paint::register_graphic_control(this); }
TParamSlider2::~TParamSlider2() { paint::unregister_graphic_control(this); }
void TParamSlider2::on_idle() { follow_setting(this, &double_param, &int_param); }

TParamCheckBox::TParamCheckBox() : TFPCheckBox(nullptr) { paint::register_graphic_control(this); }
TParamCheckBox::~TParamCheckBox() { paint::unregister_graphic_control(this); }

void TParamCheckBox::on_idle()
{
    // A null result leaves the last setting found in place, unlike the sliders, whose pointers are
    // reset on each full pass.
    if (paint::c_b_param* p = follow_setting(this))
        bool_param = p;
}

TParamMenuList::TParamMenuList() : TMenuList(nullptr) { paint::register_win_control(this); }
TParamMenuList::~TParamMenuList() { paint::unregister_win_control(this); }

template <int Id>
t_pattern_list<Id>::t_pattern_list()
{
    add_pattern_items(this);
    this->set_text(get_numbered_string(Id, no_pattern));
}

template <int Id>
void t_pattern_list<Id>::on_idle()
{
    follow_pattern(this, Id, item);
}

template <int Id>
void t_pattern_list<Id>::on_select()
{
    set_numbered_string(Id, this->text);
}

// The template bodies are in this source file, so other files can link only against the ids
// instantiated here. A list for a new id needs its own line.
template class t_pattern_list<setting::lasso_pattern>;
template class t_pattern_list<setting::shape_pattern>;
template class t_pattern_list<setting::bucket_pattern>;
template class t_pattern_list<setting::wand_pattern>;

// Looks the setting up on each call, so one registered later is picked up. Callers treat null as
// nothing to show or write.
template <int Id>
int* t_setting_value_list<Id>::variable() const
{
    const paint::c_i_param* p = settings_registry ? settings_registry->find_int_setting(Id) : nullptr;
    return p ? p->target : nullptr;
}

template <int Id>
void t_setting_value_list<Id>::on_idle()
{
    if (int* bound = variable())
        follow_value(this, *bound);
}

template <int Id>
void t_setting_value_list<Id>::on_select()
{
    // The registry writes the variable to fp.cfg at exit.
    if (int* bound = variable())
        *bound = this->value;
}

template <int Id>
t_target_list<Id>::t_target_list()
{
    // -1 first, so that the set_value below always takes.
    this->value = -1;
    // The base class depends on Id, so its members are reached through this->; a bare name would
    // not be looked up there.
    this->add_item("レイヤー", 0);
    this->add_item("チャンネル", 1);
    sgui::bind_param(this, Id);  // for an int setting: the tag only
    if (int* bound = this->variable())
        this->set_value(*bound);
}

template class t_setting_value_list<setting::bucket_target>;
template class t_setting_value_list<setting::wand_target>;
template class t_setting_value_list<setting::gradation_blend_index>;
template class t_setting_value_list<setting::gradation_color_index>;
template class t_target_list<setting::bucket_target>;
template class t_target_list<setting::wand_target>;

// The setting holds the item's value and not its position: the first entry is stored as 1.
TGradBlendModeList::TGradBlendModeList()
{
    add_item("通常", 1);
    add_item("乗算", 2);
    add_item("スクリーン", 3);
}

TGradColorList::TGradColorList()
{
    add_item("描画色から背景色", 1);
    add_item("描画色から透明", 2);
}

// The values are 1, 2 and 4, so a position in the list cannot stand in for a value. The language
// is read once, when the list is built.
TSpuitTargetList::TSpuitTargetList()
{
    add_item(english_ui_flag ? "all layer" : "すべてのレイヤー", 1);
    add_item(english_ui_flag ? "active layer" : "アクティブレイヤー", 2);
    add_item(english_ui_flag ? "screen" : "スクリーン", 4);
}

void TSpuitTargetList::on_idle() { follow_value(this, paint::spuit_target); }

void TSpuitTargetList::on_select() { paint::spuit_target = value; }

// Leaves the down state alone; the idle pass presses this button and releases the earlier one
// after reading the new mode back.
void TFPToolModeButton::on_click()
{
    if (paint::tool_data)
        set_mode(paint::tool_data, mode);
}

// Each button compares for itself, so going from mode 1 to mode 2 counts two refreshes: one button
// comes up and the other goes down.
void TFPToolModeButton::on_idle()
{
    int current;
    if (!current_mode(current))
        return;
    const bool now_down = current == mode;
    if (now_down == down)
        return;
    down = now_down;
    Invalidate();
    ++paint::bound_control_refreshes;
}

void TBrushModeButton::set_mode(paint::c_tool_data* data, int value) { data->set_brush_mode(value); }

// The brush mode is a member of tool_data, so without that object there is no mode to report and
// the button keeps its look. The other three families read plain variables and always have an
// answer.
bool TBrushModeButton::current_mode(int& value) const
{
    if (!paint::tool_data)
        return false;
    value = paint::tool_data->brush_sub_mode;
    return true;
}

void TLassoModeButton::set_mode(paint::c_tool_data* data, int value) { data->set_lasso_mode(value); }

bool TLassoModeButton::current_mode(int& value) const
{
    value = paint::lasso_mode;
    return true;
}

void TShapeModeButton::set_mode(paint::c_tool_data* data, int value) { data->set_shape_mode(value); }

bool TShapeModeButton::current_mode(int& value) const
{
    value = paint::shape_mode;
    return true;
}

void TGradModeButton::set_mode(paint::c_tool_data* data, int value) { data->set_gradation_mode(value); }

bool TGradModeButton::current_mode(int& value) const
{
    value = paint::gradation_mode;
    return true;
}
