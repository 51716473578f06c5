/*
 * Ties a panel of controls to the current brush in both directions: callbacks of the controls
 * write to the brush through the manager's set_param() or the brush's own setters, and
 * reload_controls() copies the brush's values back. The parallel lists param_sliders and
 * slider_params link a slider to its parameter id. relayout() stacks the rows downwards, and the
 * open flags of the section headers decide which rows show; those flags persist in a config file
 * under keys prefixed with the owner name. File lists have to be filled before a name is selected
 * in them.
 */
#include "dialogs/brush_panel_object.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/tool_form.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_ids.h"
#include "foundation/settings/setting_values.h"
#include "foundation/settings/settings_registry.h"
#include "panels/brush_image_choosers.h"
#include "panels/brush_option_lists.h"
#include "panels/brush_param_controls.h"
#include "views/canvas_view.h"

using paint::c_brush;
using paint::c_brush_mgr;

namespace {

// The language flag is read at the call. The captions are set in the constructor and not by
// reload_controls(), so a later change of the flag does not rename the controls of an existing
// panel.
const char* pick(const char* english, const char* japanese) { return english_ui_flag ? english : japanese; }

// The panel's parameter sliders, in the order they are set up (the
// constructor lists the sliders themselves in the same order).
struct slider_setup {
    // The parameter id that get_param() and set_param() of the brush manager take.
    int id;
    const char* english;
    const char* japanese;
    double min, max;
    double scale = 0;  // 0: the slider's default display scale
    // 0 leaves the slider's own step as it is.
    int step = 0;
};

// Rows are matched to sliders by position alone: the first row, id 2, belongs to OpacitySlider and
// the second, id 3, to SpacingSlider. A new parameter needs its row here and its slider in the
// constructor's array at the same index.
const slider_setup slider_setups[] = {
    {2, "opacity", "濃度", 0, 256},
    {3, "spacing", "間隔", 2, 512, 200},
    {6, "texture", "テクスチャ", 0, 256},
    {17, "混色 ぼかし", "混色 ぼかし", 0, 4, 4, 1},
    {4, "mix", "混色", 0, 256},
    {5, "supplement", "補充", 0, 256},
    {13, "mix S", "混色 S", 0, 256},
    {14, "supplement S", "補充 S", 0, 256},
    {18, "blur", "ぼかし", 0, 256},
    {49, "mix a1", "混α1", 0, 256},
    {50, "mix a2", "混α2", 0, 1024},
    {51, "erase", "消去", 0, 256},
    {52, "mix layer", "混 ﾚｲﾔｰ", 0, 256},
    {53, "jitter h", "ｼﾞｯﾀｰ H", 0, 180},
    {54, "jitter s", "ｼﾞｯﾀｰ S", 0, 180},
    {55, "jitter v", "ｼﾞｯﾀｰ V", 0, 180},
    {31, "rot", "回転", 0, 360, 360},
    {32, "rot point", "回転 ﾎﾟｲﾝﾄ", 0, 360, 360},
    {27, "random rot", "ﾗﾝﾀﾞﾑ 回転", 0, 360, 360},
    {26, "random min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", 0, 100},
    {24, "jitter", "ジッター", 0, 50, 50},
    {28, "min size", "最小サイズ", 0, 100},
    {29, "min opacity", "最小濃度", 0, 100},
    {16, "correct", "補正", 1, 15, 15, 1},
    {35, "lattice", "格子", 0, 200},
    {36, "lattice snap", "格子 吸着", 0, 1},
    {37, "border size", "境界ｻｲｽﾞ", 1, 100},
    {38, "border", "境界", 0, 256},
};

c_brush_mgr* manager() { return paint::get_brush_mgr(); }

// Null without a manager as well as without a brush. The change handlers rely on this: once they
// have a brush, they use manager() without testing it again.
c_brush* current_brush()
{
    c_brush_mgr* m = manager();
    return m ? m->current_brush() : nullptr;
}

void fill_folder_list(sgui::TMenuList* list, const c_string_list& folders)
{
    list->clear_items();
    // The fixed first row shifts the folders down by one: folder i stands in row i + 1. The text
    // is the same in both languages.
    list->add_item("all", 0);
    for (int i = 0; i < folders.count(); ++i)
        list->add_item(folders.get_line(i), 0);
}

// With FP_TEST_HOOKS set in the environment, the size slider's place in
// its window's client area, its knob and the size it shows go to
// "test_hooks/brush_size_slider.txt" under the program folder after every
// layout and size change, for the desktop tests to drive it.
void write_size_slider_hook(sgui::TFPSlider* slider)
{
    // The static is initialised at the first call, so the environment is looked up once and a
    // variable set later in the run has no effect.
    static const bool enabled = std::getenv("FP_TEST_HOOKS") != nullptr;
    if (!enabled || !slider || !slider->Visible())
        return;
    const std::filesystem::path folder = std::filesystem::path(get_app_dir().c_str()) / "test_hooks";
    // The error_code overloads report a failure in error instead of throwing, so a folder that
    // cannot be made or a rename that fails does not break off the layout or size change that led
    // here.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    TWinControl* window = slider->Parent();
    while (window && window->Parent())
        window = window->Parent();
    // Subtracting two screen positions gives the slider's place in the client area of the topmost
    // window, however deeply the panel is nested. A slider at screen (540, 310) in a window whose
    // client area starts at (500, 200) is written as 40 110.
    const TPoint screen = slider->ClientToScreen(TPoint(0, 0));
    const TPoint client = window ? window->ClientToScreen(TPoint(0, 0)) : TPoint(0, 0);
    const TPoint origin(screen.x - client.x, screen.y - client.y);
    // Written aside and renamed, so a reader never sees half a line.
    const std::filesystem::path part = folder / "brush_size_slider.txt.part";
    {
        // The inner block ends the stream's life, which flushes the line and closes the file
        // before it is renamed. The line holds x, y, width, height, the knob's x and the shown
        // size, in that order.
        std::ofstream out(part, std::ios::trunc);
        out << origin.x << ' ' << origin.y << ' ' << slider->Width() << ' ' << slider->Height() << ' '
        << int(slider->x_from_value(slider->value)) << ' ' << slider->value_text(slider->value).c_str() << '\n';
    }
    std::filesystem::rename(part, folder / "brush_size_slider.txt", error);
}

// Touches the control just when its visibility really changes, so repeated layouts do not set it
// again for nothing. A null control is skipped.
void set_visible(TControl* control, bool visible)
{
    if (control && control->Visible() != visible)
        control->SetVisible(visible);
}

}  // namespace

