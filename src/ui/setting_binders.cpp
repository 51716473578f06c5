/*
 * Fills controls from registered settings, looked up by id, and gives the check box null-tolerant
 * setters. Each binder stores the id in Tag, then copies what the registry knows about that
 * setting into the control. A slider gets its value through set_value, which does not report a
 * change, so binding it does not write the setting back.
 */
#include "ui/setting_binders.h"

#include "foundation/app_globals.h"
#include "foundation/settings/settings_registry.h"
#include "ui/check_box.h"
#include "ui/menu_list.h"
#include "ui/slider.h"

namespace sgui {

void bind_param(TFPSlider* slider, int id)
{
    if (!slider || !settings_registry)
        return;
    slider->Tag = id;
    if (const paint::c_i_param* p = settings_registry->find_int_setting(id)) {
        slider->caption = p->name;
        // The range must precede the value, because set_value clamps to it. set_int_range also
        // resets display_max to the maximum, so the override has to come after it.
        slider->set_int_range(p->minimum, p->maximum);
        if (p->display_maximum > 0)
            slider->display_max = p->display_maximum;
        if (p->target)
            slider->set_value(*p->target);
    } else if (const paint::c_d_param* d = settings_registry->find_double_setting(id)) {
        slider->caption = d->name;
        slider->set_range(d->minimum, d->maximum);
        if (d->display_maximum > 0)
            slider->display_max = d->display_maximum;
        if (d->target)
            slider->set_value(*d->target);
    }
    slider->Invalidate();
}

double get_value(const TFPSlider* slider) { return slider ? slider->value : 0; }

void bind_param(TFPCheckBox* box, int id)
{
    if (!box)
        return;
    // Unlike the slider, the box takes its Tag even when there is no registry.
    box->Tag = id;
    if (!settings_registry)
        return;
    if (const paint::c_b_param* p = settings_registry->find_bool_setting(id)) {
        set_caption(box, p->name);
        // A setting without a target variable shows its registered default.
        set_checked(box, p->target ? *p->target : p->default_value);
    }
}

void bind_param(TMenuList* list, int id)
{
    if (!list)
        return;
    list->Tag = id;
    if (!settings_registry)
        return;
    if (const paint::c_s_param* p = settings_registry->find_string_setting(id))
        list->set_text(p->target ? *p->target : p->default_value);
}

void set_caption(TFPCheckBox* box, const AnsiString& text)
{
    if (box)
        box->set_caption(text);
}

void set_checked(TFPCheckBox* box, bool checked)
{
    if (box)
        box->set_checked(checked);
}

bool is_checked(const TFPCheckBox* box) { return box && box->ticked; }

}  // namespace sgui
