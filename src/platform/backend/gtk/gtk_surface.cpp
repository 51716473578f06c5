/*
 * Runs one GTK window with a drawing area inside and turns its signals into input_event records
 * posted to the host. Pixels go the other way: present() copies the dirty parts into a backing
 * image and queues them, and on_draw paints from that image, asking with an expose event for what
 * it doesn't cover. client_ holds the client rectangle on the screen, and the configure and size
 * handlers post only what differs from it. Keys go to the host, while filter_key offers a key to
 * the input method and collects the text committed during that call.
 */
#include "platform/backend/gtk/gtk_surface.h"
#include "platform/backend/gtk/uri_list.h"

#include "platform/backend/gtk/gtk_input.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gtk {

namespace {

// What the window shows where no pixels have been presented yet: the
// desktop's usual face colour, until the window system paints.
constexpr double empty_grey = 240.0 / 255.0;

// The drawing area gets the pointer events, the toplevel the keys, focus and structure changes;
// each handler is connected to the widget that has its mask.
constexpr int pointer_events = GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                               GDK_SCROLL_MASK | GDK_PROXIMITY_IN_MASK | GDK_PROXIMITY_OUT_MASK;
constexpr int window_events = GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK |
                              GDK_STRUCTURE_MASK;

// GTK takes titles in UTF-8 only. Valid text comes back as it is; otherwise GLib makes a repaired
// copy, which is ours to free.
std::string valid_utf8(const std::string& text)
{
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(fixed);
    g_free(fixed);
    return result;
}

// GTK accepts no window size below 1, so a width of 0 becomes 1.
int clamp_size(int v) { return std::max(1, v); }

}  // namespace