// The numbered steps depend on each other: sliders are created before they are set up, lists are
// filled before their texts are selected, and the section flags and English captions are in place
// before the closing relayout(). A missing brush, manager, app or config skips its part or falls
// back to empty text, and the panel is still built.
TBrushCtrl1Object::TBrushCtrl1Object(const AnsiString& owner) : owner_name(owner)
{
    // 1. The object's own sliders, the brush slider for parameter 48 and the
    // lattice section's bar.
    const int slider_height = get_ui_int("slider_height", 17);
    // The loop walks over the addresses of the member pointers, so each member receives its own
    // new slider. The bounds are provisional: place_row() keeps just the height and replaces
    // position and width.
    for (sgui::TFPSlider** own : {&LatticeSlider, &LatticeSnapSlider, &BorderSizeSlider, &BorderSlider, &MixA1Slider,
                                  &MixA2Slider, &EraseSlider, &MixLayerSlider, &JitterHSlider, &JitterSSlider,
                                  &JitterVSlider}) {
        *own = new sgui::TFPSlider(nullptr);
        (*own)->SetParent(Panel);
        (*own)->SetBounds(12, 784, 97, slider_height);
    }
    StrokeOpacitySlider = paint::create_brush_slider(paint::bp_stroke_opacity);
    StrokeOpacitySlider->SetParent(Panel);
    StrokeOpacitySlider->SetBounds(12, 784, 97, slider_height);
    LatticeHeader = new sgui::TFPSeparator(nullptr);
    LatticeHeader->SetParent(Panel);
    LatticeHeader->SetBounds(0, 140, 133, 12);

    // 2. The size slider, then every parameter slider.
    c_brush* brush = current_brush();
    SizeSlider->caption = pick("size", "サイズ");
    SizeSlider->display_max = paint::max_brush_size;
    SizeSlider->set_range(1, paint::max_brush_size);
    // The value goes in before on_change is assigned, so this first setting cannot reach
    // on_size_changed() and write back to the brush.
    if (brush)
        SizeSlider->set_value(brush->size);
    SizeSlider->on_change = [this](sgui::TFPSlider* s) { on_size_changed(s); };
    sgui::TFPSlider* const sliders[] = {
        OpacitySlider,  SpacingSlider,     TextureSlider,     MixBlurSlider,  MixSlider,
        SupplementSlider, MixSSlider,      SupplementSSlider, BlurSlider,     MixA1Slider,
        MixA2Slider,    EraseSlider,       MixLayerSlider,    JitterHSlider,  JitterSSlider,
        JitterVSlider,  RotationSlider,    RotationPointSlider, RandomRotationSlider, RandomMinSizeSlider,
        JitterSlider,   MinSizeSlider,     MinOpacitySlider,  CorrectSlider,  LatticeSlider,
        LatticeSnapSlider, BorderSizeSlider, BorderSlider,
    };
    // Catches a row or slider added on one side only. Two entries swapped within one array keep
    // the lengths equal and pass, so the order has to be kept by hand.
    static_assert(std::size(sliders) == std::size(slider_setups));
    for (std::size_t i = 0; i < std::size(slider_setups); ++i) {
        const slider_setup& s = slider_setups[i];
        sgui::TFPSlider* slider = sliders[i];
        // Rows without a scale or step keep what the slider already has. Spacing, for instance,
        // runs from 2 to 512 but gets a display scale of 200.
        if (s.scale > 0)
            slider->display_max = s.scale;
        if (s.step > 0)
            slider->step = s.step;
        add_param_slider(slider, s.id, pick(s.english, s.japanese), s.min, s.max);
    }

    // 3. The folder and file lists of textures and brush images.
    paint::c_paint_app* app = paint::get_app();
    if (c_brush_mgr* m = manager()) {
        fill_folder_list(TextureFolderList, m->texture_folders);
        TextureFolderList->set_text(app ? app->texture_folder : AnsiString());
        // Called directly because the callbacks are not attached yet. It fills TextureList for the
        // chosen folder, which has to happen before the texture's name is selected in that list.
        on_texture_list_changed(TextureFolderList);
        if (brush)
            TextureList->set_text(brush->get_texture_name());
        fill_folder_list(BitmapFolderList, m->tip_folders);
        BitmapFolderList->set_text(app ? app->bitmap_folder : AnsiString());
        on_bitmap_list_changed(BitmapFolderList);
        if (brush)
            BitmapList->set_text(brush->get_brush_bitmap_name());
        // Any sender other than BitmapFolderList takes the handler's second branch, so passing
        // Panel applies the file and folder now shown to the current brush. It comes last because
        // both lists must hold their texts by then.
        on_bitmap_list_changed(Panel);
    }
    TextureFolderList->on_change = [this](sgui::TMenuList* l) { on_texture_list_changed(l); };
    TextureList->on_change = [this](sgui::TMenuList* l) { on_texture_list_changed(l); };
    BitmapFolderList->on_change = [this](sgui::TMenuList* l) { on_bitmap_list_changed(l); };
    BitmapList->on_change = [this](sgui::TMenuList* l) { on_bitmap_list_changed(l); };
    TextureFolderList->Hint = pick("texture folder", "テクスチャフォルダ");
    TextureList->Hint = pick("texture image", "テクスチャ画像");
    BitmapFolderList->Hint = pick("brush image folder", "ブラシ画像フォルダ");
    TextureEffectList->Hint = pick("texture effect", "テクスチャ効果");

    // 4. The option lists and check boxes.
    paint::add_brush_list_items(TextureEffectList, paint::brush_texture_effect_items());
    paint::add_brush_list_items(TypeList, paint::brush_type_items());
    paint::add_brush_list_items(BlendList, paint::brush_blend_mode_items());
    paint::add_pressure_target_items(PressureList);
    paint::add_brush_list_items(MixModeList, paint::brush_mix_mode_items());
    paint::add_brush_list_items(RotationList, paint::brush_rot_mode_items());
    if (brush) {
        BlendList->set_text(brush->blend_mode);
        PressureList->set_text(brush->get_pressure_target_text());
        MixModeList->set_value(brush->mix_mode);
    }
    for (sgui::TMenuList* list : {TextureEffectList, TypeList, BlendList, PressureList, MixModeList, RotationList})
        list->on_change = [this](sgui::TMenuList* l) { on_list_changed(l); };
    for (sgui::TFPCheckBox* box :
         {AntialiasBox, InterpolationBox, SprayBox, TextureInvertBox, BrushCircleBox, CorrectionBox})
        box->on_change = [this](sgui::TFPCheckBox* b) { on_check_changed(b); };
    if (c_brush_mgr* m = manager()) {
        m->add_listener(&brush_ui);
        // Remembers that the listener was really added, so the destructor removes it only in that
        // case; the manager may have been absent here.
        registered_ = true;
    }

    // 5. A resize lays the rows out; a section bar folds or opens.
    Panel->OnResize = [this](TObject*) { relayout(false); };
    // sections() returns a temporary vector, but its entries hold pointers to the real headers, so
    // callbacks and flags set through them last beyond the loop.
    for (const section& s : sections())
        s.header->on_change = [this](sgui::TFPSeparator*) { relayout(false); };

    // 6. The brush's values.
    reload_controls(brush, 999);

    // 7. The open sections.
    if (paint::c_config_file* config = get_main_config())
        for (const section& s : sections())
            s.header->open = config->get_int(section_key(s.id), 1) != 0 ? 1 : 0;

    // 8. The English captions.
    if (english_ui_flag) {
        TypeLabel->SetCaption("type");
        MixLabel->SetCaption("mix");
        RotationLabel->SetCaption("rot");
        PressureLabel->SetCaption("prs");
        TextureEffectLabel->SetCaption("T effect");
        BlendLabel->SetCaption("blend");
        ImageLabel->SetCaption("image");
        TextureImageLabel->SetCaption("T image");
        AntialiasBox->set_caption("antialias");
        InterpolationBox->set_caption("interpolate bezier");
        InterpolationBox->SetWidth(100);
        SprayBox->set_caption("spray");
        TextureInvertBox->set_caption("invert texture");
        BrushCircleBox->set_caption("brush circle");
        CorrectionBox->set_caption("fubo correct");
    }
    relayout(false);
}

