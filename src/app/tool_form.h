// The floating tool windows: stay-on-top, sizeable tool-window border,
// hidden (not destroyed) when closed. One class serves every kind: the
// fixed windows (brush, layer, colour, ...), the two panel windows and the
// custom windows built from a list of panel keywords, one tab per keyword.
// A window keeps its geometry, closed and folded state and active tab in
// layout.cfg under its name.
#pragma once

#include <climits>
#include <vector>

#include "platform/core/ansi_string.h"
#include "platform/vcl/forms.h"
#include "ui/control_bases.h"

class TPanel;

namespace paint { class TFPPanel; }

namespace paint {

class c_config_file;
class i_hosted_panel;
class CPicture;

// One tab of a window's page control: its caption, the keyword that made
// it, the sheet it fills and what it hosts (null until the kind has a
// creator).
struct tool_tab {
    AnsiString keyword;
    AnsiString caption;
    TPanel* sheet = nullptr;
    i_hosted_panel* hosted = nullptr;
    // The client size the hosted object needs (0 x 0 without one).
    int needed_width = 0, needed_height = 0;
};

class TToolForm;

// The page control's tab strip: the tabs' captions in as many rows as the
// window's width needs, the active one raised; a click turns to a tab.
class tool_tab_strip : public sgui::TWinControl2 {
public:
    explicit tool_tab_strip(TToolForm* form);
    void on_paint() override;
    void on_left_down(int x, int y, int keys) override;
    void on_resized() override { arrange(); }
    // Places the tabs in rows and takes the rows' height.
    void arrange();
    // The tab at a point of the strip, or -1.
    int tab_at(int x, int y) const;

    static constexpr int row_height = 18;
    std::vector<TRect> tab_rects;

private:
    TToolForm* form_;
};

class TToolForm : public TForm {
public:
    explicit TToolForm(TComponent* owner);
    // Where a window without a saved place opens: the first place of a
    // cascade from here that no shown tool window takes.
    static constexpr int default_left = 64, default_top = 64, cascade_step = 24;
    // Writes name + ".auto_fold" into fp.cfg and the layout into
    // layout.cfg, then deletes the hosted objects.
    ~TToolForm() override;
    // Arrow keys and Tab stay with the window.
    void WndProc(TMessage& message) override;

    // Reads the window's keys from layout.cfg (geometry defaults: INT_MAX
    // and -1 leave the current value) and fp.cfg's auto-fold, shows the
    // window unless closed, and activates the saved tab.
    void init_layout(const AnsiString& window_name, int left = INT_MAX, int top = INT_MAX, int width = -1,
                     int height = -1);
    void save_layout(c_config_file* file);
    // A saved layout: the same keys with the current values as defaults;
    // fp.cfg's auto-fold is not read again and the caption stays.
    void load_layout(c_config_file* file);
    // The application's named notifications, passed to every hosted object.
    void on_notify(const AnsiString& text, void* data, int value);
    void idle_update();
    void set_picture(CPicture* picture);

    // The page control: a tab per keyword; the active one shows.
    tool_tab* add_tab(const AnsiString& keyword, const AnsiString& caption);
    int tab_count() const { return int(tabs_.size()); }
    const tool_tab& tab(int index) const { return tabs_[std::size_t(index)]; }
    int active_tab() const { return active_tab_; }
    // Makes the tab active and sets the caption to the name, a space and
    // the tab's caption (the tab change).
    void set_active_tab(int index);
    bool has_tool_option_tab() const;
    // Takes the client size that shows the largest tab whole below the tab
    // strip: at least the given size, at most what the screen holds.
    void size_to_tabs(int min_width, int min_height);
    // A hosted object that fills the whole window (fixed windows).
    void host(i_hosted_panel* object) { hosted_.push_back(object); }
    const std::vector<i_hosted_panel*>& hosted() const { return hosted_; }
    tool_tab_strip* tab_strip() const { return strip_; }

    AnsiString name;
    AnsiString panel_list;
    int custom_index = -1;
    bool closed = true;
    // The window has a place of its own: one its builder gives, one read
    // from a layout, or the one it took when first shown.
    bool has_place = false;
    bool auto_fold = true;
    bool folded = false;
    int unfolded_left = 0, unfolded_top = 0, unfolded_width = 0, unfolded_height = 0;
    // The window hosts the current tool's option panel (tool option window
    // or a custom window's tool-option tab).
    bool tool_option_window = false;
    // Panel window 2's side panel and its layout id.
    TFPPanel* side_panel = nullptr;
    int layout_id = 100;

private:
    void read_keys(c_config_file* file, bool from_start);
    void activate_tab_by_caption(const AnsiString& caption);
    std::vector<tool_tab> tabs_;
    std::vector<i_hosted_panel*> hosted_;
    int active_tab_ = -1;
    tool_tab_strip* strip_ = nullptr;
};

// Window kinds by their fixed names, and the builders.
TToolForm* create_layer_form();
TToolForm* create_brush_form();
TToolForm* create_brush_set_form();
TToolForm* create_color_form();
TToolForm* create_navi_form();
TToolForm* create_lview_form();
TToolForm* create_tool_option_form();
TToolForm* create_panel_form1();
TToolForm* create_panel_form2();
// A custom window: one tab per keyword found in the panel list, in the
// keyword table's order (a keyword counts when it occurs anywhere).
TToolForm* create_custom_tool_form(const AnsiString& window_name, const AnsiString& panels);

// True while notebook mode offers the "page" tab.
bool tool_window_page_tab_allowed();

}  // namespace paint
