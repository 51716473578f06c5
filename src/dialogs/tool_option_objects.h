// The tool option objects: the panels the tool option window shows for the
// current tool. The tool data makes the eight of them once (through the
// factory that register_tool_option_objects installs) and hands out their
// root panels; tools 2, 3, 5 and 6 share the brush object.
//
// Each is its generated layout with the mode buttons set up (group 2, the
// mode's Japanese name as the hint, the mode as the Tag, a glyph) and the
// sliders, check boxes and lists bound to their settings. The bound
// controls follow their settings in the idle pass as the option panel's
// controls do, so a change in either shows in the other.
#pragma once

#include <functional>

#include "foundation/ptrvector.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "panels/panel_layouts.h"
#include "tools/tool_data.h"

namespace paint {

// The bound controls of one object and their idle follow.
class c_option_bindings : public c_idle_handler {
public:
    c_option_bindings();
    ~c_option_bindings() override;
    c_option_bindings(const c_option_bindings&) = delete;
    c_option_bindings& operator=(const c_option_bindings&) = delete;

    // Binds to the setting; the user's changes write it.
    void slider(sgui::TFPSlider* control, int id);
    void check(sgui::TFPCheckBox* control, int id);
    // The two pattern items; shows and stores the text of "n" + id.
    void pattern(sgui::TMenuList* list, int id);
    // The list shows the variable and a choice writes it.
    void value_list(sgui::TMenuList* list, int* variable);
    // "レイヤー" 0 and "チャンネル" 1, bound to the int setting id.
    void target_list(sgui::TMenuList* list, int id);

    void on_idle() override;

private:
    struct pattern_entry {
        sgui::TMenuList* list;
        int id;
        c_config_file::Item* item;
    };
    struct value_entry {
        sgui::TMenuList* list;
        int* variable;
    };
    std::vector<sgui::TFPSlider*> sliders_;
    std::vector<sgui::TFPCheckBox*> checks_;
    std::vector<pattern_entry> patterns_;
    std::vector<value_entry> values_;
};

// What the tool option objects share: the mode buttons and their setter.
class c_mode_buttons {
public:
    using setter = void (c_tool_data::*)(int);
    explicit c_mode_buttons(setter set) : set_(set) {}

    // Sets the button up for the mode; a null glyph name leaves it bare,
    // a name ending in ".bmp" is a file of the program's icon folder.
    void add(TSpeedButton* button, int mode, const char* hint, const char* glyph, int left, int top);
    // Presses every button whose Tag is the mode.
    void press(int mode);

    ptrvector<TSpeedButton> buttons;

private:
    setter set_;
};

}  // namespace paint

class TCBrushTool1Object : public TCBrushTool1ObjectBase, public paint::i_tool_option_object {
public:
    TCBrushTool1Object();
    ~TCBrushTool1Object() override;
    TPanel* root_panel() override { return Panel; }
    void select_mode(int mode) override;
    void sync() override;

    paint::c_mode_buttons modes{&paint::c_tool_data::set_brush_mode};
    paint::c_option_bindings bindings;
};

class TCMagicWandToolObject : public TCMagicWandToolObjectBase, public paint::i_tool_option_object {
public:
    TCMagicWandToolObject();
    TPanel* root_panel() override { return Panel; }

    paint::c_option_bindings bindings;
};

class TBucketToolObject : public TBucketToolObjectBase, public paint::i_tool_option_object {
public:
    TBucketToolObject();
    TPanel* root_panel() override { return Panel; }

    paint::c_option_bindings bindings;
};

class TLassoToolObject : public TLassoToolObjectBase, public paint::i_tool_option_object {
public:
    TLassoToolObject();
    ~TLassoToolObject() override;
    TPanel* root_panel() override { return Panel; }
    void sync() override;

    paint::c_mode_buttons modes{&paint::c_tool_data::set_lasso_mode};
    paint::c_option_bindings bindings;
};

class TShapeToolObject : public TShapeToolObjectBase, public paint::i_tool_option_object {
public:
    TShapeToolObject();
    ~TShapeToolObject() override;
    TPanel* root_panel() override { return Panel; }
    void sync() override;

    paint::c_mode_buttons modes{&paint::c_tool_data::set_shape_mode};
    paint::c_option_bindings bindings;
};

class TVectorToolObject : public TVectorToolObjectBase, public paint::i_tool_option_object {
public:
    TVectorToolObject();
    ~TVectorToolObject() override;
    TPanel* root_panel() override { return Panel; }
    void sync() override;

    paint::c_mode_buttons modes{&paint::c_tool_data::set_vector_mode};
};

class TSpuitToolObject : public TSpuitToolObjectBase, public paint::i_tool_option_object {
public:
    TSpuitToolObject();
    TPanel* root_panel() override { return Panel; }
    void sync() override;

    paint::c_option_bindings bindings;
};

class TGradationToolObject : public TGradationToolObjectBase, public paint::i_tool_option_object {
public:
    TGradationToolObject();
    ~TGradationToolObject() override;
    TPanel* root_panel() override { return Panel; }
    void sync() override;

    paint::c_mode_buttons modes{&paint::c_tool_data::set_gradation_mode};
    paint::c_option_bindings bindings;
};

namespace paint {

// Installs the tool data's factory of the eight objects.
void register_tool_option_objects();

}  // namespace paint
