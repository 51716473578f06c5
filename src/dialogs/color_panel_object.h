// The colour panel: the colour pair, the HSV picker, the HSV sliders, the
// RGB sliders and the swatches stacked top-down in that order. A popup menu
// shows or hides each of the four colour parts, loads and saves the current
// swatch tab, opens the colour window's option dialog and copies the
// foreground colour into the display colours and the picture's background.
// Which parts are shown is kept in fp.cfg and in layout files, under the
// owner name (empty in the fixed colour window, a custom window's name in
// one of its tabs).
#pragma once

#include <array>
#include <memory>

#include "app/file_dialogs.h"
#include "dialogs/panel_dialogs.h"
#include "panels/color_panel_layout.h"
#include "ui/hosted_panels.h"

namespace paint {
class TToolForm;
class c_config_file;
}  // namespace paint

class TColorCtrl1Object : public TColorCtrl1ObjectBase {
public:
    explicit TColorCtrl1Object(const AnsiString& owner_name);
    // Writes the visible parts into fp.cfg.
    ~TColorCtrl1Object() override;

    // Stacks the visible parts; with an owning window that follows the
    // panel (and is not folded) its client height becomes the stack's.
    void relayout();
    void save_layout(paint::c_config_file* file);
    void load_layout(paint::c_config_file* file);
    // The picker's inner side from setting::hsv_control_size less the margins.
    void resize_picker();
    // The key with the owner's prefix ("custom1.color_form.hsv_ctrl.visible").
    AnsiString layout_key(const char* key) const;

    void on_menu_popup();
    void load_swatch();
    void save_swatch();
    void show_option_dialog();

    // 1: the owning window's client height follows the panel (the fixed
    // colour window); tool windows clear it.
    bool resize_window = true;
    int picker_top = 4;
    paint::TToolForm* owner_window = nullptr;
    AnsiString owner_name;
    std::unique_ptr<paint::c_fp_save_dialog> save_dialog;
    std::unique_ptr<paint::c_fp_open_dialog> open_dialog;
    std::unique_ptr<paint::c_color_config_form> option_dialog;

private:
    void toggle(TControl* part);
    // The four parts with their keys and defaults, in key order.
    struct part_key {
        TControl* part;
        const char* key;
        int fallback;
    };
    std::array<part_key, 4> parts() const;
    void read_visibility(paint::c_config_file* file);
    void write_visibility(paint::c_config_file* file);
};

namespace paint {

// The colour panel as a tool window's hosted object. In the fixed colour
// window (the window itself is the parent) the keys carry no prefix and the
// window follows the panel's height; in a custom window's tab they carry
// the window's name and the window keeps its size.
class color_panel_holder : public i_hosted_panel {
public:
    color_panel_holder(TWinControl* parent, const AnsiString& owner);
    TControl* root_control() override;
    int preferred_width() override;
    int preferred_height() override;
    void save_layout(c_config_file* file, const AnsiString& owner) override;
    void load_layout(c_config_file* file, const AnsiString& owner) override;
    // "swatch changed" repaints the swatches.
    void on_notify(const AnsiString& text, void* data, int value) override;
    TColorCtrl1Object* object() { return object_.get(); }

private:
    std::unique_ptr<TColorCtrl1Object> object_;
};

// Registers the "color" kind of the tool windows.
void register_color_panel();

}  // namespace paint
