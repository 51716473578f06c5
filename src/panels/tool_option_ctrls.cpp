/*
 * Builds the option panels of the tools and places their controls. The constructors create the
 * children, binding sliders and check boxes to settings through the add_ helpers, but give them no
 * position. layout does that from the current width, walking a y down the panel and adding each
 * row's height plus a gap. Sizes come from metric and button_metric, so layout has to run again
 * for a new width or new sizes to show. Mode buttons are found again by number through button_of.
 */
#include "panels/tool_option_ctrls.h"

#include "foundation/settings/setting_ids.h"
#include "foundation/settings/settings_registry.h"
#include "ui/setting_binders.h"

TToolOptionCtrl::TToolOptionCtrl() : TWinControl2(nullptr) { focus_on_click = false; }

// The caller supplies the fallback, and the panels differ: a slider falls back to 17 in the lasso
// and bucket panels and to 20 in the others that ask for one.
int TToolOptionCtrl::metric(const char* key, int fallback) { return get_ui_int(key, fallback); }

TParamSlider* TToolOptionCtrl::add_slider(int id)
{
    auto* slider = new TParamSlider();
    slider->SetParent(this);
    sgui::bind_param(slider, id);
    return slider;
}

TParamSlider2* TToolOptionCtrl::add_slider2(int id)
{
    auto* slider = new TParamSlider2();
    slider->SetParent(this);
    sgui::bind_param(slider, id);
    return slider;
}

TParamCheckBox* TToolOptionCtrl::add_check_box(int id)
{
    auto* box = new TParamCheckBox();
    box->SetParent(this);
    sgui::bind_param(box, id);
    return box;
}

TFPToolModeButton* TToolOptionCtrl::add_mode_button(int mode, const AnsiString& icon)
{
    TFPToolModeButton* button = new_mode_button(mode);
    // Without a button for this mode nothing is listed, so button_of gives null for it later.
    if (!button)
        return nullptr;
    button->SetParent(this);
    TFPSpeedButton::load_icon(button, icon);
    mode_buttons.push_back(button);
    return button;
}

TFPToolModeButton* TToolOptionCtrl::button_of(int mode) const
{
    // The first match wins, so a second button with the same mode would not be found; a mode that
    // was not added gives null.
    for (TFPToolModeButton* button : mode_buttons)
        if (button->mode == mode)
            return button;
    return nullptr;
}

// Places the buttons left to right from x = 2 and returns the top of the last row, not its bottom,
// so callers add the button size themselves. Size 24 in a width of 80 fits three per row (2, 26,
// 50); a fourth would end at 98 and wraps, so six buttons from y = 2 return 26. The list must hold
// no null pointers.
int TToolOptionCtrl::flow_buttons(const std::vector<TFPToolModeButton*>& buttons, int y)
{
    const int size = button_metric();
    int x = 2;
    for (TFPToolModeButton* button : buttons) {
        // The x != 2 test keeps the first button in its row even when the panel is narrower than
        // one button, so no empty rows appear.
        if (x != 2 && x + size > Width()) {
            x = 2;
            y += size;
        }
        button->SetBounds(x, y, size, size);
        x += size;
    }
    return y;
}

// ---- brush, eraser, selection brush and eraser

TBrushOptionCtrl::TBrushOptionCtrl()
{
    shape_pressure = add_slider(setting::shape_pressure);
    shape_pressure->unit = "%";
    rot_symmetry = add_slider(setting::rotational_symmetry);
    mirror_symmetry = add_check_box(setting::mirror_symmetry);
    const struct {
        int mode;
        const char* icon;
    } buttons[] = {{1, "freehand.bmp"}, {2, "line1.bmp"}, {5, "circle.bmp"},
                   {6, "rect.bmp"},     {3, "line2.bmp"}, {4, "curve.bmp"}};
    for (const auto& b : buttons)
        add_mode_button(b.mode, b.icon);
}

void TBrushOptionCtrl::layout()
{
    const int w = Width(), bs = button_metric();
    const int sh = metric("slider_height", 20), ch = metric("check_box_height", 18);
    int y = flow_buttons({button_of(1), button_of(2), button_of(5), button_of(6), button_of(3), button_of(4)}, 2);
    // With 24 pixel buttons in one row the first slider goes to 2 + 24 + 10 = 36; a slider height
    // of 20 then puts the next rows at 58 and 82.
    y += bs + 10;
    shape_pressure->SetBounds(2, y, w - 4, sh);
    y += sh + 2;
    rot_symmetry->SetBounds(2, y, w - 4, sh);
    y += sh + 4;
    mirror_symmetry->SetBounds(4, y, w - 4, ch);
}

// ---- lasso

