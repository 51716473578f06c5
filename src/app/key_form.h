// TKeyForm: the small stay-on-top window in which the user edits a key
// preset. The user presses a key, alone or with Ctrl, Shift or Alt; the
// window selects that key's preset in the table the modifiers choose and
// shows its flags in five check boxes, which write them back. Three buttons
// store the current brush, the foreground colour or the current layer's
// name in the preset.
#pragma once

#include "platform/vcl/forms.h"

class TLabel;
class TSpeedButton;

namespace sgui {
class TFPCheckBox;
}

namespace paint {

class c_config_file;
class c_key_cmd2;

class TKeyForm : public TForm {
public:
    // Made at start-up; reads its position from layout.cfg.
    explicit TKeyForm(TComponent* owner);

    void FormKeyDown(WORD key);
    void FormKeyUp(WORD key);
    void set_brush_btnClick();
    void set_color_btnClick();
    void set_layer_btnClick();

    // The keys "key2_form.form_left", "form_top", "form_width",
    // "form_height" and "visible"; reading shows the window exactly when
    // visible is not 0.
    void load_position(c_config_file* file);
    void save_position(c_config_file* file);

    TLabel* Label1;
    TSpeedButton* set_brush_btn;
    TSpeedButton* set_color_btn;
    TSpeedButton* set_layer_btn;

    bool alt_held = false, shift_held = false, ctrl_held = false;
    int selected_key = 0;
    bool selected_alt = false, selected_shift = false, selected_ctrl = false;
    sgui::TFPCheckBox* enabled_box;
    sgui::TFPCheckBox* temporary_box;
    sgui::TFPCheckBox* brush_box;
    sgui::TFPCheckBox* color_box;
    sgui::TFPCheckBox* layer_box;
    c_key_cmd2* selected = nullptr;

private:
    void show_selected_flags();
    void on_box_changed(TObject* sender);
};

// The window, made at start-up and deleted at exit; null otherwise.
extern TKeyForm* key_form;

// The name of a virtual key in the window's caption.
AnsiString key_caption_name(int key);

}  // namespace paint
