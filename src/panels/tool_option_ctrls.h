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

    TParamSlider* shape_pressure;      // setting::shape_pressure
    TParamSlider* rot_symmetry;        // setting::rotational_symmetry
    TParamCheckBox* mirror_symmetry;   // setting::mirror_symmetry

protected:
    TFPToolModeButton* new_mode_button(int mode) override { return new TBrushModeButton(mode); }
};

class TLassoOptionCtrl : public TToolOptionCtrl {
public:
    TLassoOptionCtrl();
    void layout() override;

    TFPToolModeButton* fill_button;
    TFPToolModeButton* select_button;
    TParamSlider* fill_opacity;    // setting::lasso_fill_opacity
    TParamSlider* erase_opacity;   // setting::lasso_erase_opacity
    TParamCheckBox* antialias;     // setting::lasso_antialias
    TParamCheckBox* add_mode;      // setting::lasso_add_mode
    TLassoPatternList* pattern_list;

protected:
    TFPToolModeButton* new_mode_button(int mode) override { return new TLassoModeButton(mode); }
};

class TShapeOptionCtrl : public TToolOptionCtrl {
public:
    TShapeOptionCtrl();
    void layout() override;

    TParamSlider* opacity;         // setting::shape_opacity
    TParamSlider* erase_opacity;   // setting::shape_erase_opacity
    TParamCheckBox* antialias;     // setting::shape_antialias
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
    TParamSlider* opacity;  // setting::gradation_opacity, shown 0 to 100

protected:
    TFPToolModeButton* new_mode_button(int mode) override { return new TGradModeButton(mode); }
};

class TBucketOptionCtrl : public TToolOptionCtrl {
public:
    TBucketOptionCtrl();
    void layout() override;

    TParamCheckBox* use_all_layers;  // setting::bucket_use_all_layers
    TParamCheckBox* antialias;       // setting::bucket_antialias
    TParamCheckBox* contiguous;      // setting::bucket_contiguous
    TParamSlider* tolerance;         // setting::bucket_tolerance
    TParamSlider* expand;            // setting::bucket_expand
    TParamCheckBox* use_size;        // setting::bucket_use_size, box only
    TParamSlider2* size;             // setting::bucket_size
    TParamSlider* opacity;           // setting::bucket_opacity
    TBucketTargetList* target_list;
    TBucketPatternList* pattern_list;
};

class TMagicWandOptionCtrl : public TToolOptionCtrl {
public:
    TMagicWandOptionCtrl();
    void layout() override;

    TParamCheckBox* use_all_layers;  // setting::wand_use_all_layers
    TParamCheckBox* antialias;       // setting::wand_antialias
    TParamCheckBox* contiguous;      // setting::wand_contiguous
    TParamSlider* tolerance;         // setting::wand_tolerance
    TParamSlider* expand;            // setting::wand_expand
    TParamCheckBox* use_size;        // setting::wand_use_size, box only
    TParamSlider2* size;             // setting::wand_size
    TParamCheckBox* use_selection;   // setting::wand_use_selection
    TParamCheckBox* close_gaps;      // setting::close_gaps, box only
    TParamSlider* gap_size;          // setting::close_gap_size
    TMagicWandTargetList* target_list;
    TMagicWandPatternList* pattern_list;
};