// The open flags are saved first, while the headers can still be read. Then the manager drops its
// pointer to brush_ui, a member that is about to end, and the resize and section callbacks are
// cleared because they would call relayout() on an object being destroyed.
TBrushCtrl1Object::~TBrushCtrl1Object()
{
    if (paint::c_config_file* config = get_main_config())
        save_layout(config);
    if (registered_)
        if (c_brush_mgr* m = manager())
            m->remove_listener(&brush_ui);
    if (Panel)
        Panel->OnResize = nullptr;
    for (const section& s : sections())
        s.header->on_change = nullptr;
}

// The single pairing of section headers with their setting ids. Constructor, destructor,
// save_layout() and load_layout() all go through it, so a section added here is saved, restored
// and made foldable; its rows still need their place in relayout().
std::vector<TBrushCtrl1Object::section> TBrushCtrl1Object::sections() const
{
    return {{TextureHeader, setting::brush_texture_section},
            {MixHeader, setting::brush_mix_section},
            {RotationHeader, setting::brush_rotation_section},
            {PressureHeader, setting::brush_pressure_section},
            {LatticeHeader, setting::brush_lattice_section}};
}

// With an owner name the key becomes the name, a dot and the numbered key, so panels with
// different owners keep separate fold states. An empty owner gives the bare key.
AnsiString TBrushCtrl1Object::section_key(int id) const
{
    const AnsiString key = numbered_key(id);
    return owner_name.IsEmpty() ? key : owner_name + "." + key;
}

