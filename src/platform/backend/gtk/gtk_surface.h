// One top-level surface on the desktop: a GTK window whose only child is a
// drawing area that shows the surface's pixels and takes the pointer. Used
// by the desktop backend only.
#pragma once

#include "platform/backend/backend.h"

#include <gtk/gtk.h>

#include <string>

namespace platform::gtk {

class gtk_surface;

// What a surface needs from the backend that owns it.
class surface_host {
public:
    virtual ~surface_host() = default;
    virtual void post(input_event e) = 0;
    // The program time of an event stamped by the X server (0: now).
    virtual std::uint32_t stamp(std::uint32_t device_ms) = 0;
    // Keys are the backend's: it knows the layout and the keys held.
    virtual void key_event(gtk_surface& s, GdkEventKey* e) = 0;
    // Distance from frame to client last measured on a decorated window,
    // for windows that are not yet on the screen.
    virtual void remember_frame(int left, int top) = 0;
    virtual void guess_frame(int& left, int& top) = 0;
    // Whether a pen is near the tablet, shared by every surface.
    virtual bool& pen_near() = 0;
};

class gtk_surface {
public:
    gtk_surface(surface_host& host, surface_id id, const rect_i& client, const surface_style& style,
                const std::string& title);
    ~gtk_surface();
    gtk_surface(const gtk_surface&) = delete;
    gtk_surface& operator=(const gtk_surface&) = delete;

    surface_id id() const { return id_; }
    void show(bool visible);
    void move(const rect_i& client);
    void set_title(const std::string& title);
    // Keeps the window above its owner's as the window manager does for a
    // dialog; null removes the owner.
    void set_owner(const gtk_surface* owner);
    void frame_offsets(int& left, int& top);
    void present(const std::uint32_t* pixels, int width, int height, int stride, const std::vector<rect_i>& dirty);
    // Draws what presents queued now (see backend::show_presented).
    void show_presented();
    void set_cursor(GdkCursor* cursor);
    void focus();
    // Iconifies the window; the resulting state change is not reported back.
    void minimize();
    // The surface's desktop window, null until it is realised.
    GdkWindow* gdk_window() const { return window_ ? gtk_widget_get_window(window_) : nullptr; }

    // Input method: keys are filtered through it only while enabled.
    void enable_input_method(bool enabled);
    void set_text_caret(const rect_i& caret);
    // Runs a key through the input method. Returns whether it took the key,
    // with the text it committed meanwhile and whether a composition was
    // open before or after.
    bool filter_key(GdkEventKey* e, std::string& committed, bool& composing);
    bool input_method_enabled() const { return im_enabled_; }
    // Whether the last key went through GTK's own simple context, which
    // answers at once, rather than an input method that may answer later.
    bool simple_input_method() const { return simple_; }

private:
    static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean on_button(GtkWidget*, GdkEventButton* e, gpointer self);
    static gboolean on_motion(GtkWidget*, GdkEventMotion* e, gpointer self);
    static gboolean on_scroll(GtkWidget*, GdkEventScroll* e, gpointer self);
    static gboolean on_proximity(GtkWidget*, GdkEventProximity* e, gpointer self);
    static gboolean on_key(GtkWidget*, GdkEventKey* e, gpointer self);
    static gboolean on_focus(GtkWidget*, GdkEventFocus* e, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_map(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* e, gpointer self);
    static void on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data, guint, guint,
                        gpointer self);
    static void on_area_realize(GtkWidget*, gpointer self);
    static void on_size_allocate(GtkWidget*, GdkRectangle* a, gpointer self);
    static void on_commit(GtkIMContext*, gchar* text, gpointer self);
    static void on_preedit_start(GtkIMContext*, gpointer self);
    static void on_preedit_end(GtkIMContext*, gpointer self);
    static void on_preedit_changed(GtkIMContext*, gpointer self);

    // A pointer event with the fields every pointer event shares.
    input_event pointer_event(input_kind kind, const GdkEvent* e, double x, double y, double x_root, double y_root,
                              unsigned state);
    void post_pen_proximity(const GdkEvent* e, const pen_state& pen, bool in);
    void post_expose(int x, int y, int width, int height);
    void client_origin(int& x, int& y);
    void apply_size(int width, int height);

    surface_host& host_;
    surface_id id_;
    surface_style style_;
    GtkWidget* window_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkIMContext* im_ = nullptr;
    cairo_surface_t* backing_ = nullptr;  // the last presented pixels
    GdkCursor* cursor_ = nullptr;         // not owned

    rect_i client_;             // where the program and the window manager last agreed
    bool dying_ = false;
    bool minimizing_ = false;   // iconified by the program, not the user
    bool expose_posted_ = false;  // asked for pixels the backing store lacks
    bool queued_draw_ = false;    // a present queued areas the window has not drawn yet
    double wheel_rest_ = 0;       // smooth scrolling below one notch

    bool im_enabled_ = true;
    bool im_focused_ = false;
    bool filtering_ = false;
    bool preedit_ = false;
    bool preedit_changed_ = false;
    bool simple_ = true;
    std::string filtered_text_;
};

}  // namespace platform::gtk
