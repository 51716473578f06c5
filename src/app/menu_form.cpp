/*
 * Hands the keys, wheel turns, pen proximity and dropped files that reach this form on to the
 * active canvas view or the file-opening code. A move only sets a flag in WndProc; the idle
 * handler later writes the place to the layout config, so the handler must stay registered for as
 * long as the form lives. The close handlers save the layouts before they ask whether the program
 * may end.
 */
#include "app/menu_form.h"

#include <cstdint>

#include "app/accessors.h"
#include "app/image_window.h"
#include "app/app_registry.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "platform/user/drop_files.h"
#include "platform/user/messages.h"
#include "platform/vcl/application.h"
#include "platform/vcl/menu_bar.h"

namespace paint {

namespace {

constexpr const char* place_names[4] = {"main_form.form_left", "main_form.form_top", "main_form.form_width",
                                        "main_form.form_height"};
// A private message that is accepted and ignored.
constexpr UINT msg_ignored = 0x9001;

}  // namespace

TMenuForm::TMenuForm(TComponent* owner) : c_menu_window(owner)
{
    SetCaption("MenuForm");
    FormStyle = fsStayOnTop;
    SetBounds(Left(), Top(), 662, 36 + TMenuBar::bar_height);
    KeyPreview = true;
    // With no ui_mgr, can_close keeps the value it came with. The layouts are saved before
    // query_exit, so they are stored even if the exit is then refused.
    OnCloseQuery = [](TObject*, bool& can_close) {
        if (!ui_mgr)
            return;
        if (c_config_file* file = get_layout_config())
            ui_mgr->save_window_layouts(file);
        ui_mgr->query_exit(can_close);
    };
    OnClose = [](TObject*, TCloseAction&) {
        if (ui_mgr)
            ui_mgr->close_all_windows();
    };
    OnKeyDown = [](TObject*, WORD& key, TShiftState shift) {
        route_key_down(key, shift.bits());
        if (i_view_canvas* canvas = get_active_canvas_view())
            canvas->key_down(key, shift.bits());
    };
    OnKeyUp = [](TObject*, WORD& key, TShiftState shift) {
        route_key_up(key, shift.bits());
        if (i_view_canvas* canvas = get_active_canvas_view())
            canvas->key_up(key, shift.bits());
    };
    DragAcceptFiles(Handle(), TRUE);
    // The registered pointer is to a member of this form, so the destructor has to take it out
    // before the form's memory goes.
    idle_handler.kind = 3;
    services().add_idle_handler(&idle_handler);
}

TMenuForm::~TMenuForm()
{
    services().remove_idle_handler(&idle_handler);
    if (MenuForm == this)
        MenuForm = nullptr;
}

void TMenuForm::build_menu()
{
    // main_menu doubles as the "already built" mark; a second call would otherwise put a second
    // menu and bar on the form.
    if (main_menu)
        return;
    main_menu = new TMainMenu(this);
    menu = std::make_unique<TFuboMenu>();
    menu->build(this, main_menu, 0);
    menu_bar = new TMenuBar(this, main_menu);
}

void TMenuForm::restore_position()
{
    if (c_config_file* file = get_layout_config())
        load_position(file);
    // SetBounds sends WM_WINDOWPOSCHANGED, which sets the flag; clearing it afterwards keeps the
    // restored place from being written straight back.
    geometry_changed = false;
}

void TMenuForm::save_position()
{
    if (c_config_file* file = get_layout_config())
        save_position(file);
}

void TMenuForm::save_position(c_config_file* file)
{
    const int values[4] = {Left(), Top(), Width(), Height()};
    for (int i = 0; i < 4; ++i)
        file->set_int(place_names[i], values[i]);
}

void TMenuForm::load_position(c_config_file* file)
{
    int values[4] = {Left(), Top(), Width(), Height()};
    // The present bounds serve as defaults, so a key absent from the file leaves that side as it
    // is.
    for (int i = 0; i < 4; ++i)
        values[i] = file->get_int(place_names[i], values[i]);
    SetBounds(values[0], values[1], values[2], values[3]);
}

void TMenuForm::on_idle()
{
    // Dragging sends many position messages; saving here writes once per idle pass instead of once
    // per message.
    if (geometry_changed) {
        save_position();
        geometry_changed = false;
    }
    if (Caption() != "FuboPaint")
        SetCaption("FuboPaint");
}

void TMenuForm::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_WINDOWPOSCHANGED:
        geometry_changed = true;
        break;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of a WM_SYSCOMMAND parameter itself, so they are
        // masked off before the comparison.
        if ((message.WParam & 0xFFF0) == SC_MINIMIZE && Application) {
            Application->Minimize();
            return;
        }
        break;
    case WM_MOUSEWHEEL:
        // The wheel delta is signed: one notch back arrives as 0xFF88, which is -120 through
        // int16_t but 65416 without it.
        if (i_view_canvas* canvas = get_active_canvas_view())
            canvas->wheel(std::int16_t(HIWORD(message.WParam)));
        return;
    case WM_DROPFILES:
        SetFocus();
        open_dropped_file_names(reinterpret_cast<HDROP>(message.WParam));
        return;
    case WM_GETDLGCODE:
        c_menu_window::WndProc(message);
        // The base class runs first because it sets Result; the two flags are then added to its
        // answer.
        message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    case WT_PACKET:
        message.Result = 1;
        return;
    case WT_PROXIMITY:
        if (i_view_canvas* canvas = get_active_canvas_view())
            canvas->set_pen_in_proximity(LOWORD(std::uintptr_t(message.LParam)) != 0);
        break;
    case msg_ignored:
        return;
    default:
        break;
    }
    c_menu_window::WndProc(message);
}

}  // namespace paint
