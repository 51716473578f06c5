// Side panels: vertical stacks of foldable control pages. Each panel holds
// the same 18 page definitions; the user's layout decides which pages and
// which controls of a page show. A control exists exactly while its page is
// shown and its slot is switched on; hidden controls are queued for deletion
// in a later idle pass. Fixed-height controls take their own height and the
// stretchable ones share the rest by weight.
#pragma once

#include <functional>

#include "foundation/ptrvector.h"
#include "ui/control_bases.h"
#include "ui/panel_control_ids.h"

namespace paint {

class c_config_file;
class c_ctrl_list;
class TFPPages;
class TFPPanel;

// One control slot of a page.
struct c_ctrl_info {
    int ctrl_id = 0;
    int level = 3;
    int weight = 0;  // 0: the control's own height
    TControl* control = nullptr;
    bool visible = true;
    int margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
    c_ctrl_list* page = nullptr;
};

class c_ctrl_list {
public:
    virtual ~c_ctrl_list() = default;
    owned_ptrvector<c_ctrl_info> slots;  // in display order
    bool visible = false;
    AnsiString name;
    TFPPanel* panel = nullptr;
    int page_id = 0;
    bool fold = false;
};

// The header of every page (control ctrl::page_header): shows the page name
// and folds the page on a click.
class TCtrlGroup : public sgui::TGraphicControl2 {
public:
    TCtrlGroup(TComponent* owner, c_ctrl_list* page, TFPPanel* panel);
    void on_paint() override;
    void on_left_down(int x, int y, int keys) override;
    void on_right_down(int, int, int) override {}
    void on_right_up(int, int, int) override {}

    c_ctrl_list* page;
    TFPPanel* panel;
    int font_size = 9;
    AnsiString font_name = "MS明朝";
};

// Two controls side by side in one slot; the left one gets split of the
// width.
class TH2Ctrl : public sgui::TWinControl2 {
public:
    explicit TH2Ctrl(TComponent* owner);
    void fit_width(int width) override;

    TControl* left_control = nullptr;
    TControl* right_control = nullptr;
    double split = 0.5;
    int left_top = 0, right_top = 0, left_bottom = 0, right_bottom = 0;
};

// The makers of the panels' controls by control id; the paint panels
// register theirs. An id without a maker makes nothing.
using control_creator = std::function<TControl*()>;
void register_control_creator(int ctrl_id, control_creator creator);
void unregister_control_creator(int ctrl_id);
// The names of brush parameters, the captions of their controls
// (ctrl::brush_param); empty until the brush panels set it.
extern std::function<AnsiString(int param)> brush_param_name;
// The caption of a control id; "@" and the id for an unlisted one.
AnsiString get_ctrl_name(int ctrl_id);

class TFPPanel : public sgui::TWinControl2 {
public:
    static constexpr int page_count = 18;
    static constexpr int header_id = ctrl::page_header;

    explicit TFPPanel(TComponent* owner);
    // Controls placed on the panel go with it; those made but never placed
    // are deleted here.
    ~TFPPanel() override;

    // Makes the slot's control; nothing when the slot is switched off or
    // no maker exists.
    void create_control(c_ctrl_info* slot);
    // Queues the slot's control for deletion.
    void destroy_control(c_ctrl_info* slot);
    void sync_page(c_ctrl_list* page);
    void set_control_visible(c_ctrl_info* slot, bool visible);
    void set_page_visible(c_ctrl_list* page, bool visible);
    void sync_page_controls();
    void layout_controls();
    // The height that shows every control of the shown pages at the panel's
    // width (each stretching control at least its minimum).
    int needed_height();
    void save_layout(c_config_file* file, int window) const;
    void load_layout(c_config_file* file, int window);
    c_ctrl_list* find_page(int page_id);

    void on_paint() override;
    void on_resized() override { layout_controls(); }
    virtual void on_visibility_changed() {}

    c_ctrl_list pages[page_count];
    ptrvector<c_ctrl_list> page_order;  // display order
    int index = 0;
    bool visible = true;
    bool show_always = false;

private:
    TControl* make_control(c_ctrl_info* slot);
    AnsiString key_prefix(int window) const;
};

class TFPPanel2;

// The square button in the tab strip that shows or hides a panel.
class TPanelButton : public sgui::TGraphicControl2 {
public:
    TPanelButton(TComponent* owner, TFPPanel2* panel);
    void on_paint() override;
    void on_left_down(int x, int y, int keys) override;
    TFPPanel2* panel;
};

// A side panel of an image window's tab set: left (side 1) or right (3).
class TFPPanel2 : public TFPPanel {
public:
    TFPPanel2(TComponent* owner, TFPPages* pages, int index, int side, bool visible);
    void on_visibility_changed() override;

    TFPPages* pages;
    TPanelButton* button;
    int side;
};

}  // namespace paint
