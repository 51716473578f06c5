/*
 * Hosts the colour controls in a tool window, stacks the visible ones and remembers which are
 * shown. register_color_panel supplies a factory; each color_panel_holder it makes owns one
 * TColorCtrl1Object, gives it its window and parent, and only then calls relayout, which takes its
 * width from them. Menu toggles, panel resizes, loaded layouts and an accepted option dialog all
 * end in relayout as well. Visibility goes through one table of keys for both reading and writing,
 * so a part is stored and restored under the same name.
 */
#include "dialogs/color_panel_object.h"

#include "app/accessors.h"
#include "app/tool_form.h"
#include "brush/color_mgr.h"
#include "foundation/app_globals.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "panels/color_sliders.h"
#include "panels/hsv_picker.h"
#include "panels/swatches.h"
#include "ui/hosted_panels.h"

namespace {

// One run of relayout at a time for every colour panel: the sizes it sets
// (the root panel, the window) call it again.
bool relayout_running = false;

// A pointer to member instead of a pointer to an item, so that one constant table serves every
// panel instance.
struct english_caption {
    TMenuItem* TColorCtrl1ObjectBase::*item;
    const char* english;
};

// HsvItem and RgbItem have no row here and keep the captions of the layout in the English
// interface too.
const english_caption english_captions[] = {
    {&TColorCtrl1ObjectBase::HsvSliderItem, "HSV slider"},
    {&TColorCtrl1ObjectBase::SwatchItem, "swatch"},
    {&TColorCtrl1ObjectBase::LoadSwatchItem, "load swatch..."},
    {&TColorCtrl1ObjectBase::SaveSwatchItem, "save swatch..."},
    {&TColorCtrl1ObjectBase::OptionItem, "option..."},
    {&TColorCtrl1ObjectBase::SelectColorItem, "select color"},
    {&TColorCtrl1ObjectBase::BackgroundColorItem, "background color"},
    {&TColorCtrl1ObjectBase::BackgroundWhiteItem, "background color white"},
    {&TColorCtrl1ObjectBase::BrushCircleColorItem, "brush circle color"},
    {&TColorCtrl1ObjectBase::RulerColorItem, "ruler color"},
};

// The three settings of a display colour := the foreground colour.
void set_display_color(int* rgb)
{
    // rgb must have room for three ints; each receives a byte widened to 0..255.
    unsigned char fore[3];
    paint::current_fore_color(fore);
    for (int i = 0; i < 3; ++i) rgb[i] = fore[i];
}

void set_picture_background(bool white)
{
    // Without an active picture there is nothing to colour, and the call does nothing.
    paint::Pic* picture = paint::get_active_pic();
    if (!picture)
        return;
    // White is the starting value; the foreground colour overwrites it only when white is false.
    unsigned char fore[3] = {255, 255, 255};
    if (!white)
        paint::current_fore_color(fore);
    picture->set_background_color(RGB(fore[0], fore[1], fore[2]));
}

}  // namespace

// Leaves the panel without a parent and not yet stacked: color_panel_holder sets owner_window,
// resize_window and the parent, then calls relayout. owner_name has to be set before
// read_visibility runs, because layout_key builds the keys from it.
TColorCtrl1Object::TColorCtrl1Object(const AnsiString& owner_name)
    : owner_name(owner_name),
      save_dialog(std::make_unique<paint::c_fp_save_dialog>("swatch_dialog")),
      open_dialog(std::make_unique<paint::c_fp_open_dialog>("swatch_dialog")),
      option_dialog(std::make_unique<paint::c_color_config_form>())
{
    PopupButton1->menu = PopupMenu1;
    PopupMenu1->OnPopup = [this](TObject*) { on_menu_popup(); };
    // Taken from the layout before anything moves the picker; relayout starts every stack with a
    // visible picker at this height.
    picker_top = HSVControl1->Top();
    open_dialog->set_filter("actﾌｧｲﾙ|*.act");
    save_dialog->set_filter("actﾌｧｲﾙ|*.act");
    save_dialog->set_default_ext("act");
    resize_picker();
    read_visibility(get_main_config());
    Panel->SetBevelOuter(bvNone);
    Panel->SetBevelInner(bvNone);
    // Connected only after the sizes and visibility above are set, so those steps do not start a
    // layout run through it.
    Panel->OnResize = [this](TObject*) { relayout(); };
    if (english_ui_flag)
        for (const english_caption& c : english_captions) (this->*c.item)->Caption = c.english;

    HsvItem->OnClick = [this](TObject*) { toggle(HSVControl1); };
    HsvSliderItem->OnClick = [this](TObject*) { toggle(HSVSliders1); };
    RgbItem->OnClick = [this](TObject*) { toggle(RGBControl1); };
    SwatchItem->OnClick = [this](TObject*) { toggle(SwatchControl1); };
    LoadSwatchItem->OnClick = [this](TObject*) { load_swatch(); };
    SaveSwatchItem->OnClick = [this](TObject*) { save_swatch(); };
    OptionItem->OnClick = [this](TObject*) { show_option_dialog(); };
    // The colour items capture nothing: they work on global colours and the active picture, not on
    // this panel.
    SelectColorItem->OnClick = [](TObject*) { set_display_color(paint::stored_color); };
    BackgroundColorItem->OnClick = [](TObject*) { set_picture_background(false); };
    BackgroundWhiteItem->OnClick = [](TObject*) { set_picture_background(true); };
    BrushCircleColorItem->OnClick = [](TObject*) { set_display_color(paint::view_background1); };
    RulerColorItem->OnClick = [](TObject*) { set_display_color(paint::view_background2); };
}

