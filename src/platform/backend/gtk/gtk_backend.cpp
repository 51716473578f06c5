#include "platform/backend/gtk/gtk_backend.h"

#include "platform/backend/event_time.h"
#include "platform/backend/gtk/gtk_clipboard.h"
#include "platform/backend/gtk/gtk_dialogs.h"
#include "platform/backend/gtk/gtk_input.h"
#include "platform/backend/gtk/gtk_key_presses.h"
#include "platform/backend/gtk/gtk_sound.h"
#include "platform/backend/gtk/gtk_surface.h"
#include "platform/backend/keymap.h"
#include "platform/core/clock.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>

namespace platform {

namespace {

using gtk::gtk_surface;

// Virtual-key codes the backend itself answers for.
enum : unsigned {
    vk_lbutton = 0x01,
    vk_rbutton = 0x02,
    vk_mbutton = 0x04,
    vk_shift = 0x10,
    vk_control = 0x11,
    vk_menu = 0x12,
    vk_processkey = 0xe5,  // a key the input method took for its composition
    vk_lshift = 0xa0,      // to vk_rmenu = 0xa5: the left and right twins
    vk_rmenu = 0xa5,
};

// The class library's standard cursor numbers and the desktop cursor
// theme's names for them.
struct cursor_name {
    int number;
    const char* name;
};

constexpr cursor_name standard_cursors[] = {
    {-1, "none"},          {-2, "default"},      {-3, "crosshair"},   {-4, "text"},
    {-5, "default"},       {-6, "nesw-resize"},  {-7, "ns-resize"},   {-8, "nwse-resize"},
    {-9, "ew-resize"},     {-10, "default"},     {-11, "wait"},       {-12, "alias"},
    {-13, "no-drop"},      {-14, "col-resize"},  {-15, "row-resize"}, {-16, "copy"},
    {-17, "progress"},     {-18, "not-allowed"}, {-19, "progress"},   {-20, "help"},
    {-21, "pointer"},      {-22, "move"},
};

bool desktop_open = false;

class gtk_desktop final : public backend, public gtk::surface_host {
public:
    gtk_desktop();
    ~gtk_desktop() override;

    const char* name() const override { return "gtk"; }

    surface_id create_surface(const rect_i& client, const surface_style& style, const std::string& title) override;
    void destroy_surface(surface_id id) override;
    void show_surface(surface_id id, bool visible) override;
    void move_surface(surface_id id, const rect_i& client) override;
    void set_title(surface_id id, const std::string& title) override;
    void set_owner(surface_id id, surface_id owner) override;
    void frame_offsets(surface_id id, int& left, int& top) override;
    void show_presented() override;
    void present(surface_id id, const std::uint32_t* pixels, int width, int height, int stride,
                 const std::vector<rect_i>& dirty) override;
    void set_cursor(surface_id id, int cursor) override;
    void focus_surface(surface_id id) override;
    void screen_size(int& width, int& height) override;
    rect_i virtual_screen() override;
    std::uint32_t now_ms() override;
    bool pump(event_sink& sink, int wait_ms) override;
    void wake() override;

    void define_cursor(int cursor, const std::uint32_t* pixels, int width, int height, int hot_x,
                       int hot_y) override;
    void enable_input_method(surface_id id, bool enabled) override;
    void set_text_caret(surface_id id, const rect_i& caret) override;
    bool pointer_position(int& x, int& y) override;
    bool read_screen_pixel(int x, int y, std::uint32_t& colour) override;
    bool async_key_down(unsigned vk) override;
    bool async_key_pressed(unsigned vk) override { return presses_.pressed(vk); }
    system_clipboard* clipboard() override { return clipboard_.get(); }
    void watch_descriptor(int fd, bool watch) override;
    void minimize_surface(surface_id id) override;
    bool run_file_dialog(file_dialog_request& request) override { return gtk::run_file_chooser(request); }
    void grab_pointer(surface_id id, bool grab) override;
    void play_sound(const std::string& path, bool synchronous) override { sounds_.play(path, synchronous); }
    void stop_sound() override { sounds_.stop(); }