void TBrushCtrl1Object::add_param_slider(sgui::TFPSlider* slider, int param_id, const AnsiString& caption,
                                         double min, double max)
{
    slider->caption = caption;
    slider->set_range(min, max);
    slider->on_change = [this](sgui::TFPSlider* s) { on_param_slider_changed(s); };
    // Both lists grow together, so one index names a slider and its parameter id.
    // reload_controls() and on_param_slider_changed() depend on this; adding to one list alone
    // would shift the later pairs.
    param_sliders.push_back(slider);
    slider_params.push_back(param_id);
}

// ---- layout ----

void TBrushCtrl1Object::place_row(TControl* control, int& y, bool visible, bool apply)
{
    // A hidden row does not move y, so the rows below close the gap. With apply false the position
    // is only counted: y advances as usual, but the bounds stay. A row of height 17 at y 2 puts
    // the next one at 21.
    if (visible) {
        if (apply)
            control->SetBounds(1, y, Panel->ClientWidth() - 1, control->Height());
        y += control->Height() + 2;
    }
    set_visible(control, visible);
}

void TBrushCtrl1Object::place_row_after_label(TControl* control, TControl* label, int& y, bool visible, bool apply)
{
    if (visible) {
        if (apply) {
            // The control fills the space right of the label up to 2 pixels before the panel's
            // edge: with a label 30 wide and a client width of 133 it starts at 32, is 99 wide and
            // ends at 131. The label sits 2 pixels lower than the control.
            const int w = label->Width();
            control->SetBounds(w + 2, y, Panel->ClientWidth() - w - 4, control->Height());
            label->SetBounds(label->Left(), y + 2, label->Width(), label->Height());
        }
        y += control->Height() + 4;
    }
    set_visible(control, visible);
    set_visible(label, visible);
}

