/*
 * Owns the tool windows and decides when they are built, shown, folded, replaced and deleted. Each
 * window has a field of its own and also stands in tool_windows, the list that layouts,
 * notifications, folding and hiding run over, so field and list must change together.
 * create_tool_windows builds the start-up set and installs the dialogs' access;
 * destroy_tool_windows undoes both and also runs from the destructor. In between, idle_tail ties
 * shown windows to the main window and folds or unfolds those at the screen's top. Replaced custom
 * windows wait in a retired list until the end.
 */
#include "app/tool_windows.h"

#include <algorithm>
#include <cstdlib>

#include "app/accessors.h"
#include "app/key_form.h"
#include "app/paint_app.h"
#include "app/tool_box.h"
#include "app/tool_form.h"
#include "app/tool_window_access.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/services.h"
#include "foundation/settings/config_file.h"
#include "platform/backend/backend.h"
#include "platform/core/file_functions.h"
#include "platform/user/message_queue.h"
#include "platform/vcl/application.h"
#include "platform/vcl/panel.h"
#include "platform/user/system_metrics.h"
#include "ui/side_panels.h"
#include "ui/tab_set.h"
#include "ui/window_manager.h"

namespace paint {

namespace {

// A static inside the function is built on first use, so a dialog can be installed from another
// file's start-up code before this file's own globals exist.
custom_window_dialog& custom_dialog()
{
    static custom_window_dialog dialog;
    return dialog;
}

c_tool_window_set* live_set = nullptr;

AnsiString custom_name(int index) { return "custom" + AnsiString(std::to_string(index).c_str()); }

AnsiString layout_path(int number)
{
    return get_app_dir() + "/config/layout" + AnsiString(std::to_string(number).c_str()) + ".cfg";
}

// A folded window is a strip this high, at most this wide, its top above
// the screen so only the strip shows.
constexpr int folded_top = -7;
// With the top at -7 and a height of 10 the strip covers the screen rows -7 to 2, so three rows of
// it show.
constexpr int folded_height = 10;
constexpr int folded_max_width = 135;

}  // namespace

void set_custom_window_dialog(custom_window_dialog dialog) { custom_dialog() = std::move(dialog); }

c_tool_window_set* get_tool_window_set() { return live_set; }

namespace {

// The dialogs' view of the tool windows, over the live set.
class tool_window_set_access : public i_tool_window_access {
public:
    explicit tool_window_set_access(c_tool_window_set& set) : set(set) {}
    bool window_exists(const AnsiString& name) override { return window(name) != nullptr; }
    void create_window_if_missing(const AnsiString& name) override { set.create_window_if_missing(name); }
    bool auto_fold(const AnsiString& name) override
    {
        TToolForm* w = window(name);
        return w && w->auto_fold;
    }
    void set_auto_fold(const AnsiString& name, bool fold) override
    {
        if (TToolForm* w = window(name))
            w->auto_fold = fold;
    }
    AnsiString panel_keywords(const AnsiString& name) override
    {
        TToolForm* w = window(name);
        return w ? w->panel_list : AnsiString();
    }
    void replace_custom_window(int slot, const AnsiString& keywords) override
    {
        set.replace_custom_window(slot, keywords);
    }

private:
    // Two nulls are told apart here: no field means the name is unknown, an empty field means the
    // window is not open. The callers treat both as missing.
    TToolForm* window(const AnsiString& name)
    {
        TToolForm** field = set.window_field(name);
        return field ? *field : nullptr;
    }
    c_tool_window_set& set;
};

}  // namespace

c_tool_window_set::c_tool_window_set() { live_set = this; }

c_tool_window_set::~c_tool_window_set()
{
    destroy_tool_windows();
    if (live_set == this)
        live_set = nullptr;
}

// A filled field is returned as it is, so opening twice does no harm. A new window joins
// tool_windows too, or layouts, folding and notifications would pass it by.
TToolForm* c_tool_window_set::open_window(TToolForm*& field, TToolForm* (*builder)())
{
    if (!field) {
        field = builder();
        tool_windows.push_back(field);
    }
    return field;
}

void c_tool_window_set::open_brush_form() { open_window(brush_window, create_brush_form); }
void c_tool_window_set::open_color_form() { open_window(color_window, create_color_form); }
void c_tool_window_set::open_navi_form() { open_window(navi_window, create_navi_form); }
void c_tool_window_set::open_panel_form1() { open_window(panel_window1, create_panel_form1); }
void c_tool_window_set::open_panel_form2() { open_window(panel_window2, create_panel_form2); }
void c_tool_window_set::open_layer_view_form() { open_window(layer_view_window, create_lview_form); }

void c_tool_window_set::open_layer_form()
{
    if (layer_window)
        return;
    open_window(layer_window, create_layer_form);
    // A window opened later has missed earlier set_picture calls, so it gets the active picture at
    // once.
    if (CPicture* picture = get_active_picture())
        layer_window->set_picture(picture);
}

void c_tool_window_set::create_tool_windows()
{
    access = std::make_unique<tool_window_set_access>(*this);
    set_tool_window_access(access.get());
    tool_box = new TToolBoxForm(nullptr);
    tool_box->Show();
    c_config_file* layout = get_layout_config();
    open_default_tool_forms(layout);
    // These two are built whatever the layout says. place_tool_option does nothing without
    // tool_option_window, so that window has to exist even when it is closed.
    brush_set_window = create_brush_set_form();
    tool_option_window = create_tool_option_form();
    for (int i = 0; i < custom_count; ++i) {
        const AnsiString panels = config_get_string(layout, custom_name(i) + ".panels", "");
        if (panels.IsEmpty())
            continue;
        custom_windows[i] = create_custom_tool_form(custom_name(i), panels);
        custom_windows[i]->custom_index = i;
        tool_windows.push_back(custom_windows[i]);
    }
    tool_windows.push_back(brush_set_window);
    tool_windows.push_back(tool_option_window);
}

void c_tool_window_set::open_default_tool_forms(c_config_file* file)
{
    struct default_form {
        const char* key;
        void (c_tool_window_set::*open)();
    };
    // Each key is the name that the window's builder gives to init_layout plus .closed, so a
    // renamed window has to be renamed here too.
    static const default_form forms[] = {
        {"brush_form.closed", &c_tool_window_set::open_brush_form},
        {"layer_form.closed", &c_tool_window_set::open_layer_form},
        {"color_form.closed", &c_tool_window_set::open_color_form},
        {"navi_form.closed", &c_tool_window_set::open_navi_form},
        {"パネル1.closed", &c_tool_window_set::open_panel_form1},
        {"s2.closed", &c_tool_window_set::open_panel_form2},
        {"lview_form.closed", &c_tool_window_set::open_layer_view_form},
    };
    // A missing key reads as 1, closed, so a window unknown to the file is not built. load_layout
    // runs this as well, to build windows that a layout shows.
    for (const default_form& form : forms)
        if (config_get_int(file, form.key, 1) == 0)
            (this->*form.open)();
}

void c_tool_window_set::destroy_tool_windows()
{
    if (access && tool_window_access() == access.get())
        set_tool_window_access(nullptr);
    // The option panel belongs to the tool data: it leaves its window first.
    if (current_tool_option) {
        current_tool_option->SetParent(nullptr);
        current_tool_option = nullptr;
    }
    owned_.clear();
    main_window_ = nullptr;
    // Retired windows go first: the live windows' keys are the ones kept.
    for (TToolForm* window : retired_tool_windows)
        delete window;
    retired_tool_windows.resize(0);
    for (TToolForm** field : {&layer_view_window, &panel_window1, &panel_window2, &color_window, &brush_set_window,
                              &brush_window, &layer_window, &navi_window}) {
        delete *field;
        *field = nullptr;
    }
    c_config_file* layout = get_layout_config();
    for (int i = 0; i < custom_count; ++i) {
        // A retired window of the same name has just written its own list on deletion. Writing the
        // slot's present list, or an empty one, over it keeps a removed window from returning at
        // the next start.
        config_set_string(layout, custom_name(i) + ".panels", custom_windows[i] ? custom_windows[i]->panel_list : "");
        delete custom_windows[i];
        custom_windows[i] = nullptr;
    }
    delete tool_option_window;
    tool_option_window = nullptr;
    tool_windows.resize(0);
    delete tool_box;
    tool_box = nullptr;
}

TToolForm* c_tool_window_set::get_tool_window(int command) const
{
    switch (command) {
    case cmd::brush_window: return brush_window;
    case cmd::layer_window: return layer_window;
    case cmd::color_window: return color_window;
    case cmd::navigator_window: return navi_window;
    case cmd::brush_set_window: return brush_set_window;
    case cmd::tool_option_window: return tool_option_window;
    // The subtraction turns the command into a slot index, so the four ids have to stay
    // consecutive and the base has to follow them if they move.
    case cmd::custom_window1: case cmd::custom_window2: case cmd::custom_window3: case cmd::custom_window4: return custom_windows[command - 0x8D10];
    case cmd::layer_view_window: return layer_view_window;
    default: return nullptr;
    }
}

// The closed flag is kept in step with visibility here because show_all_ui and the saved layout go
// by the flag, while hide_all_ui hides windows without setting it.
void c_tool_window_set::toggle_tool_window(TToolForm* window)
{
    if (!window)
        return;
    if (window->Visible()) {
        window->Hide();
        window->closed = true;
    } else {
        if (!window->has_place)
            place_clear_of_others(window);
        window->Show();
        window->closed = false;
        window->SetFocus();
    }
}

void c_tool_window_set::place_clear_of_others(TToolForm* window)
{
    // Windows opened one after another from the window menu would all stand
    // at the default place, each hiding the one before.
    const auto taken = [&](int left, int top) {
        // A place is taken when a shown window stands less than 24 away in both directions. A
        // window at 70, 80 blocks the first place 64, 64 and, being 18 and 8 away, also the next
        // at 88, 88; at 112, 112 it is 42 away and the place is free.
        const auto near = [&](const TForm* other) {
            return other && other != window && other->Visible() &&
                   std::abs(other->Left() - left) < TToolForm::cascade_step &&
                   std::abs(other->Top() - top) < TToolForm::cascade_step;
        };
        if (near(tool_box))
            return true;
        for (const TToolForm* other : tool_windows)
            if (near(other))
                return true;
        return false;
    };
    int left = TToolForm::default_left, top = TToolForm::default_top;
    // After 32 steps the search ends at 832, 832, and that place is used even if taken.
    for (int step = 0; step < 32 && taken(left, top); ++step) {
        left += TToolForm::cascade_step;
        top += TToolForm::cascade_step;
    }
    window->SetBounds(left, top, window->Width(), window->Height());
    window->has_place = true;
}

void c_tool_window_set::toggle_all_tool_windows()
{
    const ptrvector<TToolForm> windows = tool_windows;
    for (TToolForm* window : windows)
        toggle_tool_window(window);
}

void c_tool_window_set::toggle_ui()
{
    if (!has_active_image_window())
        return;
    if (interface_hidden) {
        show_all_ui();
        interface_hidden = false;
    } else {
        hide_all_ui();
        interface_hidden = true;
    }
}

void c_tool_window_set::show_all_ui()
{
    // Windows closed before the interface was hidden have the flag set and stay hidden.
    for (TToolForm* window : tool_windows)
        if (!window->closed)
            window->Show();
    if (tool_box)
        tool_box->Show();
    if (MenuForm)
        MenuForm->Show();
    if (ui_mgr)
        ui_mgr->show_ui_all();
}

void c_tool_window_set::hide_all_ui()
{
    for (TToolForm* window : tool_windows)
        window->Hide();
    if (tool_box)
        tool_box->Hide();
    if (MenuForm)
        MenuForm->Hide();
    if (ui_mgr)
        ui_mgr->hide_ui_all();
}

void c_tool_window_set::create_custom_window()
{
    if (!custom_dialog())
        return;
    AnsiString name, panels;
    {
        c_modal_topmost modal;
        if (custom_dialog()(name, panels) != 1)
            return;
    }
    for (int n = 0; n < custom_count; ++n)
        if (custom_name(n) == name) {
            replace_custom_window(n, panels);
            return;
        }
}

void c_tool_window_set::replace_custom_window(int n, const AnsiString& panels)
{
    if (n < 0 || n >= custom_count)
        return;
    if (TToolForm* old = custom_windows[n]) {
        tool_windows.remove(old);
        // Saving first lets the new window of the same name read the old one's place and closed
        // flag. The saved list is the old one, so if the new list differs create_custom_tool_form
        // keeps the position and takes a fresh size.
        old->save_layout(get_layout_config());
        old->Hide();
        // The old form is kept until destroy_tool_windows, so pointers still held to it do not
        // dangle.
        retired_tool_windows.push_back(old);
        custom_windows[n] = nullptr;
    }
    if (panels.IsEmpty())
        return;
    custom_windows[n] = create_custom_tool_form(custom_name(n), panels);
    custom_windows[n]->custom_index = n;
    tool_windows.push_back(custom_windows[n]);
}

TToolForm** c_tool_window_set::window_field(const AnsiString& name)
{
    const struct {
        const char* name;
        TToolForm* c_tool_window_set::*field;
    } named[] = {
        {"brush", &c_tool_window_set::brush_window}, {"brush_set", &c_tool_window_set::brush_set_window},
        {"color", &c_tool_window_set::color_window}, {"layer", &c_tool_window_set::layer_window},
        {"navi", &c_tool_window_set::navi_window}, {"tool_option", &c_tool_window_set::tool_option_window},
        {"panel1", &c_tool_window_set::panel_window1}, {"panel2", &c_tool_window_set::panel_window2},
    };
    for (const auto& n : named)
        if (name == n.name)
            return &(this->*n.field);
    // Names start at custom1 here, so slot 0 is not reachable by name and custom0 gives null.
    for (int n = 1; n < custom_count; ++n)
        if (name == custom_name(n))
            return &custom_windows[n];
    return nullptr;
}

void c_tool_window_set::create_window_if_missing(const AnsiString& name)
{
    TToolForm** field = window_field(name);
    if (!field || *field)
        return;
    // Names not listed are left alone: brush_set and tool_option are built in create_tool_windows,
    // and a custom window needs a keyword list to be built from.
    if (name == "brush")
        open_brush_form();
    else if (name == "color")
        open_color_form();
    else if (name == "layer")
        open_layer_form();
    else if (name == "navi")
        open_navi_form();
    else if (name == "panel1")
        open_panel_form1();
    else if (name == "panel2")
        open_panel_form2();
}


bool c_tool_window_set::layout_file_exists(int number) { return FileExists(layout_path(number)); }

void c_tool_window_set::save_layout(int number)
{
    if (number < 1 || number > layout_count)
        return;
    // Layouts are numbered from 1 and stored from 0. The object stays in layouts after saving, so
    // a later load_layout of the same number takes it from memory without reading the disk.
    std::unique_ptr<c_config_file>& file = layouts[number - 1];
    if (!file)
        file = std::make_unique<c_config_file>(1100 + number);
    for (TToolForm* window : tool_windows)
        window->save_layout(file.get());
    save_tool_box_layout(tool_box, file.get());
    if (ui_mgr)
        ui_mgr->save_window_layouts(file.get());
    if (key_form)
        key_form->save_position(file.get());
    // A failed write is reported, and the layout stays in memory, where load_layout can still use
    // it while this set lives.
    try {
        file->save(layout_path(number));
    } catch (const Exception&) {
        show_message_box("Can't write " + layout_path(number), 0);
    }
}

void c_tool_window_set::load_layout(int number)
{
    if (number < 1 || number > layout_count)
        return;
    std::unique_ptr<c_config_file>& file = layouts[number - 1];
    if (!file && layout_file_exists(number)) {
        file = std::make_unique<c_config_file>(1300 + number);
        file->load(layout_path(number));
    }
    if (!file)
        return;
    // Windows the layout shows must exist before the loop, which then applies the file to them;
    // their builders have read layout.cfg instead.
    open_default_tool_forms(file.get());
    for (unsigned i = 0; i < unsigned(tool_windows.size()); ++i) {
        TToolForm* window = tool_windows[i];
        const AnsiString panels = config_get_string(file.get(), window->name + ".panels", "");
        // A custom window is rebuilt when the file names another list for it. An empty list keeps
        // the present tabs, and the fixed windows are left out by their custom_index of -1.
        if (!panels.IsEmpty() && panels != window->panel_list && window->custom_index >= 0) {
            retired_tool_windows.push_back(window);
            window->Hide();
            TToolForm* fresh = create_custom_tool_form(window->name, panels);
            fresh->custom_index = window->custom_index;
            tool_windows[i] = fresh;
            // List and slot must both point to the new window, since the old one has been retired
            // and hidden.
            custom_windows[fresh->custom_index] = fresh;
            window = fresh;
        }
        window->load_layout(file.get());
    }
    load_tool_box_layout(tool_box, file.get());
    if (ui_mgr)
        ui_mgr->load_window_layouts(file.get());
    if (key_form)
        key_form->load_position(file.get());
}

namespace {

TRect screen_rect_of(TControl* control)
{
    const TPoint origin = control->ClientToScreen(TPoint(0, 0));
    return TRect(origin.x, origin.y, origin.x + control->Width(), origin.y + control->Height());
}

bool rects_meet(const TRect& a, const TRect& b)
{
    // Rectangles that share just an edge do not meet: 0 to 50 and 50 to 90 are apart.
    // place_tool_box_clear_of_panels relies on this.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

// Finds a place over the active image window's canvas. Without a visible one it returns false and
// leaves left and top untouched, so the caller has to be ready to place the form itself.
bool place_in_canvas_area(TForm& form, int& left, int& top)
{
    // Room around a window for its frame, and above it for its caption.
    constexpr int gap = 8, caption_room = 24, step = TToolForm::cascade_step;
    c_image_window* window = active_image_window;
    if (!window || !window->Visible() || !window->pages)
        return false;
    // The active window's canvas: below its menu bar and tab strip, between
    // its side panels.
    TFPPages* pages = window->pages;
    TRect area = screen_rect_of(pages);
    if (pages->tab_strip->Visible())
        area.Top += pages->tab_strip->Height();
    // Each visible panel can only narrow the area, so of two panels on the same side the innermost
    // edge counts. Left panels ending at 150 and 180 give a left edge of 180.
    for (TFPPanel2* panel : pages->panels) {
        if (!panel->Visible())
            continue;
        const TRect p = screen_rect_of(panel);
        if (panel->side == 1)
            area.Left = std::max(area.Left, p.Right);
        else
            area.Right = std::min(area.Right, p.Left);
    }
    const int width = form.Width(), height = form.Height();
    const int screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
    // Windows opened one after another step down and right, so none hides
    // the one before.
    const auto taken = [&](int x, int y) {
        for (HWND other : platform::top_level_windows()) {
            // The window itself must not block its own place. HandleAllocated is tested first
            // because asking for Handle would create one.
            if (!IsWindowVisible(other) || (form.HandleAllocated() && other == form.Handle()))
                continue;
            RECT r{};
            GetWindowRect(other, &r);
            if (std::abs(r.left - x) < step && std::abs(r.top - y) < step)
                return true;
        }
        return false;
    };
    int x = area.Left + gap, y = area.Top + gap + caption_room;
    // The steps end when the place is free, when the next one would leave the area or after 16, so
    // the last place tried is used even if another window stands there.
    for (int n = 0; n < 16 && taken(x, y) && x + step + width <= area.Right && y + step + height <= area.Bottom;
         ++n) {
        x += step;
        y += step;
    }
    // A window larger than the room stays on the screen; it covers the
    // panels before it covers the menu bar.
    x = std::max(0, std::min(x, screen_width - width - gap));
    // The outer max wins for a window taller than the screen: a height of 700 on a screen of 600
    // gives min(y, -108) and then 0, which keeps the top on the screen.
    y = std::max(0, std::min(y, screen_height - height - gap));
    left = x;
    top = y;
    return true;
}

void c_tool_window_set::keep_with_main_window()
{
    TForm* main = nullptr;
    if (ui_mgr)
        for (c_image_window* window : ui_mgr->windows)
            if (window->open && window->Visible()) {
                main = window;
                break;
            }
    if (!main)
        return;
    // Owners set for another main window no longer hold, so each shown window has to be given its
    // owner again.
    if (main != main_window_) {
        owned_.clear();
        main_window_ = main;
    }
    // Only shown windows: a window is given its owner the first pass it
    // shows, so windows that never show make no window-system window.
    const auto own = [&](TForm* window) {
        // Visibility is tested before the insert, or a hidden window would be marked as done and
        // get no owner when it shows. The insert succeeds once per main window, so the owner is
        // set once.
        if (window && window->Visible() && owned_.insert(window).second)
            window->set_owner_form(main);
    };
    // The flag is set even when no place was found, so the search runs once and later passes do
    // not move the box.
    if (tool_box && !tool_box->has_place) {
        place_tool_box_clear_of_panels(main);
        tool_box->has_place = true;
    }
    own(tool_box);
    for (TToolForm* window : tool_windows)
        own(window);
}

void c_tool_window_set::place_tool_box_clear_of_panels(TForm* main)
{
    // Room around the box for its frame, and above it for its caption.
    constexpr int gap = 8, caption_room = 24;
    const int width = tool_box->Width(), height = tool_box->Height();
    std::vector<TRect> panels;
    for (c_image_window* window : ui_mgr->windows)
        if (window->open && window->Visible() && window->pages)
            for (TFPPanel2* panel : window->pages->panels)
                if (panel->Visible())
                    panels.push_back(screen_rect_of(panel));
    const TRect m = screen_rect_of(main);
    // Beside the main window first, where it covers nothing of it; then in
    // the canvas beside each side panel.
    std::vector<TPoint> places{TPoint(m.Right + gap, m.Top + caption_room),
                               TPoint(m.Left - gap - width, m.Top + caption_room)};
    for (const TRect& p : panels) {
        places.emplace_back(p.Right + gap, p.Top + caption_room);
        places.emplace_back(p.Left - gap - width, p.Top + caption_room);
    }
    const int screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
    for (const TPoint& at : places) {
        // The frame is the box plus its room. Beside a panel ending at 150 the box stands at 158
        // and its frame starts at 150, touching the panel, which rects_meet does not count.
        const TRect frame(at.x - gap, at.y - caption_room, at.x + width + gap, at.y + height + gap);
        if (frame.Left < 0 || frame.Top < 0 || frame.Right > screen_width || frame.Bottom > screen_height)
            continue;
        if (std::any_of(panels.begin(), panels.end(), [&](const TRect& p) { return rects_meet(frame, p); }))
            continue;
        // The first place that fits is taken; if none does, the box stays where it is.
        tool_box->SetBounds(at.x, at.y, width, height);
        return;
    }
}

void c_tool_window_set::idle_tail()
{
    keep_with_main_window();
    if (!Application || !Application->Active())
        return;
    // One question to the window system per pass.
    int x = 0, y = 0;
    platform::backend* backend = platform::current_backend();
    if (!backend || !backend->pointer_position(x, y)) {
        POINT p{};
        GetCursorPos(&p);
        x = p.x;
        y = p.y;
    }
    bool left_down = false;
    // The button is asked about at most once a pass, and just when some window is ready to fold.
    bool left_asked = false;
    for (TToolForm* window : tool_windows) {
        if (!window->Visible())
            continue;
        const bool inside = x >= window->Left() && x < window->Left() + window->Width() && y >= window->Top() &&
                            y < window->Top() + window->Height();
        if (window->folded) {
            // A strip opens when the pointer touches the topmost screen row within its width. The
            // window stays at the folded top, above the edge, so it can fold again once the
            // pointer leaves.
            if (inside && y == 0) {
                window->folded = false;
                window->SetBounds(window->Left(), folded_top, window->unfolded_width, window->unfolded_height);
                window->SetFocus();
            }
            continue;
        }
        if (!window->auto_fold || inside || window->Top() > 0)
            continue;
        if (!left_asked) {
            left_down = backend && backend->async_key_down(1);
            left_asked = true;
        }
        // A held button may be dragging the window along the top edge, so folding waits for its
        // release.
        if (left_down)
            continue;
        const bool was_active = window->Active();
        // The full size has to be stored before the shrink, as unfolding reads it back. A window
        // of 300 x 400 at the top becomes 135 x 10; one 100 wide keeps its width.
        window->unfolded_width = window->Width();
        window->unfolded_height = window->Height();
        window->unfolded_top = window->Top();
        window->folded = true;
        window->SetBounds(window->Left(), folded_top, std::min(window->Width(), folded_max_width), folded_height);
        // If the folded window was active, the focus goes to the image window of the active view,
        // so that keys do not stay with a strip.
        if (was_active && ui_mgr)
            if (c_image_window* image_window = ui_mgr->find_window_of_view(active_view))
                image_window->SetFocus();
    }
}

TToolForm* c_tool_window_set::tool_option_host() const
{
    // The first match in list order wins, shown or not; the tool option window is the fallback.
    for (TToolForm* window : tool_windows)
        if (window->has_tool_option_tab())
            return window;
    return tool_option_window;
}

void c_tool_window_set::place_tool_option(TPanel* panel)
{
    if (!tool_option_window || panel == current_tool_option)
        return;
    if (current_tool_option)
        current_tool_option->SetParent(nullptr);
    current_tool_option = panel;
    if (!panel)
        return;
    TToolForm* host = tool_option_host();
    TWinControl* parent = host;
    for (int i = 0; i < host->tab_count(); ++i)
        if (host->tab(i).keyword == "tool_option")
            parent = host->tab(i).sheet;
    panel->SetAlign(alClient);
    panel->SetBevelOuter(bvNone);
    panel->SetParent(parent);
    panel->Show();
    // The tool option window grows, when the panel's lowest or rightmost
    // control would lie outside it (the bucket's panel is taller than the
    // window's first size), so that every option can be reached; it never
    // shrinks, and a folded window or a tab keeps its size.
    if (parent == tool_option_window && !tool_option_window->folded) {
        int right = 0, bottom = 0;
        for (int i = 0; i < panel->ControlCount(); ++i)
            if (const TControl* c = panel->Controls(i); c->Visible()) {
                right = std::max(right, c->Left() + c->Width());
                bottom = std::max(bottom, c->Top() + c->Height());
            }
        const int margin = 4;
        // The panel fills the window, so what it lacks is what the window must gain. A panel 180
        // high whose lowest control ends at 230 needs 230 + 4 - 180 = 54 more.
        const int wider = right + margin - panel->Width(), taller = bottom + margin - panel->Height();
        if (wider > 0 || taller > 0)
            tool_option_window->SetBounds(tool_option_window->Left(), tool_option_window->Top(),
                                          tool_option_window->Width() + std::max(wider, 0),
                                          tool_option_window->Height() + std::max(taller, 0));
    }
}

void c_tool_window_set::broadcast(const AnsiString& text, void* data, int value)
{
    // Hidden and closed windows are told too; retired ones have left the list and are not.
    for (TToolForm* window : tool_windows)
        window->on_notify(text, data, value);
}

void c_tool_window_set::delete_closed_layer_view()
{
    // Being hidden is not enough: hide_all_ui hides a window that is to come back, with closed
    // still false.
    if (!layer_view_window || !layer_view_window->closed || layer_view_window->Visible())
        return;
    // The list entry has to go before the delete, or the next idle pass would use a freed window.
    tool_windows.remove(layer_view_window);
    forget_window(layer_view_window);
    delete layer_view_window;
    layer_view_window = nullptr;
}

void c_tool_window_set::change_tool_box_width(int delta)
{
    if (tool_box)
        tool_box->SetWidth(tool_box->Width() + delta);
}

}  // namespace paint