TColorCtrl1Object::~TColorCtrl1Object()
{
    // Disconnected first, so that a resize while the object is torn down cannot call relayout on
    // it. The controls belong to the base class, whose destructor runs later, so their visibility
    // can still be read below.
    Panel->OnResize = nullptr;
    write_visibility(get_main_config());
}

AnsiString TColorCtrl1Object::layout_key(const char* key) const
{
    // An empty owner gives the bare key without a leading dot, which keeps the fixed window's
    // settings apart from those of the custom windows in the same file.
    return (owner_name.IsEmpty() ? AnsiString() : owner_name + ".") + key;
}

std::array<TColorCtrl1Object::part_key, 4> TColorCtrl1Object::parts() const
{
    // When a key is missing the HSV sliders start hidden and the other three parts shown.
    return {part_key{HSVControl1, "color_form.hsv_ctrl.visible", 1},
            part_key{RGBControl1, "color_form.rgb_ctrl.visible", 1},
            part_key{HSVSliders1, "color_form.hsv_ctrl2.visible", 0},
            part_key{SwatchControl1, "color_form.swatch_ctrl.visible", 1}};
}

void TColorCtrl1Object::read_visibility(paint::c_config_file* file)
{
    // Any stored value other than 0 means shown. Nothing is restacked here; the caller has to
    // follow with relayout.
    for (const part_key& p : parts()) p.part->SetVisible(config_get_int(file, layout_key(p.key), p.fallback) != 0);
}

void TColorCtrl1Object::write_visibility(paint::c_config_file* file)
{
    // With no file the visibility is simply not kept.
    if (!file)
        return;
    for (const part_key& p : parts()) file->set_int(layout_key(p.key), p.part->Visible() ? 1 : 0);
}

void TColorCtrl1Object::save_layout(paint::c_config_file* file) { write_visibility(file); }

void TColorCtrl1Object::load_layout(paint::c_config_file* file)
{
    // Visibility comes first, since relayout places only the parts that are visible at that
    // moment.
    read_visibility(file);
    relayout();
}

void TColorCtrl1Object::resize_picker()
{
    // The setting is the outer side, so the margin goes off twice: a size of 150 with a margin of
    // 5 gives an inner side of 140. The parts below do not move until relayout runs.
    HSVControl1->resize_inner(paint::hsv_control_size - 2 * HSVControl1->margin);
}

void TColorCtrl1Object::relayout()
{
    // The flag is cleared only on the last line, so no return may be added in between, or every
    // colour panel would stop being laid out.
    if (relayout_running)
        return;
    relayout_running = true;
    // The window's client width where a window is known, else the parent's, else the panel's own.
    const int width = owner_window ? owner_window->ClientWidth()
                      : Panel->Parent() ? Panel->Parent()->ClientWidth()
                                        : Panel->Width();
    // From here on y is the bottom edge of what has been placed. With picker_top 4 and a picker
    // 150 high it becomes 154, and the next part goes to 162.
    int y = picker_top;
    if (HSVControl1->Visible()) {
        // The colour pair stands beside the picker and adds nothing to y. With the picker hidden
        // it moves to the top left corner and its own height starts the stack.
        FBColor1->SetBounds(HSVControl1->Left() + HSVControl1->Width() + 2, 28, FBColor1->Width(), FBColor1->Height());
        HSVControl1->SetBounds(HSVControl1->Left(), y, HSVControl1->Width(), HSVControl1->Height());
        y += HSVControl1->Height();
    } else {
        FBColor1->SetBounds(5, 0, FBColor1->Width(), FBColor1->Height());
        y = FBColor1->Top() + FBColor1->Height();
    }
    for (TControl* part : {static_cast<TControl*>(HSVSliders1), static_cast<TControl*>(RGBControl1)}) {
        if (!part->Visible())
            continue;
        // Stretched to end 4 pixels before the right edge: width 215 and left 5 give a part 206
        // wide.
        part->SetBounds(part->Left(), y + 8, width - part->Left() - 4, part->Height());
        y = part->Top() + part->Height();
    }
    if (SwatchControl1->Visible()) {
        // Called before the size is read below, because the swatches' size depends on the cell
        // settings. Unlike the sliders they are not stretched to the window.
        SwatchControl1->apply_layout();
        SwatchControl1->SetBounds(SwatchControl1->Left(), y + 8, SwatchControl1->Width(), SwatchControl1->Height());
        // The swatches keep a margin of 8 below them as well.
        y = SwatchControl1->Top() + SwatchControl1->Height() + 8;
    }
    const int height = y + 4;
    Panel->SetClientHeight(height);
    // A folded window keeps its height; the panel's height is set all the same.
    if (owner_window && resize_window && !owner_window->folded)
        owner_window->SetClientHeight(height);
    if (Panel->Parent())
        Panel->SetWidth(Panel->Parent()->ClientWidth());
    // Placed last, since it is aligned to the panel's width, which the lines above may have
    // changed.
    PopupButton1->SetBounds(Panel->Width() - PopupButton1->Width(), PopupButton1->Top(), PopupButton1->Width(),
                            PopupButton1->Height());
    relayout_running = false;
}