void TBrushCtrl1Object::place_row_keep_left(TControl* control, TControl* companion, int& y, bool visible,
                                            bool apply)
{
    // The control keeps its left edge and stretches with the panel; the companion keeps its left
    // edge and width and only follows y. The control's height alone decides the row's height.
    if (visible) {
        if (apply) {
            control->SetBounds(control->Left(), y, Panel->ClientWidth() - control->Left() - 4, control->Height());
            companion->SetBounds(companion->Left(), y, companion->Width(), companion->Height());
        }
        y += control->Height() + 4;
    }
    set_visible(control, visible);
    set_visible(companion, visible);
}

void TBrushCtrl1Object::place_indented(TControl* control, int& y, bool visible, bool apply)
{
    // These rows keep their own width, so a width set for a longer caption survives the layout.
    // They follow each other without a gap.
    if (visible) {
        if (apply)
            control->SetBounds(5, y, control->Width(), control->Height());
        y += control->Height();
    }
    set_visible(control, visible);
}

bool TBrushCtrl1Object::place_section_header(sgui::TFPSeparator* header, int& y, bool apply)
{
    // An open header is 12 pixels high and a folded one 10. It is not hidden when folded, so it
    // can be opened again, and the return value tells the caller whether the section's rows show.
    const int h = header->open ? 12 : 10;
    if (apply)
        header->SetBounds(0, y, Panel->ClientWidth(), h);
    y += h;
    return header->open != 0;
}

