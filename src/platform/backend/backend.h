// The narrow seam between our window system and whatever shows it.
//
// The window system (platform/user, platform/vcl) draws every window into its
// own surfaces; a backend only shows top-level surfaces on a screen and brings
// input and time. Two backends exist: headless (in-memory screen, scripted
// input, virtual clock; used by every test) and gtk (the Linux desktop).
//
// Coordinates are screen pixels; a surface's position is its client origin.
// Pixels are 32-bit B, G, R, X in memory, top-down rows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using surface_id = std::uint32_t;  // 0 is "none"

struct surface_style {
    bool borderless = false;
    bool stay_on_top = false;
    bool tool_window = false;   // no task-bar entry, small frame
    bool resizable = true;
    bool popup = false;  // a menu's popup: the window manager neither frames, places nor focuses it
};

struct rect_i {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// Modifier bits carried by every input event.
enum : unsigned {
    mod_shift = 1u << 0,
    mod_ctrl = 1u << 1,
    mod_alt = 1u << 2,
    mod_lbutton = 1u << 3,
    mod_rbutton = 1u << 4,
    mod_mbutton = 1u << 5,
};

enum class input_kind {
    mouse_down,     // button: 1 left, 2 middle, 3 right
    mouse_up,
    mouse_move,
    wheel,          // delta: +120 away from the user, -120 towards
    key_down,       // vk: Windows virtual-key code; repeat set on auto-repeat
    key_up,
    text,           // committed text (IME or plain typing), UTF-8
    pen_proximity,  // pen.in_proximity tells enter or leave
    close_request,  // the user asked to close the surface
    resized,        // the window manager changed the client size (width, height)
    moved,          // the window manager moved the client origin (x, y)
    activated,      // the surface got (focus = true) or lost keyboard focus
    expose,         // the screen lost pixels of the surface (x, y, width, height): present again
    minimized,      // the user iconified the surface
    files_dropped,  // files dropped at (x, y): text holds their paths, one per line
};

// Pen state of one event, when the device is a pen.
struct pen_state {
    bool present = false;       // the event came from a pen
    bool eraser = false;        // the eraser end
    bool in_proximity = false;
    double pressure = 0;        // 0 .. 1
    double tilt_x = 0, tilt_y = 0;  // -1 .. 1
    double screen_x = 0, screen_y = 0;  // the screen position, sub-pixel
    std::uint64_t tool_id = 0;      // the physical pen (serial number), 0 when unknown
};

struct input_event {
    input_kind kind = input_kind::mouse_move;
    surface_id surface = 0;
    int x = 0, y = 0;               // client coordinates of the surface
    int screen_x = 0, screen_y = 0;
    int button = 0;
    int delta = 0;
    unsigned vk = 0;
    unsigned scan = 0;
    bool repeat = false;
    bool focus = false;
    int width = 0, height = 0;
    unsigned modifiers = 0;
    std::string text;
    pen_state pen;
    std::uint32_t time = 0;         // milliseconds, the clock of now_ms()
};

// A modal form or message box about to run (see backend::answer_modal).
struct modal_request {
    enum kind_t { form, message_box } kind = form;
    std::string caption;
    std::string text;           // message boxes: the message
    unsigned flags = 0;         // message boxes: MB_ flags
};

// A file dialog to run (see backend::run_file_dialog).
struct file_dialog_request {
    bool save = false;
    std::string title;
    // (description, patterns) pairs; patterns are separated by ";".
    std::vector<std::pair<std::string, std::string>> filters;
    int filter_index = 1;       // 1-based, as the class library counts
    std::string initial_dir;
    std::string file_name;      // offered name; after OK the chosen path
};

// A popup menu about to be shown at a screen point (see
// backend::answer_popup).
struct popup_request {
    std::vector<std::string> captions;  // the shown items, in order
    int x = 0, y = 0;
};

// The desktop's clipboard, shared with other programs. Offers and reads
// are whole files of MIME types ("image/png", "image/bmp", ...).
class system_clipboard {
public:
    virtual ~system_clipboard() = default;
    // Takes the desktop clipboard with these (type, bytes) offers; with
    // none, gives up what this program offers there.
    virtual void publish(const std::vector<std::pair<std::string, std::string>>& offers) = 0;
    // Whether this program's offer is still the desktop's clipboard.
    virtual bool owned() = 0;
    // The types another program offers; asked of the desktop once after
    // each change of owner, then answered from memory.
    virtual std::vector<std::string> offered_types() = 0;
    // The other program's bytes of one type; false when they do not come.
    virtual bool read(const std::string& type, std::string& out) = 0;
    // Hands this program's offer to a clipboard manager when one runs, so
    // it outlives the program.
    virtual void store() = 0;
    // Counts the changes of the desktop clipboard's owner seen so far.
    virtual unsigned change_count() = 0;
};

class event_sink {
public:
    virtual ~event_sink() = default;
    virtual void on_input(const input_event& e) = 0;
};

class backend {
public:
    virtual ~backend() = default;

    virtual const char* name() const = 0;