void TColorCtrl1Object::toggle(TControl* part)
{
    part->SetVisible(!part->Visible());
    relayout();
}

void TColorCtrl1Object::on_menu_popup()
{
    // The ticks are read from the controls at each opening, so visibility loaded from a file needs
    // no update of the menu.
    HsvItem->Checked = HSVControl1->Visible();
    HsvSliderItem->Checked = HSVSliders1->Visible();
    RgbItem->Checked = RGBControl1->Visible();
    SwatchItem->Checked = SwatchControl1->Visible();
    const bool picture = paint::get_active_picture() != nullptr;
    BackgroundColorItem->Enabled = picture;
    BackgroundWhiteItem->Enabled = picture;
}

void TColorCtrl1Object::load_swatch()
{
    if (open_dialog->execute())
        SwatchControl1->load_tab_from(open_dialog->get_file_name());
}

void TColorCtrl1Object::save_swatch()
{
    if (save_dialog->execute(""))
        SwatchControl1->save_tab_to(save_dialog->get_file_name());
}

void TColorCtrl1Object::show_option_dialog()
{
    int result;
    {
        // The scope ends with the dialog, before the window is resized below.
        paint::c_modal_topmost scope;
        result = option_dialog->show();
    }
    if (result != 1)
        return;
    // relayout calls this only for visible swatches; here hidden ones take on the new cell
    // settings too. The picker is also resized before the restacking, which reads its height.
    SwatchControl1->apply_layout();
    resize_picker();
    relayout();
}

namespace paint {

color_panel_holder::color_panel_holder(TWinControl* parent, const AnsiString& owner)
{
    // The fixed colour window hosts it directly and follows its height; a
    // custom window's tab keeps the window's size.
    TToolForm* window = dynamic_cast<TToolForm*>(parent);
    // Must be decided before the climb below, which also finds a window for a panel that sits in a
    // custom window's tab.
    const bool fixed = window != nullptr;
    for (TWinControl* p = parent; !window && p; p = p->Parent()) window = dynamic_cast<TToolForm*>(p);
    object_ = std::make_unique<TColorCtrl1Object>(fixed ? AnsiString() : owner);
    object_->owner_window = window;
    object_->resize_window = fixed;
    object_->Panel->SetParent(parent);
    // Runs last, when the parent and window that give the width are in place.
    object_->relayout();
}

TControl* color_panel_holder::root_control() { return object_->Panel; }
// Only a panel that drives its window's height asks for a size; in a tab both values are 0. The
// height is valid at once because the constructor has already stacked the parts.
int color_panel_holder::preferred_width() { return object_->resize_window ? 215 : 0; }
int color_panel_holder::preferred_height() { return object_->resize_window ? object_->Panel->Height() : 0; }
// The owner passed in is ignored here and in load_layout; the keys use the name given at
// construction.
void color_panel_holder::save_layout(c_config_file* file, const AnsiString&) { object_->save_layout(file); }
void color_panel_holder::load_layout(c_config_file* file, const AnsiString&) { object_->load_layout(file); }

void color_panel_holder::on_notify(const AnsiString& text, void*, int)
{
    if (text == "swatch changed")
        object_->SwatchControl1->repaint_all();
}

void register_color_panel()
{
    register_hosted_panel("color", [](TWinControl* parent, const AnsiString& owner) -> i_hosted_panel* {
        // Each call makes a new holder, and nothing here keeps or deletes it.
        return new color_panel_holder(parent, owner);
    });
}

}  // namespace paint