void TBrushCtrl1Object::relayout(bool keep_positions)
{
    // Setting the window's height resizes the panel, which would lay out
    // again from inside this pass.
    if (!Panel || laying_out_)
        return;
    laying_out_ = true;
    // With keep_positions true, the pass leaves the controls' bounds alone but still updates their
    // visibility, layout_height and the window's height.
    const bool a = !keep_positions;
    int y = 2;
    place_row_after_label(TypeList, TypeLabel, y, true, a);
    place_row_after_label(BlendList, BlendLabel, y, true, a);
    y += 1;
    set_visible(ImageLabel, false);
    place_row_keep_left(BitmapList, BitmapFolderList, y, true, a);
    for (TControl* slider : std::initializer_list<TControl*>{SizeSlider, OpacitySlider, StrokeOpacitySlider, SpacingSlider})
        place_row(slider, y, true, a);
    y += 2;

    const bool t = place_section_header(TextureHeader, y, a);
    place_row_after_label(TextureEffectList, TextureEffectLabel, y, t, a);
    set_visible(TextureImageLabel, false);
    place_row_keep_left(TextureList, TextureFolderList, y, t, a);
    place_row(TextureSlider, y, t, a);
    place_indented(TextureInvertBox, y, t, a);
    if (t)
        y += 2;

    const bool m = place_section_header(MixHeader, y, a);
    if (m)
        y += 2;
    place_row_after_label(MixModeList, MixLabel, y, m, a);
    if (m)
        y += 2;
    // Hidden whether the section is open or not, so it takes up no height. As the slider of
    // parameter 17 it is still updated by reload_controls().
    place_row(MixBlurSlider, y, false, a);
    for (TControl* slider : std::initializer_list<TControl*>{MixSlider, SupplementSlider, MixSSlider, SupplementSSlider,
                                                             BlurSlider, MixA1Slider, MixA2Slider, EraseSlider,
                                                             MixLayerSlider, JitterHSlider, JitterSSlider, JitterVSlider})
        place_row(slider, y, m, a);
    if (m)
        y += 2;

    const bool r = place_section_header(RotationHeader, y, a);
    if (r)
        y += 2;
    place_row_after_label(RotationList, RotationLabel, y, r, a);
    for (TControl* slider : std::initializer_list<TControl*>{RotationSlider, RotationPointSlider, RandomRotationSlider,
                                                             RandomMinSizeSlider, JitterSlider})
        place_row(slider, y, r, a);
    if (r)
        y += 2;

    const bool p = place_section_header(PressureHeader, y, a);
    if (p)
        y += 2;
    place_row_after_label(PressureList, PressureLabel, y, p, a);
    for (TControl* slider : std::initializer_list<TControl*>{MinSizeSlider, MinOpacitySlider, CorrectSlider})
        place_row(slider, y, p, a);
    place_indented(CorrectionBox, y, p, a);
    if (p)
        y += 2;
    for (TControl* box : std::initializer_list<TControl*>{AntialiasBox, InterpolationBox, SprayBox, BrushCircleBox})
        place_indented(box, y, p, a);

    const bool l = place_section_header(LatticeHeader, y, a);
    for (TControl* slider : std::initializer_list<TControl*>{LatticeSlider, LatticeSnapSlider, BorderSizeSlider, BorderSlider})
        place_row(slider, y, l, a);

    layout_height = y;
    // The window takes the panel's height (a folded window keeps its own; a
    // custom window's tab is sized by its window).
    auto* window = dynamic_cast<paint::TToolForm*>(Panel->Parent());
    // The cast gives null when the parent is absent or another kind of window, and then the height
    // stays with the host. Comparing first avoids a resize when nothing has changed.
    if (window && !window->folded && window->ClientHeight() != y)
        window->SetClientHeight(y);
    // Cleared only after the window's height is set, since that call is the one that can come back
    // here through the panel's OnResize.
    laying_out_ = false;
    write_size_slider_hook(SizeSlider);
}

// ---- following the brush ----