    // surface_host
    void post(input_event e) override;
    std::uint32_t stamp(std::uint32_t device_ms) override { return times_.to_local(device_ms, now_ms()); }
    void key_event(gtk_surface& s, GdkEventKey* e) override;
    void remember_frame(int left, int top) override
    {
        frame_left_ = left;
        frame_top_ = top;
    }
    void guess_frame(int& left, int& top) override
    {
        left = frame_left_;
        top = frame_top_;
    }
    bool& pen_near() override { return pen_near_; }

private:
    gtk_surface* find(surface_id id);
    GdkCursor* cursor_for(int number);
    void read_layout();
    static void on_keys_changed(GdkKeymap*, gpointer self);
    void forget_keys();
    // The virtual key of an X key code in the keyboard's first layout, 0
    // when none.
    unsigned vk_of_keycode(unsigned keycode);

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::map<surface_id, std::unique_ptr<gtk_surface>> surfaces_;
    surface_id next_id_ = 1;
    std::deque<input_event> queue_;
    event_time_map times_;
    std::atomic<bool> woken_{false};

    GdkKeymap* keymap_ = nullptr;
    std::string xkb_layouts_;
    std::set<unsigned> keycodes_down_;  // for auto-repeat
    std::array<bool, 256> vk_down_{};

    std::map<int, GdkCursor*> cursors_;
    std::map<surface_id, int> cursor_of_;  // the cursor number each surface shows
    int frame_left_ = 0, frame_top_ = 0;
    bool pen_near_ = false;
    std::unique_ptr<system_clipboard> clipboard_ = gtk::make_x_clipboard();

    // One-shot watches on other programs' sockets: each wakes the pump once.
    struct fd_watch {
        gtk_desktop* self;
        int fd;
        guint source;
    };
    static gboolean on_descriptor(gint fd, GIOCondition, gpointer watch);
    std::map<int, std::unique_ptr<fd_watch>> watches_;
    gtk::sound_player sounds_;
    gtk::key_press_log presses_{[this](unsigned keycode) { return vk_of_keycode(keycode); }};
};

gtk_desktop::gtk_desktop()
{
    desktop_open = true;
    // Our surfaces are device pixels: no desktop scale factor in between.
    gdk_x11_display_set_window_scale(gdk_display_get_default(), 1);
    keymap_ = gdk_keymap_get_for_display(gdk_display_get_default());
    g_signal_connect(keymap_, "keys-changed", G_CALLBACK(on_keys_changed), this);
    read_layout();
    set_clock([this] { return now_ms(); },
              [this] {
                  using namespace std::chrono;
                  return std::uint64_t(duration_cast<microseconds>(steady_clock::now() - start_).count());
              });
}

gtk_desktop::~gtk_desktop()
{
    set_clock({});
    clipboard_.reset();
    for (auto& [fd, watch] : watches_)
        g_source_remove(watch->source);
    watches_.clear();
    g_signal_handlers_disconnect_by_data(keymap_, this);
    surfaces_.clear();
    for (auto& [number, cursor] : cursors_)
        if (cursor)
            g_object_unref(cursor);
    // Let the X server hear of the destroyed windows before anything else
    // opens the desktop again.
    for (int n = 0; n < 1000 && g_main_context_iteration(nullptr, FALSE); ++n) {
    }
    gdk_display_flush(gdk_display_get_default());
    desktop_open = false;
}

std::uint32_t gtk_desktop::now_ms()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start_).count());
}

gtk_surface* gtk_desktop::find(surface_id id)
{
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : it->second.get();
}

surface_id gtk_desktop::create_surface(const rect_i& client, const surface_style& style, const std::string& title)
{
    surface_id id = next_id_++;
    if (next_id_ == 0)
        next_id_ = 1;
    surfaces_[id] = std::make_unique<gtk_surface>(*this, id, client, style, title);
    return id;
}

