/*
 * Joins a list of brush sets, a panel with one set's brushes, four buttons and a popup menu into
 * one panel that a tool window can host. Button clicks go to the brush panel, while a menu choice
 * finds its entry in the brush manager's user sets and loads it into the current brush. The host
 * wrapper turns the window's text notifications into a refresh of the brush panel or a repaint of
 * the list.
 */
#include "dialogs/brush_set_panel_object.h"

#include "brush/brush_mgr.h"
#include "panels/brush_set_panel.h"
#include "panels/layer_glyphs.h"
#include "ui/hosted_panels.h"

TBrushCtrl2Object::TBrushCtrl2Object()
{
    SpeedButton1->SetCaption("更新");
    SpeedButton2->SetCaption("削除");
    set_layer_glyph(SpeedButton3, "up_arrow");
    set_layer_glyph(SpeedButton4, "down_arrow");
    for (TSpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        button->OnClick = [this](TObject* sender) { button_clicked(sender); };
    BrushSet1->set_buttons(SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4);
    BrushSetList1->set_brush_set_panel(BrushSet1);
    const int height = paint::brush_set_rows_height();
    BrushSet1->SetHeight(height);
    BrushSetList1->SetHeight(height);
    Panel->SetBevelInner(bvNone);
    Panel->SetBevelOuter(bvNone);
    Panel->OnResize = [this](TObject*) { layout_controls(); };
    PopupButton1->menu = PopupMenu1;
    // Rebuilding at each opening matters because the items hold positions, not pointers, and the
    // sets may have changed since the last build.
    PopupMenu1->OnPopup = [this](TObject*) { build_popup(); };
    build_popup();
}

void TBrushCtrl2Object::layout_controls()
{
    // The last 38 pixels are kept for the buttons and the rest is split in two. With w 238, half
    // is 100: the list spans 2 to 98, the brushes 102 to 198, and the two wide buttons 202 to 236.
    const int w = Panel->ClientWidth();
    const int half = (w - 38) / 2;
    BrushSetList1->SetBounds(2, BrushSetList1->Top(), half - 4, BrushSetList1->Height());
    BrushSet1->SetBounds(half + 2, BrushSet1->Top(), half - 4, BrushSetList1->Height());
    for (TSpeedButton* button : {SpeedButton1, SpeedButton2})
        button->SetBounds(w - 36, button->Top(), 34, button->Height());
    for (TSpeedButton* button : {SpeedButton3, SpeedButton4})
        button->SetBounds(w - 30, button->Top(), button->Width(), button->Height());
    PopupButton1->SetBounds(w - PopupButton1->Width(), PopupButton1->Top(), PopupButton1->Width(),
                            PopupButton1->Height());
}

void TBrushCtrl2Object::build_popup()
{
    TMenuItem* root = PopupMenu1->Items;
    root->Clear();
    paint::c_brush_mgr* manager = paint::get_brush_mgr();
    if (!manager)
        return;
    for (std::size_t s = 0; s < manager->user_sets.size(); ++s) {
        const paint::c_brush_set& set = *manager->user_sets[s];
        auto* sub = new TMenuItem(nullptr);
        sub->Caption = set.name;
        root->Add(sub);
        // The tag leaves eight bits for the entry, so entries from index 256 on get no item; they
        // would otherwise collide with the next set's tags.
        for (std::size_t e = 0; e < set.brushes.size() && e < 256; ++e) {
            // Skipped entries still count in e, so the tags of later items keep matching their
            // positions in the set.
            if (set.brushes[e]->name.IsEmpty())
                continue;
            auto* item = new TMenuItem(nullptr);
            item->Caption = set.brushes[e]->name;
            item->Tag = int(s * 256 + e);
            item->OnClick = [this](TObject* sender) { apply_popup_tag(static_cast<TMenuItem*>(sender)->Tag); };
            sub->Add(item);
        }
    }
}

void TBrushCtrl2Object::apply_popup_tag(int tag)
{
    paint::c_brush_mgr* manager = paint::get_brush_mgr();
    if (!manager || tag < 0)
        return;
    // Reverses the tag: 517 gives set 2, entry 5. Negative tags are turned away above, before the
    // unsigned conversion, and both indexes are checked again because the sets can shrink after
    // the menu is built.
    const std::size_t s = std::size_t(tag / 256), e = std::size_t(tag & 255);
    if (s >= manager->user_sets.size() || e >= manager->user_sets[s]->brushes.size())
        return;
    const paint::c_custom_brush& entry = *manager->user_sets[s]->brushes[e];
    paint::c_brush* brush = paint::get_current_brush();
    if (entry.name.IsEmpty() || !brush)
        return;
    brush->assign_from_custom(entry);
    // Set after the assignment, so the brush ends up with the entry's name whatever the assignment
    // does to it.
    brush->name = entry.name;
}

void TBrushCtrl2Object::button_clicked(TObject* sender)
{
    if (sender == SpeedButton1)
        BrushSet1->update_register_button();
    else if (sender == SpeedButton2)
        BrushSet1->detach_current_brush();
    else if (sender == SpeedButton3)
        BrushSet1->move_item_up();
    else if (sender == SpeedButton4)
        BrushSet1->move_item_down();
}

namespace paint {

namespace {

// The object in a tool window: it hears the brush-set events the window
// passes on.
class brush_set_host : public i_hosted_panel {
public:
    explicit brush_set_host(TWinControl* parent) { object.Panel->SetParent(parent); }
    TControl* root_control() override { return object.Panel; }
    int preferred_width() override { return object.Panel->Width(); }
    int preferred_height() override { return object.Panel->Height(); }
    void on_notify(const AnsiString& text, void* data, int) override
    {
        // The text decides how data is read: only this event treats it as a brush set, so its
        // sender must pass a c_brush_set pointer or null.
        if (text == "brush_set changed")
            object.BrushSet1->refresh_items(static_cast<c_brush_set*>(data));
        else if (text == "brush_set name changed")
            object.BrushSetList1->repaint_rows();
    }
    TBrushCtrl2Object object;
};

}  // namespace

void register_brush_set_panel_object()
{
    // Each call makes a separate host and hands it over as a raw pointer; nothing here keeps or
    // deletes it.
    register_hosted_panel("brush_set", [](TWinControl* parent, const AnsiString&) -> i_hosted_panel* {
        return new brush_set_host(parent);
    });
}

}  // namespace paint