TLassoOptionCtrl::TLassoOptionCtrl()
{
    fill_button = add_mode_button(1, "lasso_fill.bmp");
    select_button = add_mode_button(2, "lasso_select.bmp");
    fill_opacity = add_slider(setting::lasso_fill_opacity);
    erase_opacity = add_slider(setting::lasso_erase_opacity);
    antialias = add_check_box(setting::lasso_antialias);
    add_mode = add_check_box(setting::lasso_add_mode);
    pattern_list = new TLassoPatternList();
    pattern_list->SetParent(this);
}

void TLassoOptionCtrl::layout()
{
    const int w = Width(), bs = button_metric();
    const int sh = metric("slider_height", 17), ch = metric("check_box_height", 18);
    const int mh = metric("menu_list_height", 18);
    fill_button->SetBounds(2, 2, bs, bs);
    select_button->SetBounds(2 + bs, 2, bs, bs);
    // bs + 12 is the buttons' top of 2, their size and a gap of 10.
    int y = bs + 12;
    fill_opacity->SetBounds(2, y, w - 4, sh);
    y += sh + 2;
    erase_opacity->SetBounds(2, y, w - 4, sh);
    y += sh + 2;
    antialias->SetBounds(2, y, w - 4, ch);
    y += ch + 2;
    add_mode->SetBounds(2, y, w - 4, ch);
    y += ch + 2;
    pattern_list->SetBounds(2, y, w - 4, mh);
}

// ---- shape

TShapeOptionCtrl::TShapeOptionCtrl()
{
    const char* const icons[] = {"circle_sel.bmp", "circle_fill.bmp", "rect_sel.bmp",  "rect_fill.bmp",
                                 "curve_sel.bmp",  "curve_fill.bmp",  "poly_sel.bmp",  "poly_fill.bmp",
                                 "trace_sel.bmp",  "trace_fill.bmp"};
    // Mode n takes icons[n - 1], so the array order is tied to the mode numbers: mode 5 gets
    // icons[4], curve_sel.bmp.
    for (int mode = 1; mode <= 10; ++mode)
        add_mode_button(mode, icons[mode - 1]);
    opacity = add_slider(setting::shape_opacity);
    erase_opacity = add_slider(setting::shape_erase_opacity);
    antialias = add_check_box(setting::shape_antialias);
    pattern_list = new TShapePatternList();
    pattern_list->SetParent(this);
}

void TShapeOptionCtrl::layout()
{
    const int w = Width(), bs = button_metric();
    const int sh = metric("slider_height", 20), ch = metric("check_box_height", 18);
    // Odd modes select, even modes fill; the fill row always starts anew.
    int y = flow_buttons({button_of(5), button_of(1), button_of(3), button_of(7), button_of(9)}, 2);
    // Starts one button size below the last select row, however many rows that took. Both lists
    // name the shapes in the same order, so each fill button lies under its select button when the
    // rows do not wrap.
    y = flow_buttons({button_of(6), button_of(2), button_of(4), button_of(8), button_of(10)}, y + bs);
    y += bs + 10;
    opacity->SetBounds(2, y, w - 4, sh);
    y += sh + 2;
    erase_opacity->SetBounds(2, y, w - 4, sh);
    y += sh + 2;
    antialias->SetBounds(2, y, w - 4, ch);
    y += ch + 2;
    // This control gives its pattern list the slider height.
    pattern_list->SetBounds(2, y, w - 4, sh);
}

// ---- eyedropper

TSpuitOptionCtrl::TSpuitOptionCtrl()
{
    target_list = new TSpuitTargetList();
    target_list->SetParent(this);
}

void TSpuitOptionCtrl::layout() { target_list->SetBounds(2, 2, Width() - 4, metric("menu_list_height", 20)); }

// ---- gradation

TGradOptionCtrl::TGradOptionCtrl()
{
    linear_button = add_mode_button(1, "gradation.bmp");
    circle_button = add_mode_button(2, "grad_circle.bmp");
    blend_list = new TGradBlendModeList();
    blend_list->SetParent(this);
    color_list = new TGradColorList();
    color_list->SetParent(this);
    opacity = add_slider(setting::gradation_opacity);
    // The opacity 0 to 256 reads 0 to 100 here.
    opacity->display_max = 100;
    // Gives the stored value back through set_value after the display range has changed. The -1 in
    // between makes the held value differ from the one passed in.
    const double stored = opacity->value;
    opacity->value = -1;
    opacity->set_value(stored);
}