// Every signal gets this object's address as its user data, so the surface must stay where it is
// until the destructor has disconnected them.
gtk_surface::gtk_surface(surface_host& host, surface_id id, const rect_i& client, const surface_style& style,
                         const std::string& title)
    : host_(host), id_(id), style_(style), client_(client)
{
    // A popup is left to us by the window manager: it takes no focus away
    // from the window it belongs to, which keeps the keys.
    window_ = gtk_window_new(style.popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    GtkWindow* w = GTK_WINDOW(window_);
    gtk_window_set_title(w, valid_utf8(title).c_str());
    // Static gravity: gtk_window_move places the client area, not the frame,
    // so a surface's position is its client origin whatever the decoration.
    gtk_window_set_gravity(w, GDK_GRAVITY_STATIC);
    gtk_window_set_decorated(w, !style.borderless);
    gtk_window_set_keep_above(w, style.stay_on_top);
    if (style.tool_window) {
        gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_skip_taskbar_hint(w, TRUE);
        gtk_window_set_skip_pager_hint(w, TRUE);
    }
    // Keeps GTK from painting the theme's background, since on_draw covers the whole area itself.
    gtk_widget_set_app_paintable(window_, TRUE);
    gtk_widget_add_events(window_, window_events);

    area_ = gtk_drawing_area_new();
    gtk_widget_add_events(area_, pointer_events);
    gtk_container_add(GTK_CONTAINER(window_), area_);

    g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(on_key), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    // Files dropped from a file manager come as a URI list.
    static const GtkTargetEntry uri_target[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    // With GTK_DEST_DEFAULT_ALL GTK checks the target, asks for the data and finishes the drag, so
    // on_drop only has to read what came.
    gtk_drag_dest_set(area_, GTK_DEST_DEFAULT_ALL, uri_target, 1, GDK_ACTION_COPY);
    g_signal_connect(area_, "drag-data-received", G_CALLBACK(on_drop), this);
    g_signal_connect(area_, "draw", G_CALLBACK(on_draw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(on_button), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(on_scroll), this);
    g_signal_connect(area_, "proximity-in-event", G_CALLBACK(on_proximity), this);
    g_signal_connect(area_, "proximity-out-event", G_CALLBACK(on_proximity), this);
    g_signal_connect(area_, "size-allocate", G_CALLBACK(on_size_allocate), this);
    // The handler needs the GdkWindow that the widget's default realize handler creates, so it has
    // to run after that one.
    g_signal_connect_after(area_, "realize", G_CALLBACK(on_area_realize), this);

    // Must exist before the area is realized below, because on_area_realize hands it the area's
    // GdkWindow.
    im_ = gtk_im_multicontext_new();
    g_signal_connect(im_, "commit", G_CALLBACK(on_commit), this);
    g_signal_connect(im_, "preedit-start", G_CALLBACK(on_preedit_start), this);
    g_signal_connect(im_, "preedit-end", G_CALLBACK(on_preedit_end), this);
    g_signal_connect(im_, "preedit-changed", G_CALLBACK(on_preedit_changed), this);

    apply_size(client.width(), client.height());
    gtk_window_move(w, client.left, client.top);
    gtk_widget_show(area_);
    // Realizing the area realizes its toplevel too, so both have a GdkWindow before the first
    // show.
    gtk_widget_realize(area_);
}

// The handlers are cut off before anything is destroyed, so GTK can't call back into a surface
// that is half gone. Destroying the toplevel takes the drawing area with it; the input method
// context and the backing image are released separately.
gtk_surface::~gtk_surface()
{
    dying_ = true;
    g_signal_handlers_disconnect_by_data(im_, this);
    gtk_im_context_set_client_window(im_, nullptr);
    g_object_unref(im_);
    g_signal_handlers_disconnect_by_data(area_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    if (backing_)
        cairo_surface_destroy(backing_);
}

void gtk_surface::on_area_realize(GtkWidget* area, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    GdkWindow* gw = gtk_widget_get_window(area);
    // Every pointer move reaches the window system: strokes need them all.
    gdk_window_set_event_compression(gw, FALSE);
    gdk_window_set_event_compression(gtk_widget_get_window(s->window_), FALSE);
    gtk_im_context_set_client_window(s->im_, gw);
    // A new GdkWindow starts without a cursor of its own, so the one set_cursor stored is applied
    // again.
    if (s->cursor_)
        gdk_window_set_cursor(gw, s->cursor_);
}

void gtk_surface::apply_size(int width, int height)
{
    GtkWindow* w = GTK_WINDOW(window_);
    if (style_.resizable) {
        // A request of 1 by 1 lets the user shrink the window almost to nothing; the size wanted
        // now comes from the resize below.
        gtk_widget_set_size_request(area_, 1, 1);
        gtk_window_set_resizable(w, TRUE);
    } else {
        // A fixed window takes the size its content asks for.
        gtk_widget_set_size_request(area_, clamp_size(width), clamp_size(height));
        gtk_window_set_resizable(w, FALSE);
    }
    gtk_window_set_default_size(w, clamp_size(width), clamp_size(height));
    gtk_window_resize(w, clamp_size(width), clamp_size(height));
}

void gtk_surface::show(bool visible)
{
    if (visible) {
        // A window manager may place a window afresh each time it is mapped, so the position is
        // asked for again on every show.
        gtk_window_move(GTK_WINDOW(window_), client_.left, client_.top);
        gtk_widget_show(window_);
    } else {
        gtk_widget_hide(window_);
    }
}

void gtk_surface::move(const rect_i& client)
{
    // Compared with the old client_, so this has to come before the assignment below. A move
    // without a change of size leaves GTK's sizing alone.
    if (client.width() != client_.width() || client.height() != client_.height())
        apply_size(client.width(), client.height());
    // Stored without waiting for GTK's answer: when the window ends up as asked, on_configure and
    // on_size_allocate find nothing new and post nothing.
    client_ = client;
    gtk_window_move(GTK_WINDOW(window_), client.left, client.top);
}

void gtk_surface::set_title(const std::string& title)
{
    gtk_window_set_title(GTK_WINDOW(window_), valid_utf8(title).c_str());
}

void gtk_surface::set_owner(const gtk_surface* owner)
{
    // A null owner ends the relation to an earlier one.
    gtk_window_set_transient_for(GTK_WINDOW(window_), owner ? GTK_WINDOW(owner->window_) : nullptr);
}

void gtk_surface::client_origin(int& x, int& y)
{
    // The stored rectangle is the answer while the area has no GdkWindow; otherwise GDK's position
    // replaces it.
    x = client_.left;
    y = client_.top;
    if (GdkWindow* gw = gtk_widget_get_window(area_))
        gdk_window_get_origin(gw, &x, &y);
}

// The offsets are the client origin minus the frame's origin: a client area at 104, 130 in a frame
// at 100, 100 gives 4 and 30. A borderless window has 0 and 0. An unmapped one has no frame to
// measure yet, so the host guesses; a measured frame is handed to the host with remember_frame.
void gtk_surface::frame_offsets(int& left, int& top)
{
    left = top = 0;
    if (style_.borderless)
        return;
    GdkWindow* toplevel = gtk_widget_get_window(window_);
    if (!toplevel || !gtk_widget_get_mapped(window_)) {
        host_.guess_frame(left, top);
        return;
    }
    GdkRectangle frame;
    gdk_window_get_frame_extents(toplevel, &frame);
    int x, y;
    client_origin(x, y);
    left = x - frame.x;
    top = y - frame.y;
    host_.remember_frame(left, top);
}

// Takes over the dirty parts of a client image of width by height pixels. The stride is in bytes
// and must hold at least width * 4. The pixels are copied before the call returns, so the caller
// keeps its buffer and may reuse it.
void gtk_surface::present(const std::uint32_t* pixels, int width, int height, int stride,
                          const std::vector<rect_i>& dirty)
{
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4)
        return;
    if (!backing_ || cairo_image_surface_get_width(backing_) != width ||
        cairo_image_surface_get_height(backing_) != height) {
        // The window system's client size changed: keep what overlaps so that
        // a partial present after a resize still shows the old rest.
        cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        if (cairo_surface_status(fresh) != CAIRO_STATUS_SUCCESS) {
            // Larger than an image can be (32767 pixels a side) or no memory:
            // the window keeps what it showed.
            cairo_surface_destroy(fresh);
            return;
        }
        cairo_t* cr = cairo_create(fresh);
        cairo_set_source_rgb(cr, empty_grey, empty_grey, empty_grey);
        cairo_paint(cr);
        if (backing_) {
            // The old image goes over the grey at the origin: growing from 100 by 100 to 150 by
            // 100 keeps the 100 old columns and leaves 50 grey ones for the dirty rectangles to
            // fill.
            cairo_set_source_surface(cr, backing_, 0, 0);
            cairo_paint(cr);
            cairo_surface_destroy(backing_);
        }
        cairo_destroy(cr);
        backing_ = fresh;
    }
    // Cairo wants a flush before its pixels are written directly and a mark-dirty call afterwards;
    // without them it may work with stale contents.
    cairo_surface_flush(backing_);
    auto* dst = cairo_image_surface_get_data(backing_);
    int dst_stride = cairo_image_surface_get_stride(backing_);
    auto* src = reinterpret_cast<const unsigned char*>(pixels);
    for (const rect_i& r : dirty) {
        // CAIRO_FORMAT_RGB24 is 32-bit native-endian xRGB: B, G, R, X in
        // memory on this machine, the window system's own layout.
        int left = std::max(r.left, 0), top = std::max(r.top, 0);
        int right = std::min(r.right, width), bottom = std::min(r.bottom, height);
        // A rectangle outside the image turns inside out when clipped: columns 50 to 60 in a width
        // of 40 become 50 to 40. Let through, the negative width would be a huge byte count for
        // memcpy.
        if (left >= right || top >= bottom)
            continue;
        for (int y = top; y < bottom; ++y)
            std::memcpy(dst + y * dst_stride + left * 4, src + static_cast<std::ptrdiff_t>(y) * stride + left * 4,
                        static_cast<std::size_t>(right - left) * 4);
        cairo_surface_mark_dirty_rectangle(backing_, left, top, right - left, bottom - top);
        gtk_widget_queue_draw_area(area_, left, top, right - left, bottom - top);
        queued_draw_ = true;
    }
    // The program has painted, so on_draw may ask again if something is still uncovered.
    expose_posted_ = false;
}

// Draws at once what present() has queued. If on_draw has run since then, the flag is already
// cleared and there is nothing to do. A window that can't be seen is left alone.
void gtk_surface::show_presented()
{
    if (!queued_draw_)
        return;
    queued_draw_ = false;
    GdkWindow* w = gdk_window();
    if (!w || !gdk_window_is_viewable(w))
        return;
    // The frame clock would draw the queued areas at its next frame, which
    // waits for the main loop: a program busy with the next piece of work
    // would leave them off the screen until then.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(w, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

gboolean gtk_surface::on_draw(GtkWidget*, cairo_t* cr, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    s->queued_draw_ = false;
    int w = gtk_widget_get_allocated_width(s->area_);
    int h = gtk_widget_get_allocated_height(s->area_);
    int bw = s->backing_ ? cairo_image_surface_get_width(s->backing_) : 0;
    int bh = s->backing_ ? cairo_image_surface_get_height(s->backing_) : 0;
    // The source operator writes the pixels as they are, without blending them with what is there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The window can be larger than the last image, for instance while the user widens it. With an
    // image of 300 by 200 in an area of 400 by 200, the expose asks for the 100 columns from x =
    // 300.
    if (w > bw || h > bh) {
        cairo_set_source_rgb(cr, empty_grey, empty_grey, empty_grey);
        cairo_paint(cr);
        // One request at a time: until present() has copied an answer, further draws post no more
        // exposes.
        if (!s->expose_posted_) {
            // Growth in both directions leaves an L-shaped gap that one rectangle can't describe,
            // so the whole area is asked for, as it is when there is no image yet.
            if (bw == 0 || bh == 0 || (w > bw && h > bh))
                s->post_expose(0, 0, w, h);
            else if (w > bw)
                s->post_expose(bw, 0, w - bw, h);
            else
                s->post_expose(0, bh, w, h - bh);
            s->expose_posted_ = true;
        }
    }
    if (s->backing_) {
        cairo_set_source_surface(cr, s->backing_, 0, 0);
        // Only the image's own rectangle is filled: with the source operator a plain paint would
        // also wipe out the grey beyond the image.
        cairo_rectangle(cr, 0, 0, bw, bh);
        cairo_fill(cr);
    }
    return TRUE;
}

void gtk_surface::post_expose(int x, int y, int width, int height)
{
    input_event e;
    e.kind = input_kind::expose;
    e.surface = id_;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.time = host_.stamp(0);
    host_.post(std::move(e));
}

gboolean gtk_surface::on_map(GtkWidget*, GdkEvent*, gpointer self)
{
    // A window that comes on the screen is painted whole.
    auto* s = static_cast<gtk_surface*>(self);
    s->post_expose(0, 0, gtk_widget_get_allocated_width(s->area_), gtk_widget_get_allocated_height(s->area_));
    return FALSE;
}

// Fills in what presses, moves and wheel events share. It may itself post a pen_proximity event,
// so the caller posts the returned event afterwards and the host hears of the pen's arrival before
// its first press or move.
input_event gtk_surface::pointer_event(input_kind kind, const GdkEvent* e, double x, double y, double x_root,
                                       double y_root, unsigned state)
{
    input_event ev;
    ev.kind = kind;
    ev.surface = id_;
    // Floor and not a bare cast: during a drag the pointer can be left of or above the area, and
    // -0.5 belongs to pixel -1, where a cast would give 0.
    ev.x = static_cast<int>(std::floor(x));
    ev.y = static_cast<int>(std::floor(y));
    ev.screen_x = static_cast<int>(std::floor(x_root));
    ev.screen_y = static_cast<int>(std::floor(y_root));
    ev.modifiers = modifiers_from_state(state);
    ev.pen = pen_from_event(e);
    ev.time = host_.stamp(gdk_event_get_time(e));
    // Proximity as the tablet driver expects it even where the X server
    // sends no proximity events: the pen is near from its first event and
    // gone once the mouse moves the pointer again.
    bool& near = host_.pen_near();
    // A device that is neither pen nor mouse leaves the flag as it is.
    if (ev.pen.present && !near)
        post_pen_proximity(e, ev.pen, true);
    else if (!ev.pen.present && near && is_mouse_event(e))
        post_pen_proximity(e, ev.pen, false);
    return ev;
}

void gtk_surface::post_pen_proximity(const GdkEvent* e, const pen_state& pen, bool in)
{
    input_event p;
    p.kind = input_kind::pen_proximity;
    p.surface = id_;
    p.pen = pen;
    // When a mouse event ends the proximity, the state passed in has no pen, yet the event is
    // about one. So presence is set here, and the pressure is 0 in both directions.
    p.pen.present = true;
    p.pen.in_proximity = in;
    p.pen.pressure = 0;
    p.time = host_.stamp(gdk_event_get_time(e));
    double x = 0, y = 0, xr = 0, yr = 0;
    // GDK's own proximity events carry no coordinates, and the four fields then keep their initial
    // values. A proximity derived from a press or a move gets that event's place.
    if (gdk_event_get_coords(e, &x, &y) && gdk_event_get_root_coords(e, &xr, &yr)) {
        p.x = static_cast<int>(std::floor(x));
        p.y = static_cast<int>(std::floor(y));
        p.screen_x = static_cast<int>(std::floor(xr));
        p.screen_y = static_cast<int>(std::floor(yr));
    }
    // Set here for both ways in, so after a real proximity event pointer_event doesn't post a
    // second one.
    host_.pen_near() = in;
    host_.post(std::move(p));
}

gboolean gtk_surface::on_button(GtkWidget*, GdkEventButton* e, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    // GTK's own double and triple clicks are not passed on: the window
    // system tells double clicks by its own rule from the plain presses.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE)
        return TRUE;
    unsigned bit = button_state_bit(e->button);
    // Buttons above 3, such as side buttons, have no bit and end here without an event.
    if (!bit)
        return TRUE;
    bool down = e->type == GDK_BUTTON_PRESS;
    // GDK reports the state before the event; the window system wants it
    // after, as in the key flags of a button message.
    unsigned state = down ? (e->state | bit) : (e->state & ~bit);
    input_event ev = s->pointer_event(down ? input_kind::mouse_down : input_kind::mouse_up,
                                      reinterpret_cast<GdkEvent*>(e), e->x, e->y, e->x_root, e->y_root, state);
    ev.button = static_cast<int>(e->button);
    s->host_.post(std::move(ev));
    return TRUE;
}

gboolean gtk_surface::on_motion(GtkWidget*, GdkEventMotion* e, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    // A move changes no button, so GDK's state already fits.
    s->host_.post(s->pointer_event(input_kind::mouse_move, reinterpret_cast<GdkEvent*>(e), e->x, e->y, e->x_root,
                                   e->y_root, e->state));
    return TRUE;
}

gboolean gtk_surface::on_scroll(GtkWidget*, GdkEventScroll* e, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    // wheel_rest_ carries the fraction of a smooth scroll to the next event. A result of 0 means
    // sideways scrolling or less than one unit so far, and nothing is posted.
    int delta = wheel_delta(e, s->wheel_rest_);
    if (delta == 0)
        return TRUE;
    input_event ev = s->pointer_event(input_kind::wheel, reinterpret_cast<GdkEvent*>(e), e->x, e->y, e->x_root,
                                      e->y_root, e->state);
    ev.delta = delta;
    s->host_.post(std::move(ev));
    return TRUE;
}

gboolean gtk_surface::on_proximity(GtkWidget*, GdkEventProximity* e, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    auto* ev = reinterpret_cast<GdkEvent*>(e);
    s->post_pen_proximity(ev, pen_from_event(ev), e->type == GDK_PROXIMITY_IN);
    return TRUE;
}

gboolean gtk_surface::on_key(GtkWidget*, GdkEventKey* e, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    s->host_.key_event(*s, e);
    // Keys are the window system's alone: no GTK mnemonics or bindings.
    return TRUE;
}

gboolean gtk_surface::on_focus(GtkWidget*, GdkEventFocus* e, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    if (s->dying_)
        return FALSE;
    bool in = e->in != 0;
    // Remembered even while the input method is off, so that enable_input_method can give it the
    // focus straight away when it is switched on.
    s->im_focused_ = in;
    if (s->im_enabled_) {
        if (in)
            gtk_im_context_focus_in(s->im_);
        else
            gtk_im_context_focus_out(s->im_);
    }
    input_event ev;
    ev.kind = input_kind::activated;
    ev.surface = s->id_;
    ev.focus = in;
    ev.time = s->host_.stamp(0);
    s->host_.post(std::move(ev));
    return FALSE;
}

void gtk_surface::minimize()
{
    // Marks the coming state change as the program's own, for which on_window_state posts no
    // minimized event.
    minimizing_ = true;
    gtk_window_iconify(GTK_WINDOW(window_));
}

gboolean gtk_surface::on_window_state(GtkWidget*, GdkEventWindowState* e, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    if (!(e->changed_mask & GDK_WINDOW_STATE_ICONIFIED))
        return FALSE;
    bool iconified = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    bool by_program = s->minimizing_;
    // The mark serves for one change of the iconified bit, in either direction; a later minimizing
    // by the user is reported again.
    s->minimizing_ = false;
    if (iconified && !by_program) {
        input_event ev;
        ev.kind = input_kind::minimized;
        ev.surface = s->id_;
        ev.time = s->host_.stamp(0);
        s->host_.post(std::move(ev));
    }
    return FALSE;
}

void gtk_surface::on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data, guint, guint,
                          gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    const guchar* raw = gtk_selection_data_get_data(data);
    gint length = gtk_selection_data_get_length(data);
    if (!raw || length <= 0)
        return;
    std::vector<std::string> paths = decode_uri_list(std::string(reinterpret_cast<const char*>(raw), std::size_t(length)));
    if (paths.empty())
        return;
    input_event ev;
    ev.kind = input_kind::files_dropped;
    ev.surface = s->id_;
    ev.x = x;
    ev.y = y;
    // All paths travel in one string, with a newline after each, the last one included.
    for (const std::string& p : paths)
        ev.text += p + "\n";
    ev.time = s->host_.stamp(0);
    s->host_.post(std::move(ev));
}

gboolean gtk_surface::on_delete(GtkWidget*, GdkEvent*, gpointer self)
{
    // The window system decides whether the window closes.
    auto* s = static_cast<gtk_surface*>(self);
    input_event ev;
    ev.kind = input_kind::close_request;
    ev.surface = s->id_;
    ev.time = s->host_.stamp(0);
    s->host_.post(std::move(ev));
    // TRUE keeps GTK from its default answer, which is to destroy the window.
    return TRUE;
}

gboolean gtk_surface::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    // The position of an unmapped window says nothing about where it will appear, and it must not
    // replace the one in client_ that show() asks for.
    if (s->dying_ || !gtk_widget_get_mapped(s->window_))
        return FALSE;
    int x, y;
    s->client_origin(x, y);
    if (x != s->client_.left || y != s->client_.top) {
        int w = s->client_.width(), h = s->client_.height();
        // Only the position is taken over here, with the old size; on_size_allocate looks after
        // the size.
        s->client_ = {x, y, x + w, y + h};
        input_event ev;
        ev.kind = input_kind::moved;
        ev.surface = s->id_;
        ev.x = ev.screen_x = x;
        ev.y = ev.screen_y = y;
        ev.time = s->host_.stamp(0);
        s->host_.post(std::move(ev));
    }
    if (!s->style_.borderless) {
        int left, top;
        // Called for its side effect, not for the two numbers: it measures the frame and passes it
        // to the host.
        s->frame_offsets(left, top);
    }
    return FALSE;
}

void gtk_surface::on_size_allocate(GtkWidget*, GdkRectangle* a, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    if (s->dying_ || !gtk_widget_get_mapped(s->window_))
        return;
    // The same size means an allocation that changed nothing, or the result of the program's own
    // move().
    if (a->width == s->client_.width() && a->height == s->client_.height())
        return;
    s->client_.right = s->client_.left + a->width;
    s->client_.bottom = s->client_.top + a->height;
    input_event ev;
    ev.kind = input_kind::resized;
    ev.surface = s->id_;
    ev.width = a->width;
    ev.height = a->height;
    ev.time = s->host_.stamp(0);
    s->host_.post(std::move(ev));
}

// The cursor is stored without taking a reference, so it has to live as long as the surface may
// apply it. Null gives the area its parent window's cursor.
void gtk_surface::set_cursor(GdkCursor* cursor)
{
    cursor_ = cursor;
    if (GdkWindow* gw = gtk_widget_get_window(area_))
        gdk_window_set_cursor(gw, cursor);
}

void gtk_surface::focus()
{
    // GTK's present call would also show a hidden window, which asking for the focus must not do.
    if (!gtk_widget_get_mapped(window_))
        return;
    GdkWindow* gw = gtk_widget_get_window(window_);
    // Window managers may refuse the focus to a request that looks older than the user's last
    // action, so the time of that action goes along.
    guint32 time = gdk_x11_display_get_user_time(gdk_window_get_display(gw));
    gtk_window_present_with_time(GTK_WINDOW(window_), time ? time : GDK_CURRENT_TIME);
}

void gtk_surface::enable_input_method(bool enabled)
{
    if (enabled == im_enabled_)
        return;
    im_enabled_ = enabled;
    if (!enabled) {
        // The reset drops an unfinished composition. preedit_ is then cleared by hand, so it can't
        // stay set if the context sends no preedit-end.
        gtk_im_context_reset(im_);
        gtk_im_context_focus_out(im_);
        preedit_ = false;
    } else if (im_focused_) {
        gtk_im_context_focus_in(im_);
    }
}

void gtk_surface::set_text_caret(const rect_i& caret)
{
    GdkRectangle r{caret.left, caret.top, caret.width(), caret.height()};
    // The rectangle is relative to the area's GdkWindow, which on_area_realize gave the context;
    // input methods place their candidate list by it.
    gtk_im_context_set_cursor_location(im_, &r);
}

// Offers one key to the input method. committed receives the text it produced during this call,
// composing tells whether the key was part of a real composition, and the result is whether the
// method took the key. With the input method off, the outputs are empty and false.
bool gtk_surface::filter_key(GdkEventKey* e, std::string& committed, bool& composing)
{
    committed.clear();
    composing = false;
    if (!im_enabled_)
        return false;
    // GTK's own context turns Ctrl+Shift+U into a code-point entry that
    // would swallow the next keys; with Ctrl held keys are shortcuts there.
    const char* id = gtk_im_multicontext_get_context_id(GTK_IM_MULTICONTEXT(im_));
    // A context that names no method yet is treated as GTK's own.
    bool plain = !id || std::strcmp(id, "gtk-im-context-simple") == 0;
    simple_ = plain;
    if (plain && (e->state & GDK_CONTROL_MASK))
        return false;
    // Kept from before the call, because the key that ends a composition clears preedit_ on the
    // way: before is then true, preedit_ false, and the key still counts as composing.
    bool before = preedit_;
    // While this is set, on_commit gathers text in filtered_text_ and posts no event, so the text
    // comes back with its key.
    filtering_ = true;
    preedit_changed_ = false;
    filtered_text_.clear();
    bool took = gtk_im_context_filter_keypress(im_, e) != FALSE;
    filtering_ = false;
    committed = std::move(filtered_text_);
    // A string that has been moved from has unspecified contents, so it is emptied explicitly.
    filtered_text_.clear();
    // GTK's own context only composes dead keys and compose sequences: those
    // are keys of the window's like any other, each with its own key events.
    // A real input method's composition hides the keys from the window.
    composing = !plain && (before || preedit_ || preedit_changed_);
    return took;
}

void gtk_surface::on_commit(GtkIMContext*, gchar* text, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    if (s->filtering_) {
        // One key can cause several commits; they are joined in the order they come.
        s->filtered_text_ += text;
        return;
    }
    // A commit outside a key press: a candidate chosen with the mouse, or an
    // input method that answers later.
    input_event ev;
    ev.kind = input_kind::text;
    ev.surface = s->id_;
    ev.text = text;
    ev.time = s->host_.stamp(0);
    s->host_.post(std::move(ev));
}

void gtk_surface::on_preedit_start(GtkIMContext*, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    s->preedit_ = true;
    // Set along with preedit_, since a composition that starts and ends within one key leaves
    // preedit_ as it was; only this flag shows filter_key that there was one.
    s->preedit_changed_ = true;
}

void gtk_surface::on_preedit_end(GtkIMContext*, gpointer self)
{
    auto* s = static_cast<gtk_surface*>(self);
    s->preedit_ = false;
    s->preedit_changed_ = true;
}

void gtk_surface::on_preedit_changed(GtkIMContext*, gpointer self)
{
    // A change of the composed text neither starts nor ends a composition, so preedit_ stays as it
    // is.
    static_cast<gtk_surface*>(self)->preedit_changed_ = true;
}

}  // namespace platform::gtk
