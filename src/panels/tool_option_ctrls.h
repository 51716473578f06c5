// The option controls of the tool families: a column of mode buttons,
// sliders, check boxes and lists. They hold no values: every child is a
// setting-bound control or a mode button (setting_controls.h), so the whole
// control follows the settings and the tool data by itself.
//
// Each control lays its children out again whenever its size changes, with
// the metrics of ui.cfg ("button_size", "slider_height", "check_box_height",
// "menu_list_height") read at every layout.
#pragma once

#include <vector>

#include "panels/setting_controls.h"
#include "ui/control_bases.h"

class TToolOptionCtrl : public sgui::TWinControl2 {
public:
    TToolOptionCtrl();

    TParamSlider* add_slider(int id);
    TParamSlider2* add_slider2(int id);
    TParamCheckBox* add_check_box(int id);
    // A mode button of the control's own family with the icon of the
    // program folder's icon/ when the file exists.
    TFPToolModeButton* add_mode_button(int mode, const AnsiString& icon);

    void on_resized() override { layout(); }
    virtual void layout() {}

    int button_size = 22;

protected:
    // The family's mode button; the controls without mode buttons make none.
    virtual TFPToolModeButton* new_mode_button(int mode) { (void)mode; return nullptr; }
    // A ui.cfg metric, read at every layout.
    static int metric(const char* key, int fallback);
    int button_metric() const { return metric("button_size", button_size); }
    // Flows the buttons from (2, y) to the right, wrapping at the right edge;
    // gives the top of the last row.
    int flow_buttons(const std::vector<TFPToolModeButton*>& buttons, int y);
    TFPToolModeButton* button_of(int mode) const;

    std::vector<TFPToolModeButton*> mode_buttons;
};

class TBrushOptionCtrl : public TToolOptionCtrl {
public:
    TBrushOptionCtrl();
    void layout() override;

    TParamSlider* shape_pressure;      // 10501
    TParamSlider* rot_symmetry;        // 10503
    TParamCheckBox* mirror_symmetry;   // 10502

protected:
    TFPToolModeButton* new_mode_button(int mode) override { return new TBrushModeButton(mode); }
};

class TLassoOptionCtrl : public TToolOptionCtrl {
public:
    TLassoOptionCtrl();
    void layout() override;

    TFPToolModeButton* fill_button;
    TFPToolModeButton* select_button;
    TParamSlider* fill_opacity;    // 10301
    TParamSlider* erase_opacity;   // 10302
    TParamCheckBox* antialias;     // 10303
    TParamCheckBox* add_mode;      // 10305
    TLassoPatternList* pattern_list;

protected:
    TFPToolModeButton* new_mode_button(int mode) override { return new TLassoModeButton(mode); }
};

class TShapeOptionCtrl : public TToolOptionCtrl {
public:
    TShapeOptionCtrl();
    void layout() override;

    TParamSlider* opacity;         // 10601
    TParamSlider* erase_opacity;   // 10605
    TParamCheckBox* antialias;     // 10602
    TShapePatternList* pattern_list;

protected:
    TFPToolModeButton* new_mode_button(int mode) override { return new TShapeModeButton(mode); }
};

class TSpuitOptionCtrl : public TToolOptionCtrl {
public:
    TSpuitOptionCtrl();
    void layout() override;

    TSpuitTargetList* target_list;
};

class TGradOptionCtrl : public TToolOptionCtrl {
public:
    TGradOptionCtrl();
    void layout() override;

    TFPToolModeButton* linear_button;
    TFPToolModeButton* circle_button;
    TGradBlendModeList* blend_list;
    TGradColorList* color_list;
    TParamSlider* opacity;  // 10701, shown 0 to 100

protected:
    TFPToolModeButton* new_mode_button(int mode) override { return new TGradModeButton(mode); }
};

class TBucketOptionCtrl : public TToolOptionCtrl {
public:
    TBucketOptionCtrl();
    void layout() override;

    TParamCheckBox* use_all_layers;  // 10201
    TParamCheckBox* antialias;       // 10202
    TParamCheckBox* contiguous;      // 10206
    TParamSlider* tolerance;         // 10204
    TParamSlider* expand;            // 10203
    TParamCheckBox* use_size;        // 10208, box only
    TParamSlider2* size;             // 10207
    TParamSlider* opacity;           // 10205
    TBucketTargetList* target_list;
    TBucketPatternList* pattern_list;
};

class TMagicWandOptionCtrl : public TToolOptionCtrl {
public:
    TMagicWandOptionCtrl();
    void layout() override;

    TParamCheckBox* use_all_layers;  // 10101
    TParamCheckBox* antialias;       // 10102
    TParamCheckBox* contiguous;      // 10107
    TParamSlider* tolerance;         // 10104
    TParamSlider* expand;            // 10103
    TParamCheckBox* use_size;        // 10106, box only
    TParamSlider2* size;             // 10105
    TParamCheckBox* use_selection;   // 10111
    TParamCheckBox* close_gaps;      // 10109, box only
    TParamSlider* gap_size;          // 10110
    TMagicWandTargetList* target_list;
    TMagicWandPatternList* pattern_list;
};