void gtk_desktop::destroy_surface(surface_id id)
{
    surfaces_.erase(id);
    cursor_of_.erase(id);
}

void gtk_desktop::show_surface(surface_id id, bool visible)
{
    if (auto* s = find(id))
        s->show(visible);
}

void gtk_desktop::move_surface(surface_id id, const rect_i& client)
{
    if (auto* s = find(id))
        s->move(client);
}

void gtk_desktop::set_title(surface_id id, const std::string& title)
{
    if (auto* s = find(id))
        s->set_title(title);
}

void gtk_desktop::set_owner(surface_id id, surface_id owner)
{
    if (auto* s = find(id))
        s->set_owner(owner ? find(owner) : nullptr);
}

void gtk_desktop::frame_offsets(surface_id id, int& left, int& top)
{
    left = top = 0;
    if (auto* s = find(id))
        s->frame_offsets(left, top);
}

void gtk_desktop::present(surface_id id, const std::uint32_t* pixels, int width, int height, int stride,
                          const std::vector<rect_i>& dirty)
{
    if (auto* s = find(id))
        s->present(pixels, width, height, stride, dirty);
}

void gtk_desktop::show_presented()
{
    for (auto& [id, s] : surfaces_)
        s->show_presented();
    gdk_display_flush(gdk_display_get_default());
}

GdkCursor* gtk_desktop::cursor_for(int number)
{
    if (number == 0)
        return nullptr;  // the window's default arrow
    auto it = cursors_.find(number);
    if (it != cursors_.end())
        return it->second;
    GdkCursor* cursor = nullptr;
    for (const auto& c : standard_cursors)
        if (c.number == number)
            cursor = gdk_cursor_new_from_name(gdk_display_get_default(), c.name);
    // A theme without the shape, or a number nobody defined: the arrow.
    cursors_[number] = cursor;
    return cursor;
}

void gtk_desktop::set_cursor(surface_id id, int cursor)
{
    if (auto* s = find(id)) {
        s->set_cursor(cursor_for(cursor));
        cursor_of_[id] = cursor;
    }
}

void gtk_desktop::grab_pointer(surface_id id, bool grab)
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    if (!grab) {
        gdk_seat_ungrab(seat);
        return;
    }
    gtk_surface* s = find(id);
    GdkWindow* window = s ? s->gdk_window() : nullptr;
    if (!window)
        return;
    // A window shown a moment ago may not be mapped yet, and a grab on it
    // fails: give the server a moment to map it first.
    for (int waited = 0; waited < 500 && !gdk_window_is_viewable(window); waited += 5) {
        gdk_display_sync(gdk_display_get_default());
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        if (!gdk_window_is_viewable(window))
            g_usleep(5000);
    }
    if (!gdk_window_is_viewable(window))
        return;
    // Our own windows keep their events; a press anywhere else comes to the
    // grabbing surface.
    gdk_seat_grab(seat, window, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr);
}

void gtk_desktop::define_cursor(int cursor, const std::uint32_t* pixels, int width, int height, int hot_x,
                                int hot_y)
{
    if (cursor <= 0 || !pixels || width <= 0 || height <= 0 || width > 256 || height > 256)
        return;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(image);
    auto* dst = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(dst + y * stride);
        for (int x = 0; x < width; ++x) {
            // B, G, R, A with straight alpha -> cairo's premultiplied ARGB.
            std::uint32_t p = pixels[y * width + x];
            std::uint32_t a = p >> 24;
            auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
        }
    }
    cairo_surface_mark_dirty(image);
    GdkCursor* made = gdk_cursor_new_from_surface(gdk_display_get_default(), image, std::clamp(hot_x, 0, width - 1),
                                                  std::clamp(hot_y, 0, height - 1));
    cairo_surface_destroy(image);
    auto& slot = cursors_[cursor];
    if (slot)
        g_object_unref(slot);
    slot = made;
    // Windows that show this number show the new shape.
    for (auto& [id, number] : cursor_of_)
        if (number == cursor)
            if (auto* s = find(id))
                s->set_cursor(made);
}

