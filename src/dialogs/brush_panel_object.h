// The brush-settings panel of the brush window and of the "brush1" tabs of
// custom windows: every parameter of the current brush as sliders, lists and
// check boxes, in an always-open block and five foldable sections (texture,
// mix, rotation, pressure, lattice). User changes go to the current brush;
// the panel follows the brush manager and reloads only the controls of the
// parameter that changed. The sections' open states are kept in fp.cfg and
// in layout files under the owner name (the window's; empty in the brush
// window).
#pragma once

#include <vector>

#include "brush/brush_mgr.h"
#include "foundation/ptrvector.h"
#include "panels/brush_panel_layout.h"
#include "ui/hosted_panels.h"

namespace paint {
class c_config_file;
class TBrushSlider;
}  // namespace paint

class TBrushCtrl1Object : public TBrushCtrl1ObjectBase, public paint::i_hosted_panel {
public:
    explicit TBrushCtrl1Object(const AnsiString& owner_name);
    // Writes the section states into fp.cfg and leaves the brush manager.
    ~TBrushCtrl1Object() override;

    // The placement steps of relayout: each places the control (when
    // visible and applying) and advances y past it (only when visible), then
    // shows or hides it.
    virtual void place_row(TControl* control, int& y, bool visible, bool apply);
    virtual void place_row_after_label(TControl* control, TControl* label, int& y, bool visible, bool apply);
    virtual void place_row_keep_left(TControl* control, TControl* companion, int& y, bool visible, bool apply);
    virtual void place_indented(TControl* control, int& y, bool visible, bool apply);
    // 12 high when open, 10 folded; returns the open state.
    virtual bool place_section_header(sgui::TFPSeparator* header, int& y, bool apply);
    // Stacks the rows from the top; with positions kept only visibility and
    // the parent's client height change.
    virtual void relayout(bool keep_positions);

    void add_param_slider(sgui::TFPSlider* slider, int param_id, const AnsiString& caption, double min, double max);
    // Reloads the controls of the parameter id (999: every control).
    void reload_controls(paint::c_brush* brush, int id);
    void save_layout(paint::c_config_file* file);
    void load_layout(paint::c_config_file* file);
    void texture_folder_changed(const AnsiString&) {}

    // ---- change handlers ----
    void on_param_slider_changed(sgui::TFPSlider* slider);
    void on_size_changed(sgui::TFPSlider* slider);
    void on_list_changed(sgui::TMenuList* list);
    void on_check_changed(sgui::TFPCheckBox* box);
    void on_texture_list_changed(TObject* sender);
    void on_bitmap_list_changed(TObject* sender);

    // ---- as a tool window's hosted object ----
    TControl* root_control() override { return Panel; }
    int preferred_height() override { return layout_height; }
    void save_layout(paint::c_config_file* file, const AnsiString&) override { save_layout(file); }
    void load_layout(paint::c_config_file* file, const AnsiString&) override { load_layout(file); }
    void on_notify(const AnsiString& text, void* data, int value) override;

    class c_brush_ctrl_ui : public paint::c_brush_ui {
    public:
        explicit c_brush_ctrl_ui(TBrushCtrl1Object* owner) : owner(owner) {}
        void on_current_brush_changed(paint::c_brush* new_brush, paint::c_brush*) override
        {
            if (new_brush)
                owner->reload_controls(new_brush, 999);
        }
        void on_param_changed(paint::c_brush* brush, int code) override { owner->reload_controls(brush, code); }
        TBrushCtrl1Object* owner;
    };

    c_brush_ctrl_ui brush_ui{this};
    AnsiString owner_name;
    ptrvector<sgui::TFPSlider> param_sliders;  // not owned: children of the panel
    std::vector<int> slider_params;           // the parameter id of each
    // Made by the object itself.
    sgui::TFPSlider* LatticeSlider = nullptr;
    sgui::TFPSlider* LatticeSnapSlider = nullptr;
    sgui::TFPSlider* BorderSizeSlider = nullptr;
    sgui::TFPSlider* BorderSlider = nullptr;
    sgui::TFPSlider* MixA1Slider = nullptr;
    sgui::TFPSlider* MixA2Slider = nullptr;
    sgui::TFPSlider* EraseSlider = nullptr;
    sgui::TFPSlider* MixLayerSlider = nullptr;
    sgui::TFPSlider* JitterHSlider = nullptr;
    sgui::TFPSlider* JitterSSlider = nullptr;
    sgui::TFPSlider* JitterVSlider = nullptr;
    paint::TBrushSlider* StrokeOpacitySlider = nullptr;  // parameter 48
    sgui::TFPSeparator* LatticeHeader = nullptr;
    int layout_height = 0;

private:
    bool registered_ = false;
    bool laying_out_ = false;
    // The five section bars with their settings ids.
    struct section {
        sgui::TFPSeparator* header;
        int id;
    };
    std::vector<section> sections() const;
    AnsiString section_key(int id) const;
};

namespace paint {

// The "brush1" kind of the tool windows: the fixed brush window (its name
// "brush_form" counts as no owner) and the custom windows' brush tabs.
void register_brush_panel_object();

}  // namespace paint