void TGradOptionCtrl::layout()
{
    const int w = Width(), bs = button_metric();
    const int sh = metric("slider_height", 20), mh = metric("menu_list_height", 20);
    linear_button->SetBounds(2, 2, bs, bs);
    circle_button->SetBounds(2 + bs, 2, bs, bs);
    int y = bs + 12;
    blend_list->SetBounds(2, y, w - 4, mh);
    y += mh + 2;
    color_list->SetBounds(2, y, w - 4, mh);
    y += mh + 2;
    opacity->SetBounds(2, y, w - 4, sh);
}

// ---- bucket and magic wand

namespace {

// The rows the bucket and the magic wand share, from the top down to the
// size row; gives the top of the row below them.
template <class fill_option_ctrl>
int layout_fill_rows(fill_option_ctrl& c, int sh, int ch, int mh)
{
    // Works on any panel with these member names, which is how two separate classes share it.
    const int w = c.Width();
    c.use_all_layers->SetBounds(4, 2, w - 4, ch);
    c.target_list->SetBounds(2, ch + 4, w - 4, mh);
    // The list starts at ch + 4 and is mh high, so this leaves 4 pixels below it: heights of 18
    // and 18 give 44.
    int y = ch + mh + 8;
    c.antialias->SetBounds(4, y, w * 6 / 10, ch);
    c.contiguous->SetBounds(w * 6 / 10, y, w * 4 / 10, ch);
    y += ch + 2;
    c.tolerance->SetBounds(2, y, w - 4, sh);
    y += sh + 2;
    c.expand->SetBounds(2, y, w - 4, sh);
    y += sh + 4;
    // The box has no caption, so it gets just 15 pixels and shares its row with the size slider.
    c.use_size->SetBounds(4, y + 2, 15, ch);
    c.size->SetBounds(16, y, w - 22, sh);
    return y + sh + 2;
}

}  // namespace

// ---- bucket

TBucketOptionCtrl::TBucketOptionCtrl()
{
    use_all_layers = add_check_box(setting::bucket_use_all_layers);
    antialias = add_check_box(setting::bucket_antialias);
    contiguous = add_check_box(setting::bucket_contiguous);
    tolerance = add_slider(setting::bucket_tolerance);
    expand = add_slider(setting::bucket_expand);
    use_size = add_check_box(setting::bucket_use_size);
    use_size->show_caption = false;
    size = add_slider2(setting::bucket_size);
    opacity = add_slider(setting::bucket_opacity);
    target_list = new TBucketTargetList();
    target_list->SetParent(this);
    pattern_list = new TBucketPatternList();
    pattern_list->SetParent(this);
}

void TBucketOptionCtrl::layout()
{
    const int w = Width();
    const int sh = metric("slider_height", 17), ch = metric("check_box_height", 18);
    const int mh = metric("menu_list_height", 18);
    // With the fallbacks 17, 18 and 18 the shared rows give 123, so opacity goes there and the
    // pattern list to 123 + 17 + 4 = 144.
    int y = layout_fill_rows(*this, sh, ch, mh);
    opacity->SetBounds(2, y, w - 4, sh);
    y += sh + 4;
    pattern_list->SetBounds(2, y, w - 4, mh);
}

// ---- magic wand

TMagicWandOptionCtrl::TMagicWandOptionCtrl()
{
    use_all_layers = add_check_box(setting::wand_use_all_layers);
    antialias = add_check_box(setting::wand_antialias);
    contiguous = add_check_box(setting::wand_contiguous);
    tolerance = add_slider(setting::wand_tolerance);
    expand = add_slider(setting::wand_expand);
    use_size = add_check_box(setting::wand_use_size);
    use_size->show_caption = false;
    size = add_slider2(setting::wand_size);
    use_selection = add_check_box(setting::wand_use_selection);
    close_gaps = add_check_box(setting::close_gaps);
    // layout gives this box 15 pixels in the gap_size slider's row, so it goes without a caption.
    close_gaps->show_caption = false;
    gap_size = add_slider(setting::close_gap_size);
    target_list = new TMagicWandTargetList();
    target_list->SetParent(this);
    pattern_list = new TMagicWandPatternList();
    pattern_list->SetParent(this);
}

void TMagicWandOptionCtrl::layout()
{
    const int w = Width();
    const int sh = metric("slider_height", 20), ch = metric("check_box_height", 18);
    const int mh = metric("menu_list_height", 20);
    // With the fallbacks 20, 18 and 20 this gives 134, the pattern list's top; use_selection
    // follows at 158 and the gap row at 176.
    int y = layout_fill_rows(*this, sh, ch, mh);
    pattern_list->SetBounds(2, y, w - 4, mh);
    y += mh + 4;
    use_selection->SetBounds(4, y, w - 4, ch);
    y += ch;
    close_gaps->SetBounds(4, y + 2, 15, ch);
    gap_size->SetBounds(16, y, w - 22, sh);
}