void gtk_desktop::focus_surface(surface_id id)
{
    if (auto* s = find(id))
        s->focus();
}

void gtk_desktop::screen_size(int& width, int& height)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle r{0, 0, 0, 0};
    if (monitor)
        gdk_monitor_get_geometry(monitor, &r);
    width = r.width;
    height = r.height;
}

rect_i gtk_desktop::virtual_screen()
{
    GdkDisplay* display = gdk_display_get_default();
    rect_i all;
    bool any = false;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkRectangle r;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &r);
        if (!any) {
            all = {r.x, r.y, r.x + r.width, r.y + r.height};
            any = true;
            continue;
        }
        all.left = std::min(all.left, r.x);
        all.top = std::min(all.top, r.y);
        all.right = std::max(all.right, r.x + r.width);
        all.bottom = std::max(all.bottom, r.y + r.height);
    }
    return all;
}

void gtk_desktop::enable_input_method(surface_id id, bool enabled)
{
    if (auto* s = find(id))
        s->enable_input_method(enabled);
}

void gtk_desktop::set_text_caret(surface_id id, const rect_i& caret)
{
    if (auto* s = find(id))
        s->set_text_caret(caret);
}

bool gtk_desktop::read_screen_pixel(int x, int y, std::uint32_t& colour)
{
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixel = root ? gdk_pixbuf_get_from_window(root, x, y, 1, 1) : nullptr;
    if (!pixel)
        return false;
    const guchar* p = gdk_pixbuf_get_pixels(pixel);
    colour = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    g_object_unref(pixel);
    return true;
}

bool gtk_desktop::pointer_position(int& x, int& y)
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return false;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return true;
}

bool gtk_desktop::async_key_down(unsigned vk)
{
    if (vk == vk_lbutton || vk == vk_rbutton || vk == vk_mbutton) {
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer)
            return false;
        GdkModifierType mask{};
        gdk_device_get_state(pointer, gdk_get_default_root_window(), nullptr, &mask);
        unsigned bit = vk == vk_lbutton ? GDK_BUTTON1_MASK : vk == vk_rbutton ? GDK_BUTTON3_MASK : GDK_BUTTON2_MASK;
        return (mask & bit) != 0;
    }
    if (vk >= vk_lshift && vk <= vk_rmenu)
        vk = vk_shift + (vk - vk_lshift) / 2;
    if (vk == vk_shift || vk == vk_control || vk == vk_menu) {
        // The server's modifier state is right even for keys pressed while
        // another program had the focus.
        unsigned state = gdk_keymap_get_modifier_state(keymap_);
        unsigned bit = vk == vk_shift ? GDK_SHIFT_MASK : vk == vk_control ? GDK_CONTROL_MASK : GDK_MOD1_MASK;
        return (state & bit) != 0;
    }
    // A running script holds the event loop, so the keys it asks about have
    // no events yet: the X server's key map says what is held now.
    Display* display = GDK_IS_X11_DISPLAY(gdk_display_get_default())
                           ? GDK_DISPLAY_XDISPLAY(gdk_display_get_default())
                           : nullptr;
    if (!display)
        return vk < vk_down_.size() && vk_down_[vk];
    char held[32] = {};
    XQueryKeymap(display, held);
    for (unsigned keycode = 8; keycode < 256; ++keycode)
        if ((held[keycode / 8] & (1 << (keycode % 8))) && vk_of_keycode(keycode) == vk)
            return true;
    return false;
}

unsigned gtk_desktop::vk_of_keycode(unsigned keycode)
{
    guint base = 0;
    if (!gdk_keymap_translate_keyboard_state(keymap_, keycode, GdkModifierType(0), 0, &base, nullptr, nullptr,
                                             nullptr))
        return 0;
    return virtual_key(base, keycode, layout_from_xkb(xkb_layouts_, 0));
}

