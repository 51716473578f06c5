/*
 * Builds and takes down a canvas control together with its editing view, and forwards the
 * application's calls to them. Construction points holder, control and canvas view at one another,
 * so each can be reached from the others. Without a window the control and canvas view stay null,
 * so the forwarding methods test for that and fall back to zero, false, null or an empty string.
 */
#include "views/view_holder.h"

#include "brush/tablet/stroke_stabiliser.h"
#include "image/document/pic.h"
#include "ui/window_manager.h"
#include "views/canvas_control.h"
#include "views/canvas_view.h"

namespace paint {

c_view::c_view(Pic* picture, bool no_window) : pic(picture)
{
    serial = ui_mgr ? ui_mgr->next_view_serial() : 0;
    if (no_window)
        return;
    control = new TCUI();
    control->holder = this;
    add_view_to_window(this);
    canvas_view = new CanvasView(control, control->Canvas(), picture);
    canvas_view->holder = this;
    control->canvas_view = canvas_view;
    control->picture = picture;
    // Comes last, when the control already has its canvas view and picture to resize with.
    control->on_resized();
}

c_view::~c_view()
{
    if (control) {
        // Out of its window first: no paint may reach the view below.
        control->SetParent(nullptr);
        // The control outlives the canvas view by a few lines, so its pointer is cleared before
        // the view is deleted.
        control->canvas_view = nullptr;
    }
    // Fetched now because the pointer is stored in the canvas view, which is deleted before the
    // tablet.
    c_tablet* tablet = canvas_view ? canvas_view->tablet : nullptr;
    delete canvas_view;
    canvas_view = nullptr;
    delete tablet;
    delete control;
    control = nullptr;
}

CanvasView* c_view::get_canvas_view(const c_view* view) { return view ? view->canvas_view : nullptr; }
Pic* c_view::get_picture(const c_view* view) { return view ? view->pic : nullptr; }
double c_view::get_angle(const c_view* view) { return view && view->canvas_view ? view->canvas_view->angle : 0.0; }
int c_view::get_mirror_h(const c_view* view) { return view && view->canvas_view ? view->canvas_view->mirror_h : 0; }

void c_view::set_cursor(int cursor)
{
    if (control)
        control->Cursor = cursor;
    set_view_window_cursor(this, cursor);
}

void c_view::render_step(int* budget, bool* done)
{
    if (!canvas_view)
        return;
    canvas_view->render_idle(budget, done);
    if (canvas_view->pic && canvas_view->linked_view)
        services().sync_linked_view(canvas_view, canvas_view->linked_view);
}

void c_view::link_sub_view(PicView* view, PicView* other)
{
    if (!view)
        return;
    view->linked_view = other;
    services().sync_linked_view(view, other);
}

TControl* c_view::canvas_control() { return control; }
CPicture* c_view::picture() { return pic; }

void c_view::set_tool(short tool)
{
    if (canvas_view)
        canvas_view->set_tool(tool);
}

short c_view::tool() const { return canvas_view ? canvas_view->tool : 0; }

i_document_view* c_view::linked_view()
{
    auto* linked = canvas_view ? dynamic_cast<CanvasView*>(canvas_view->linked_view) : nullptr;
    return linked ? linked->holder : nullptr;
}

// Unlike link_sub_view this does not sync at once; the next render_step does. A null view, or one
// that is not a c_view, clears the link.
void c_view::set_linked_view(i_document_view* view)
{
    if (canvas_view)
        canvas_view->linked_view = get_canvas_view(dynamic_cast<c_view*>(view));
}

bool c_view::fast_draw() const { return canvas_view && canvas_view->fast_draw; }
bool c_view::left_held() const { return canvas_view && canvas_view->left_held; }

AnsiString c_view::mode_hint() const
{
    return canvas_view && canvas_view->ui_mode ? canvas_view->ui_mode->hint_text() : AnsiString();
}
int c_view::height() const { return canvas_view ? canvas_view->height : 0; }
// A reference must bind to something, so without a canvas view callers get this holder's own spare
// field.
int& c_view::ants_row() { return canvas_view ? canvas_view->ants_row : no_ants_row_; }

void c_view::key_down(int key, unsigned)
{
    if (canvas_view)
        canvas_view->key_down(key);
}

void c_view::key_up(int key, unsigned)
{
    if (canvas_view)
        canvas_view->key_up(key);
}

}  // namespace paint
