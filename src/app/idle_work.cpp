// The idle pass: every piece of background work runs here, on the user-
// interface thread, each step with its share of a time budget; and the
// autosave of the active picture, the first step of every pass.
#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/tool_box.h"
#include "app/tool_form.h"
#include "app/tool_windows.h"
#include "brush/engine/brush_engine.h"
#include "foundation/app_globals.h"
#include "foundation/debug_print.h"
#include "foundation/settings/setting_values.h"
#include "foundation/streams/safe_save.h"
#include "foundation/tool_kinds.h"
#include "image/document/pic.h"
#include "image/document/pic_thumbnails.h"
#include "image/filter/filter.h"
#include "image/undo/undo_spill.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/vcl/application.h"
#include "tools/tool_data.h"
#include "ui/control_bases.h"
#include "ui/tab_set.h"
#include "ui/window_manager.h"
#include "views/pic_view.h"
#include "views/modal_form.h"
#include "views/view_holder.h"

namespace paint {

namespace {

// The idle handlers and controls share their own allowance: past 10 ms in
// that phase the pass stops and asks for another.
constexpr std::uint32_t handler_phase_ms = 10;

// Calls each element of a registry that is still registered; a call may
// unregister others. Stops and asks for another pass once the phase's time
// is up. Whether an element is still registered is known without a search,
// so a pass over many controls (a layer list of thousands of rows) costs in
// step with their number.
template <class T, class Call>
bool run_idle_list(const registry_list<T>& registry, std::uint32_t phase_start, bool& done, Call call)
{
    for (T* element : registry.snapshot()) {
        if (timeGetTime() - phase_start > handler_phase_ms) {
            done = false;
            return false;
        }
        if (registry.contains(element))
            call(element);
    }
    return true;
}

// The engine's idle steps take their done flag as a byte.
template <class Step>
void with_byte_done(bool& done, Step step)
{
    std::uint8_t flag = done ? 1 : 0;
    step(flag);
    if (!flag)
        done = false;
}

bool ends_with_psd(const AnsiString& name)
{
    const std::string& s = name.str();
    return s.size() >= 4 && AnsiString(s.substr(s.size() - 4)).LowerCase() == ".psd";
}

}  // namespace

AnsiString autosave_file_name(const CPicture* picture)
{
    if (picture->file_name.IsEmpty())
        return "auto_save.psd";
    // The open command picks its reader by extension: the name must say
    // that the file holds PSD data.
    AnsiString name = "auto_save_" + picture->file_name;
    if (!ends_with_psd(name))
        name += ".psd";
    return name;
}

void c_paint_app::autosave(CPicture* picture, picture_writer write)
{
    if (!picture || autosave_minutes == 0)
        return;
    if (auto* pic = dynamic_cast<Pic*>(picture); pic && pic->edit_owner)
        return;
    const std::uint32_t now = timeGetTime();
    if (!picture_has_changes(picture)) {
        picture->autosave_stamp = now;
        return;
    }
    if (i_view_canvas* canvas = get_active_canvas_view(); canvas && canvas->pen_in_proximity())
        return;
    if (now - picture->autosave_stamp <= std::uint32_t(autosave_minutes) * 60000u)
        return;
    // The stamp moves first: a write that fails is tried again one interval
    // later, not on every pass.
    picture->autosave_stamp = now;
    const AnsiString folder = get_app_dir() + "/auto_save";
    if (!DirectoryExists(folder))
        ForceDirectories(folder);
    const AnsiString path = folder + "/" + autosave_file_name(picture);
    // The new copy is written beside the last good one and replaces it only
    // when complete; a failed write leaves no partial file behind.
    AnsiString working;
    bool written = false;
    try {
        c_write_stream_temp file(path);
        working = file.working_path;
        written = write(picture, file.get_stream()) == 1 && file.commit();
    } catch (...) {
        if (!working.IsEmpty())
            DeleteFile(working);
        throw;
    }
    if (!written) {
        DeleteFile(working);
        throw Exception("autosave failed: " + path, "app.autosave");
    }
    debug_print("saved");
}

void c_paint_app::idle(bool& done)
{
    autosave(get_active_picture());
    // Deferred messages run outside the handlers that posted them; one that
    // a running message queues runs in this pass too.
    while (app_messages.size() > 0) {
        c_app_message* message = app_messages[0];
        app_messages.remove(message);
        message->execute();
        delete message;
    }
    // While the free-transform dialog runs it alone is fed.
    if (free_transform_form) {
        free_transform_form->idle_step(&done);
        return;
    }
    // The tool box takes its steps here once it exists.
    const std::uint32_t pass_start = timeGetTime();
    // Nothing else runs while a stroke or an interactive edit holds the
    // active picture.
    Pic* picture = get_active_pic();
    if (picture && picture->edit_owner)
        return;
    // A key released while a dialog or another program had the keyboard
    // never reached the image window's key routing; the poll lends or
    // takes back the temporary tool from what the keyboard says now.
    if (tool_data)
        tool_data->poll_keys();
    for (i_document_view* view : closed_views)
        delete view;
    closed_views.resize(0);
    for (CPicture* closed : closed_pictures)
        delete closed;
    closed_pictures.resize(0);

    // The budgeted steps share 45 ms; dragging with the move tool redraws
    // large areas and gets 300.
    std::int32_t budget = get_current_tool() == tool_move ? 300 : 45;
    if (preview_filter) {
        bool finished = true;
        preview_filter->preview_step(budget, finished);
        if (!finished)
            done = false;
    }
    budget += 10;
    if (BrushEngine* engine = get_app_brush_engine())
        engine->reload_pressure_curves();
    // The active view's holder renders it, then a linked view follows it.
    PicView* active = picture_view_of(active_view);
    if (auto* holder = dynamic_cast<c_view*>(active_view))
        holder->render_step(&budget, &done);
    else if (active)
        active->render_idle(&budget, &done);
    // Every view of the active picture, the active one again among them.
    const ptrvector<i_document_view> views = open_views;
    for (i_document_view* view : views) {
        if (budget <= 0)
            break;
        if (active_view && view->picture() == active_view->picture())
            if (PicView* other = picture_view_of(view))
                other->render_idle(&budget, &done);
    }
    if (c_temp_files* spill = get_temp_files())
        with_byte_done(done, [&](std::uint8_t& flag) { spill->idle_write(budget, flag); });
    // The navigators while budget remains, then the sub-views.
    for (const ptrvector<c_navi_ui>* list : {&navi_ctrls, &sub_view_ctrls}) {
        const ptrvector<c_navi_ui> controls = *list;
        for (c_navi_ui* control : controls) {
            if (budget <= 0)
                break;
            if (list->contains(control) && control->has_window())
                control->render_step(&budget, &done);
        }
    }
    if (picture) {
        picture->idle_work(pass_start + 100);
        if (budget > 0)
            with_byte_done(done, [&](std::uint8_t& flag) { update_layer_thumbnails(picture, budget, flag, 2); });
    }
    if (active && Application && Application->Active() && active->ants_row < active->height) {
        active->render_next_rows(selection_phase);
        if (active->ants_row < active->height)
            done = false;
    }
    // The tool box follows the commands; the layer window's panel updates;
    // a closed layer view window goes.
    if (tool_window_set) {
        if (tool_window_set->tool_box)
            tool_window_set->tool_box->refresh();
        if (tool_window_set->layer_window)
            tool_window_set->layer_window->idle_update();
        tool_window_set->delete_closed_layer_view();
    }

    const std::uint32_t phase_start = timeGetTime();
    const bool in_time =
        run_idle_list(idle_handlers, phase_start, done,
                      [&](c_idle_handler* handler) {
                          if (handler->kind == 3)
                              handler->idle_step(budget, done);
                      }) &&
        run_idle_list(idle_win_controls, phase_start, done, [](sgui::TWinControl2* c) { c->on_idle(); });
    if (in_time)
        run_idle_list(idle_graphic_controls, phase_start, done, [](sgui::TGraphicControl2* c) { c->on_idle(); });
    idle_tail();
    if (ui_mgr)
        ui_mgr->delete_pending();
}

}  // namespace paint