void gtk_desktop::post(input_event e)
{
    if (e.kind == input_kind::activated && !e.focus)
        forget_keys();
    queue_.push_back(std::move(e));
}

void gtk_desktop::forget_keys()
{
    // Releases that happen while another window has the focus never reach
    // us; a key is not taken as held across a change of focus.
    keycodes_down_.clear();
    vk_down_.fill(false);
}

void gtk_desktop::key_event(gtk_surface& s, GdkEventKey* e)
{
    bool press = e->type == GDK_KEY_PRESS;
    unsigned keycode = e->hardware_keycode;
    keyboard_layout layout = layout_from_xkb(xkb_layouts_, e->group);

    // The key's own symbol, without Shift: a virtual key names the key, not
    // the character. Num Lock stays, so the keypad keeps its digits.
    unsigned vk = 0;
    guint base = 0;
    auto numlock = static_cast<GdkModifierType>(e->state & GDK_MOD2_MASK);
    if (gdk_keymap_translate_keyboard_state(keymap_, keycode, numlock, e->group, &base, nullptr, nullptr, nullptr))
        vk = virtual_key(base, keycode, layout);
    if (vk == 0)
        vk = virtual_key(e->keyval, keycode, layout);

    bool repeat = false;
    if (press)
        repeat = !keycodes_down_.insert(keycode).second;
    else
        keycodes_down_.erase(keycode);
    if (vk < vk_down_.size())
        vk_down_[vk] = press;

    unsigned mods = gtk::modifiers_from_state(e->state);
    unsigned own = vk == vk_shift ? mod_shift : vk == vk_control ? mod_ctrl : vk == vk_menu ? unsigned(mod_alt) : 0u;
    mods = press ? (mods | own) : (mods & ~own);

    std::string text;
    bool composing = false;
    bool took = s.filter_key(e, text, composing);
    if (!s.input_method_enabled() && press && !(e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
        gunichar c = gdk_keyval_to_unicode(e->keyval);
        if (c >= 0x20 && c != 0x7f) {
            char utf8[8] = {};
            text.assign(utf8, static_cast<std::size_t>(g_unichar_to_utf8(c, utf8)));
        }
    }

    input_event k;
    k.kind = press ? input_kind::key_down : input_kind::key_up;
    k.surface = s.id();
    k.vk = vk;
    k.scan = keycode >= 8 ? keycode - 8 : 0;
    k.repeat = repeat;
    k.modifiers = mods;
    k.time = stamp(e->time);
    if (press) {
        if (took && composing)
            k.vk = vk_processkey;
        // A key an input method took without a word answers later: it comes
        // back as a key of its own when the input method does not want it.
        bool silent = took && !composing && text.empty() && !s.simple_input_method();
        if (silent && !repeat)
            keycodes_down_.erase(keycode);  // its second coming is no repeat
        if (k.vk != 0 && !silent)
            post(k);
        if (!text.empty()) {
            input_event t;
            t.kind = input_kind::text;
            t.surface = s.id();
            t.text = std::move(text);
            t.modifiers = mods;
            t.time = k.time;
            post(std::move(t));
        }
    } else if (vk != 0) {
        post(k);
    }
}

void gtk_desktop::read_layout()
{
    // The XKB rule names on the root window: rules, model, layouts,
    // variants and options, each ending in a zero byte.
    xkb_layouts_.clear();
    GdkAtom type{};
    gint format = 0, length = 0;
    guchar* data = nullptr;
    if (gdk_property_get(gdk_get_default_root_window(), gdk_atom_intern_static_string("_XKB_RULES_NAMES"),
                         GDK_NONE, 0, 1024, FALSE, &type, &format, &length, &data) &&
        data) {
        std::string names(reinterpret_cast<const char*>(data), static_cast<std::size_t>(std::max(length, 0)));
        g_free(data);
        std::size_t start = 0;
        for (int field = 0; field < 2 && start != std::string::npos; ++field) {
            start = names.find('\0', start);
            if (start != std::string::npos)
                ++start;
        }
        if (start != std::string::npos && start < names.size())
            xkb_layouts_ = names.substr(start, names.find('\0', start) - start);
    }
}

void gtk_desktop::on_keys_changed(GdkKeymap*, gpointer self) { static_cast<gtk_desktop*>(self)->read_layout(); }

bool gtk_desktop::pump(event_sink& sink, int wait_ms)
{
    auto run_pending = [] {
        // Bounded, in case some source is always ready.
        for (int n = 0; n < 1000 && g_main_context_iteration(nullptr, FALSE); ++n) {
        }
    };
    run_pending();
    // wait_ms > 0 waits that long at most, wait_ms < 0 until input or wake().
    if (queue_.empty() && wait_ms != 0 && !woken_.load()) {
        bool timed_out = false;
        guint timer = 0;
        if (wait_ms > 0)
            timer = g_timeout_add(
                static_cast<guint>(wait_ms),
                [](gpointer flag) -> gboolean {
                    *static_cast<bool*>(flag) = true;
                    return G_SOURCE_REMOVE;
                },
                &timed_out);
        while (queue_.empty() && !timed_out && !woken_.load())
            g_main_context_iteration(nullptr, TRUE);
        if (timer && !timed_out)
            g_source_remove(timer);
        run_pending();
    }
    woken_.store(false);

    bool any = false;
    while (!queue_.empty()) {
        // One at a time: the sink may pump again (a modal loop) or destroy
        // surfaces whose events still wait.
        input_event e = std::move(queue_.front());
        queue_.pop_front();
        if (e.surface != 0 && !find(e.surface))
            continue;
        sink.on_input(e);
        any = true;
    }
    return any;
}

void gtk_desktop::watch_descriptor(int fd, bool watch)
{
    auto it = watches_.find(fd);
    if (!watch) {
        if (it != watches_.end()) {
            g_source_remove(it->second->source);
            watches_.erase(it);
        }
        return;
    }
    if (it != watches_.end())
        return;
    auto w = std::make_unique<fd_watch>(fd_watch{this, fd, 0});
    w->source = g_unix_fd_add(fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_descriptor, w.get());
    watches_[fd] = std::move(w);
}

gboolean gtk_desktop::on_descriptor(gint fd, GIOCondition, gpointer watch)
{
    gtk_desktop* self = static_cast<fd_watch*>(watch)->self;
    self->watches_.erase(fd);  // frees the watch: nothing of it is used below
    self->woken_.store(true);
    return G_SOURCE_REMOVE;
}

void gtk_desktop::minimize_surface(surface_id id)
{
    if (gtk_surface* s = find(id))
        s->minimize();
}

void gtk_desktop::wake()
{
    woken_.store(true);
    g_main_context_wakeup(nullptr);
}

}  // namespace

std::unique_ptr<backend> open_gtk_backend(std::string& why)
{
    if (desktop_open) {
        why = "the desktop is already open";
        return nullptr;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        why = "DISPLAY is not set";
        return nullptr;
    }
    // Our windows, pointer grabs and key symbols are X11's; on a Wayland
    // session GTK goes through XWayland.
    gdk_set_allowed_backends("x11");
    // The program reads and writes numbers in the C locale (settings,
    // scripts, brush files); GTK must not switch it to the user's.
    gtk_disable_setlocale();
    // Without a session bus the file dialog's settings cannot be stored, and
    // every try warns on standard error: keep them in memory instead.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("GSETTINGS_BACKEND", "memory", 0);
    if (!gtk_init_check(nullptr, nullptr)) {
        why = std::string("cannot open the X11 display \"") + display + "\"";
        return nullptr;
    }
    return std::make_unique<gtk_desktop>();
}

}  // namespace platform

// GTK, GLib, D-Bus and fontconfig keep caches and type data for the life of
// the process and never free them; in a sanitizer build those are not the
// program's leaks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FP_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(FP_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libcairo.so\n"
           "leak:libatk\n"
           "leak:libX11.so\n";
}
#endif
