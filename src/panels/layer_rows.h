// The compact layer rows of the side panels: the option row TLayerPanel1
// (blend mode, opacity, lock alpha, group, layer command menu) and the
// button row TLayerPanel2 (new folder, new layer, delete layer). They work
// on the current layer of the active picture and follow it by polling in
// the idle pass. The helpers here are shared with the layer panel object.
#pragma once

#include <memory>
#include <vector>

#include "foundation/command_ids.h"
#include "panels/layer_list.h"
#include "panels/speed_buttons.h"
#include "ui/menu_list.h"
#include "ui/slider.h"

namespace paint {
class Layer;
class Pic;
}  // namespace paint

// The text in the interface language.
AnsiString layer_ui_text(const char* english, const char* japanese);

// The blend captions in list order: pass-through, the four built-in modes,
// then every plug-in blend except those named like a built-in mode.
std::vector<AnsiString> layer_blend_captions();
// The pass-through caption in the interface language.
AnsiString pass_through_caption();
bool is_pass_through_caption(const AnsiString& caption);
// What a blend list shows for a layer.
AnsiString layer_blend_text(paint::Layer* layer);
// Sets the layer's blend mode from a caption inside command cmd::layer_blend.
void set_layer_blend_by_caption(paint::Pic* pic, paint::Layer* layer, const AnsiString& caption);

// The layer commands of the popup menus, in order (the separator last).
struct layer_menu_entry {
    const char* english;
    const char* japanese;
    int command;
};
extern const layer_menu_entry layer_menu_entries[8];

class TLayerBlendModeList : public sgui::TMenuList {
public:
    explicit TLayerBlendModeList(TComponent* owner);
    ~TLayerBlendModeList() override;
    void on_select() override;
    void before_popup() override;
    void on_idle() override;
    TMenuItem* pass_item = nullptr;
};

class TLayerOpacitySlider : public sgui::TFPSlider {
public:
    explicit TLayerOpacitySlider(TComponent* owner);
    ~TLayerOpacitySlider() override;
    void on_changed() override;
    void on_idle() override;
};

class TLayerPopupButton : public sgui::TPopupButton {
public:
    explicit TLayerPopupButton(TComponent* owner);
    ~TLayerPopupButton() override;
    void on_idle() override;
    // Enables the items for the active picture as the menu opens.
    void on_menu_popup();
    std::unique_ptr<TPopupMenu> popup;
    TMenuItem* items[8] = {};
};

class TLayerPanel1 : public sgui::TWinControl2 {
public:
    explicit TLayerPanel1(TComponent* owner);
    void fit_width(int width) override;
    void on_resized() override {}
    TLayerBlendModeList* blend_list;
    TLayerOpacitySlider* opacity_slider;
    TPreserveTransparencyCheckBox* protect_box;
    TGroupPrevCheckBox* group_box;
    TLayerPopupButton* popup_button;
};

class TLayerPanel2 : public sgui::TWinControl2 {
public:
    explicit TLayerPanel2(TComponent* owner);
    void fit_width(int width) override;
    TCommandButton* new_folder_button;
    TCommandButton* new_layer_button;
    TCommandButton* delete_button;
};