void TBrushCtrl1Object::reload_controls(c_brush* brush, int id)
{
    c_brush_mgr* m = manager();
    if (!brush || !m)
        return;
    // 999 stands for all parameters; another id refreshes just the controls bound to it, which
    // lets a single change update the panel cheaply.
    const bool all = id == 999;
    for (std::size_t i = 0; i < slider_params.size(); ++i)
        if (all || slider_params[i] == id)
            param_sliders[unsigned(i)]->set_value(m->get_param(brush, static_cast<std::int16_t>(slider_params[i])));
    // The folder is selected and TextureList refilled before the texture's name is set further
    // down; in the other order the refill would come after the selection. A brush without a
    // texture leaves the folder as it is.
    if (all && brush->texture) {
        TextureFolderList->set_text(brush->texture->folder);
        on_texture_list_changed(TextureFolderList);
    }
    const auto wants = [&](int param) { return all || id == param; };
    const auto int_param = [&](int param) { return static_cast<int>(m->get_param(brush, static_cast<std::int16_t>(param))); };
    if (wants(paint::bp_brush_type))
        TypeList->set_value(int_param(paint::bp_brush_type));
    if (wants(paint::bp_rotation_mode))
        RotationList->set_value(int_param(paint::bp_rotation_mode));
    if (wants(paint::bp_brush_circle))
        BrushCircleBox->set_checked(int_param(paint::bp_brush_circle) != 0);
    if (wants(paint::bp_fubo_correct))
        CorrectionBox->set_checked(int_param(paint::bp_fubo_correct) != 0);
    if (wants(paint::bp_spray))
        SprayBox->set_checked(int_param(paint::bp_spray) != 0);
    if (wants(paint::bp_texture_plane))
        TextureInvertBox->set_checked(int_param(paint::bp_texture_plane) != 0);
    if (wants(paint::bp_size))
        SizeSlider->set_value(brush->size);
    if (wants(paint::bp_antialias))
        AntialiasBox->set_checked(brush->antialias != 0);
    if (wants(paint::bp_curve_interpolation))
        InterpolationBox->set_checked(int_param(paint::bp_curve_interpolation) != 0);
    if (wants(paint::bp_pressure_target))
        PressureList->set_text(brush->get_pressure_target_text());
    if (wants(paint::bp_tip))
        BitmapList->set_text(brush->get_brush_bitmap_name());
    if (wants(paint::bp_texture))
        TextureList->set_text(brush->get_texture_name());
    if (wants(paint::bp_texture_effect))
        TextureEffectList->set_value(int_param(paint::bp_texture_effect));
    if (wants(paint::bp_blend_mode))
        BlendList->set_text(brush->blend_mode);
    if (wants(paint::bp_mix_mode))
        MixModeList->set_value(brush->mix_mode);
}

// ---- user changes ----

void TBrushCtrl1Object::on_param_slider_changed(sgui::TFPSlider* slider)
{
    c_brush* brush = current_brush();
    // The position in param_sliders is also the position in slider_params. A slider that is not in
    // the list gives a negative index and changes nothing.
    const int i = param_sliders.index_of(slider);
    if (brush && i >= 0)
        manager()->set_param(brush, static_cast<std::int16_t>(slider_params[std::size_t(i)]), slider->value);
}

void TBrushCtrl1Object::on_size_changed(sgui::TFPSlider* slider)
{
    c_brush* brush = current_brush();
    if (!brush || slider != SizeSlider)
        return;
    brush->set_size(slider->value, true);
    // The indicator is given brush->size, read after set_size(), and not the slider's value, so it
    // shows what the brush holds. The slider's dragging state goes along with it.
    if (paint::CanvasView* view = paint::active_canvas_view())
        paint::CanvasView::show_brush_size_indicator(view, brush->size, slider->dragging);
    write_size_slider_hook(slider);
}

void TBrushCtrl1Object::on_list_changed(sgui::TMenuList* list)
{
    c_brush* brush = current_brush();
    if (!brush)
        return;
    // Four of the lists store their numeric value as a parameter through the manager. Blend mode
    // and pressure target are kept as text and go through the brush's own setters instead, so a
    // list added here must pick the matching way.
    const auto set = [&](int param) { manager()->set_param(brush, static_cast<std::int16_t>(param), list->value); };
    if (list == MixModeList)
        set(paint::bp_mix_mode);
    else if (list == TypeList)
        set(paint::bp_brush_type);
    else if (list == RotationList)
        set(paint::bp_rotation_mode);
    else if (list == TextureEffectList)
        set(paint::bp_texture_effect);
    else if (list == BlendList)
        brush->set_blend_mode(list->text, true);
    else if (list == PressureList)
        brush->set_pressure_target_text(list->text, true);
}

