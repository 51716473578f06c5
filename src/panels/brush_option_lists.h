// Drop-down lists that edit the current brush's enumerated parameters:
// blend mode, brush type, pressure target, mixing mode, rotation mode and
// texture effect. Each follows the current brush through its embedded
// listener and writes the user's choice back to the brush.
#pragma once

#include <cstdint>

#include "panels/brush_param_info.h"
#include "ui/menu_list.h"

namespace paint {

class s_brush_menu_list : public sgui::TMenuList {
public:
    explicit s_brush_menu_list(TComponent* owner);

    // The chosen item's value into the brush's parameter.
    void on_select() override;
    virtual void refresh_all(c_brush* brush, c_brush* old_brush);
    // Shows the brush's value of the list's parameter for 999 or its id.
    virtual void refresh_param(c_brush* brush, int code);

    void on_brush_changed(c_brush* new_brush, c_brush* old_brush);
    void on_brush_param_changed(c_brush* brush, int code);

    using c_brush_ctrl_ui = brush_ctrl_listener<s_brush_menu_list>;
    std::int16_t param_id = 0;
    c_brush_ctrl_ui listener{this};
};

class s_brush_blend_mode_list : public s_brush_menu_list {
public:
    explicit s_brush_blend_mode_list(TComponent* owner);
    void on_select() override;
    void refresh_param(c_brush* brush, int code) override;
};

class s_brush_type_list : public s_brush_menu_list {
public:
    explicit s_brush_type_list(TComponent* owner);
};

class s_brush_prs_mode_list : public s_brush_menu_list {
public:
    explicit s_brush_prs_mode_list(TComponent* owner);
    void on_select() override;
    void refresh_param(c_brush* brush, int code) override;
};

class s_brush_mix_mode_list : public s_brush_menu_list {
public:
    explicit s_brush_mix_mode_list(TComponent* owner);
};

class s_brush_rot_mode_list : public s_brush_menu_list {
public:
    explicit s_brush_rot_mode_list(TComponent* owner);
    // Follows the rotation mode after a notification of any id.
    void refresh_param(c_brush* brush, int code) override;
};

class TBrushTextureEffectList : public s_brush_menu_list {
public:
    explicit TBrushTextureEffectList(TComponent* owner);
};

// The items of the option lists, shared with the brush panel object: the
// caption in the current language and the value, developer-mode items only
// while the developer flag is set.
struct brush_list_item {
    const char* english;
    const char* japanese;
    int value;
    bool developer = false;
};
struct brush_list_items {
    const brush_list_item* items;
    int count;
};
brush_list_items brush_type_items();
brush_list_items brush_blend_mode_items();
brush_list_items brush_mix_mode_items();
brush_list_items brush_rot_mode_items();
brush_list_items brush_texture_effect_items();
// Adds the items the current language and developer flag call for.
void add_brush_list_items(sgui::TMenuList* list, brush_list_items items);
// The four pressure-target texts: none, size, opacity, size+opacity.
void add_pressure_target_items(sgui::TMenuList* list);

}  // namespace paint
