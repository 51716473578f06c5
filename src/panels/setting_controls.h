// The small controls the tool option controls are built from, each bound to
// one stored value: a numbered setting, a text key of fp.cfg or a mode of
// the tool data. They show the value and follow it in the idle pass, so a
// change made anywhere (another window, a key command, a script, a brush
// preset) shows within one pass; a change by the user writes the same value.
//
// Every control registers with the application's idle lists for its whole
// life: sliders, check boxes and mode buttons as graphic controls, the lists
// as windowed controls. Constructors take no owner; the option control that
// makes them becomes their parent. The idle refreshes only look a value up
// and compare; nothing repaints unless the shown value really changes.
#pragma once

#include <cstdint>

#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "panels/speed_buttons.h"
#include "ui/check_box.h"
#include "ui/menu_list.h"
#include "ui/slider.h"

namespace paint {
class c_tool_data;
struct c_b_param;
struct c_d_param;
struct c_i_param;

// How many times an idle refresh of these controls changed what one shows
// (each is one repaint); the benchmark and the tests read it.
extern std::uint64_t bound_control_refreshes;

}  // namespace paint

// The idle refreshes, shared with every control bound the same way (the
// tool option objects' plain sliders, boxes and lists follow by them too).
// None writes back or calls a change handler; each counts its repaints.
// A slider shows the double setting of its tag, else the int one, unless
// the left button is held on it; the settings found are given back.
void follow_setting(sgui::TFPSlider* slider, paint::c_d_param** found_double = nullptr,
                    paint::c_i_param** found_int = nullptr);
// A check box shows the bool setting of its tag unless it is held.
paint::c_b_param* follow_setting(sgui::TFPCheckBox* box);
// A list takes the value (and the caption of its first item with it).
void follow_value(sgui::TMenuList* list, int value);
// A pattern list shows the text of "n" + id in fp.cfg once that key exists;
// item keeps the entry from the pass that found it.
void follow_pattern(sgui::TMenuList* list, int id, paint::c_config_file::Item*& item);
// The two pattern captions, both of value 0.
void add_pattern_items(sgui::TMenuList* list);

class TParamSlider : public sgui::TFPSlider {
public:
    TParamSlider();
    ~TParamSlider() override;
    // Shows the setting of the tag unless the user holds the slider.
    void on_idle() override;

    paint::c_d_param* double_param = nullptr;
    paint::c_i_param* int_param = nullptr;
};

// The size rows' slider: the same behaviour as TParamSlider.
class TParamSlider2 : public sgui::TFPSlider {
public:
    TParamSlider2();
    ~TParamSlider2() override;
    void on_idle() override;

    paint::c_d_param* double_param = nullptr;
    paint::c_i_param* int_param = nullptr;
};

class TParamCheckBox : public sgui::TFPCheckBox {
public:
    TParamCheckBox();
    ~TParamCheckBox() override;
    void on_idle() override;

    paint::c_b_param* bool_param = nullptr;
};

class TParamMenuList : public sgui::TMenuList {
public:
    TParamMenuList();
    ~TParamMenuList() override;
};

// A pattern list: "なし" and "ﾌﾞﾗｼﾃｸｽﾁｬ", both of value 0, so it works by
// caption; the caption is the text of "n" + Id in fp.cfg.
template <int Id>
class t_pattern_list : public TParamMenuList {
public:
    t_pattern_list();
    void on_idle() override;
    void on_select() override;

    // The fp.cfg entry, found on the first pass where it exists.
    paint::c_config_file::Item* item = nullptr;
};

class TLassoPatternList : public t_pattern_list<setting::lasso_pattern> {};
class TShapePatternList : public t_pattern_list<setting::shape_pattern> {};
class TBucketPatternList : public t_pattern_list<setting::bucket_pattern> {};
class TMagicWandPatternList : public t_pattern_list<setting::wand_pattern> {};

// A list of values bound to the variable of the int setting Id.
template <int Id>
class t_setting_value_list : public TParamMenuList {
public:
    void on_idle() override;
    void on_select() override;

protected:
    int* variable() const;
};

// "レイヤー" 0, "チャンネル" 1: opens on the setting's value.
template <int Id>
class t_target_list : public t_setting_value_list<Id> {
public:
    t_target_list();
};

class TBucketTargetList : public t_target_list<setting::bucket_target> {};
class TMagicWandTargetList : public t_target_list<setting::wand_target> {};

class TGradBlendModeList : public t_setting_value_list<setting::gradation_blend_index> {
public:
    TGradBlendModeList();
};

class TGradColorList : public t_setting_value_list<setting::gradation_color_index> {
public:
    TGradColorList();
};

// The eyedropper's target: all layers 1, active layer 2, screen 4.
class TSpuitTargetList : public TParamMenuList {
public:
    TSpuitTargetList();
    void on_idle() override;
    void on_select() override;
};

// A button standing for one mode of a tool family: a click released over it
// sets the mode, and it is shown down while the mode is current.
class TFPToolModeButton : public TFPSpeedButton {
public:
    explicit TFPToolModeButton(int mode) : TFPSpeedButton(nullptr), mode(mode) {}
    void on_click() override;
    void on_idle() override;

    int mode;

protected:
    virtual void set_mode(paint::c_tool_data* data, int value) = 0;
    // The family's current mode; false when there is none to show.
    virtual bool current_mode(int& value) const = 0;
};

class TBrushModeButton : public TFPToolModeButton {
public:
    using TFPToolModeButton::TFPToolModeButton;

protected:
    void set_mode(paint::c_tool_data* data, int value) override;
    bool current_mode(int& value) const override;
};

class TLassoModeButton : public TFPToolModeButton {
public:
    using TFPToolModeButton::TFPToolModeButton;

protected:
    void set_mode(paint::c_tool_data* data, int value) override;
    bool current_mode(int& value) const override;
};

class TShapeModeButton : public TFPToolModeButton {
public:
    using TFPToolModeButton::TFPToolModeButton;

protected:
    void set_mode(paint::c_tool_data* data, int value) override;
    bool current_mode(int& value) const override;
};

class TGradModeButton : public TFPToolModeButton {
public:
    using TFPToolModeButton::TFPToolModeButton;

protected:
    void set_mode(paint::c_tool_data* data, int value) override;
    bool current_mode(int& value) const override;
};