void TBrushCtrl1Object::on_check_changed(sgui::TFPCheckBox* box)
{
    c_brush* brush = current_brush();
    if (!brush)
        return;
    const bool on = box->is_checked();
    const auto set = [&](int param) { manager()->set_param(brush, static_cast<std::int16_t>(param), on ? 1 : 0); };
    if (box == SprayBox)
        set(paint::bp_spray);
    else if (box == TextureInvertBox)
        set(paint::bp_texture_plane);
    else if (box == BrushCircleBox)
        set(paint::bp_brush_circle);
    else if (box == CorrectionBox)
        set(paint::bp_fubo_correct);
    else if (box == AntialiasBox)
        brush->set_antialias(on, true);
    else if (box == InterpolationBox)
        brush->set_curve_interpolation(on, true);
}

void TBrushCtrl1Object::on_texture_list_changed(TObject* sender)
{
    // A change of folder only refills the file list and returns; the brush keeps its texture until
    // a file is chosen.
    if (sender == TextureFolderList) {
        paint::choose_app_folder(paint::brush_image_kind::texture, TextureFolderList->text);
        // "なし" in both languages: the list's texts are the file names.
        paint::fill_image_files(TextureList, paint::brush_image_kind::texture, TextureFolderList->text, "なし");
        return;
    }
    c_brush_mgr* m = manager();
    c_brush* brush = current_brush();
    if (!brush)
        return;
    // The list's value serves as an index into the manager's textures, so its text plays no part.
    // With three textures, 0 to 2 select one, while -1 or 3 passes null and leaves the brush
    // without a texture.
    const int chosen = TextureList->value;
    brush->set_texture(chosen >= 0 && std::size_t(chosen) < m->textures.size() ? m->textures[std::size_t(chosen)].get()
                                                                              : nullptr,
                       true);
}

void TBrushCtrl1Object::on_bitmap_list_changed(TObject* sender)
{
    if (sender == BitmapFolderList) {
        paint::choose_app_folder(paint::brush_image_kind::brush_image, BitmapFolderList->text);
        paint::fill_image_files(BitmapList, paint::brush_image_kind::brush_image, BitmapFolderList->text);
        return;
    }
    // Unlike the texture, the brush image is looked up by name, and the folder's text goes with
    // it, so both lists must show matching entries when this runs.
    if (c_brush* brush = current_brush())
        brush->set_brush_bitmap_by_name(BitmapList->text, BitmapFolderList->text, true);
}

// ---- layouts and notifications ----

void TBrushCtrl1Object::save_layout(paint::c_config_file* file)
{
    if (!file)
        return;
    for (const section& s : sections())
        file->set_int(section_key(s.id), s.header->open ? 1 : 0);
}

void TBrushCtrl1Object::load_layout(paint::c_config_file* file)
{
    if (!file)
        return;
    // A missing key counts as open, so a file without these entries shows the whole panel. Setting
    // the flag moves nothing by itself; the relayout() after the loop makes it visible.
    for (const section& s : sections())
        s.header->open = file->get_int(section_key(s.id), 1) != 0 ? 1 : 0;
    relayout(false);
}

void TBrushCtrl1Object::on_notify(const AnsiString& text, void* data, int)
{
    // For this text, data must point to an AnsiString with the folder's name; null stands for an
    // empty name. Other texts are ignored.
    if (text == "texture_folder_changed")
        texture_folder_changed(data ? *static_cast<const AnsiString*>(data) : AnsiString());
}

namespace paint {

// Registers a factory under the name "brush1". Each call builds a separate panel object and
// returns it as a plain pointer, of which nothing is kept here.
void register_brush_panel_object()
{
    register_hosted_panel("brush1", [](TWinControl* parent, const AnsiString& owner) -> i_hosted_panel* {
        // The fixed brush window keeps its keys without a prefix.
        auto* object = new TBrushCtrl1Object(owner == "brush_form" ? AnsiString() : owner);
        object->Panel->SetParent(parent);
        // Laid out again once the parent is set, because relayout() takes the window to resize
        // from the panel's parent and the constructor ran before this one was known.
        object->relayout(false);
        return object;
    });
}

}  // namespace paint