    virtual surface_id create_surface(const rect_i& client, const surface_style& style, const std::string& title) = 0;
    virtual void destroy_surface(surface_id id) = 0;
    virtual void show_surface(surface_id id, bool visible) = 0;
    virtual void move_surface(surface_id id, const rect_i& client) = 0;
    virtual void set_title(surface_id id, const std::string& title) = 0;
    // Distance from the outer frame's top-left to the client origin.
    virtual void frame_offsets(surface_id id, int& left, int& top) = 0;
    // Shows the given rectangles of the surface's pixels (width × height,
    // stride in bytes).
    virtual void present(surface_id id, const std::uint32_t* pixels, int width, int height, int stride,
                         const std::vector<rect_i>& dirty) = 0;
    // Puts what the presents gave on the screen now rather than when the
    // window system's next frame comes round (a backend whose presents show
    // at once has nothing to do).
    virtual void show_presented() {}
    virtual void set_cursor(surface_id id, int cursor) = 0;
    virtual void focus_surface(surface_id id) = 0;

    virtual void screen_size(int& width, int& height) = 0;
    virtual std::uint32_t now_ms() = 0;

    // Delivers pending input to the sink. With wait_ms > 0 it blocks until
    // input arrives or the time passes; with wait_ms < 0 it blocks until input
    // arrives (no timer is pending). Returns whether anything came.
    virtual bool pump(event_sink& sink, int wait_ms) = 0;
    // Wakes a pump that is waiting (from any thread).
    virtual void wake() = 0;

    // Asked before a modal form or message box runs. A backend that answers
    // it itself returns true with the modal result in result, and the form
    // does not run (headless: the test's queued answers). The default lets
    // the modal loop run.
    virtual bool answer_modal(const modal_request& request, int& result)
    {
        (void)request;
        (void)result;
        return false;
    }

    // Optional services; the defaults suit a backend that has none of them.

    // Registers the program's own cursor number `cursor` (a positive number;
    // set_cursor's 0 is the default arrow and negative numbers are the class
    // library's standard shapes, -11 the hourglass) from 32-bit B, G, R, A
    // pixels with straight alpha.
    virtual void define_cursor(int /*cursor*/, const std::uint32_t* /*pixels*/, int /*width*/, int /*height*/,
                               int /*hot_x*/, int /*hot_y*/) {}
    // Whether the surface's keys go through the input method (a text-taking
    // control has the focus; commits arrive as text) or straight to the
    // window as keys and plain typed text.
    virtual void enable_input_method(surface_id /*id*/, bool /*enabled*/) {}
    // The text caret of the focused control (client coordinates), where the
    // input method shows its composition.
    virtual void set_text_caret(surface_id /*id*/, const rect_i& /*caret*/) {}
    // The bounds of all monitors together (the primary one starts at 0, 0;
    // others may lie left of or above it).
    virtual rect_i virtual_screen()
    {
        rect_i r;
        screen_size(r.right, r.bottom);
        return r;
    }
    // Runs a file dialog and waits for it: true with the chosen path in
    // request.file_name when the user confirmed. No dialog: cancelled.
    virtual bool run_file_dialog(file_dialog_request& /*request*/) { return false; }
    // Asked before a popup menu runs. A backend that answers it itself
    // returns true with the chosen index (-1: dismissed) and the window
    // system shows nothing (headless: the test's queued picks).
    virtual bool answer_popup(const popup_request& /*request*/, int& /*chosen*/) { return false; }
    // Sends every pointer event to the surface until released (a popup
    // that closes on a click anywhere).
    virtual void grab_pointer(surface_id /*id*/, bool /*grab*/) {}
    // Plays a sound file (a RIFF wave). An asynchronous sound stops the one
    // before; a synchronous one returns when it has ended. Without an audio
    // device nothing is heard and nothing fails.
    virtual void play_sound(const std::string& /*path*/, bool /*synchronous*/) {}
    virtual void stop_sound() {}
    // The pointer's screen position now; false when unknown.
    virtual bool pointer_position(int& /*x*/, int& /*y*/) { return false; }
    // Whether a key (virtual-key code; 1, 2 and 4 are the left, right and
    // middle buttons) is down at this moment, input not yet pumped included.
    virtual bool async_key_down(unsigned /*vk*/) { return false; }
    // Whether the key went down since the previous ask about it, even when
    // it is up again now; the ask forgets the press.
    virtual bool async_key_pressed(unsigned /*vk*/) { return false; }
    // The desktop's clipboard; null keeps the clipboard inside the program.
    virtual system_clipboard* clipboard() { return nullptr; }
    // Wakes a waiting pump once when the descriptor becomes readable or
    // closes (watch = true; a watch ends when it fired), or stops watching
    // it before it is closed (false). Another program's messages come so.
    virtual void watch_descriptor(int /*fd*/, bool /*watch*/) {}
    // Iconifies the surface (Application->Minimize).
    virtual void minimize_surface(surface_id /*id*/) {}
    // Makes the surface a dialog of owner (kept above it by the window
    // manager); 0 removes the owner.
    virtual void set_owner(surface_id /*id*/, surface_id /*owner*/) {}
    // The colour (0x00BBGGRR) of one screen pixel as the screen shows it;
    // false when the screen cannot be read.
    virtual bool read_screen_pixel(int /*x*/, int /*y*/, std::uint32_t& /*colour*/) { return false; }
};

// The installed backend; set once at start-up (tests install headless).
backend* current_backend();
void install_backend(backend* b);

}  // namespace platform
