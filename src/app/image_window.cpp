#include "app/image_window.h"

#include <climits>
#include <cstring>

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/menu_form.h"
#include "app/recorder.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/dib.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/user/drop_files.h"
#include "platform/user/messages.h"
#include "platform/vcl/application.h"
#include "platform/vcl/menu_bar.h"

namespace paint {

namespace {

// A private message that is accepted and ignored.
constexpr UINT msg_ignored = 0x9001;

// The four layout keys of a window's place: "form[index]." + name.
struct place_keys {
    const char* form;
    const char* names[4];  // left, top, width, height
};
constexpr place_keys idle_place{"fpform", {"left", "top", "width", "height"}};
constexpr place_keys layout_place{"main_form", {"form_left", "form_top", "form_width", "form_height"}};

AnsiString key_of(const place_keys& keys, int index, int which)
{
    return AnsiString(keys.form) + "[" + AnsiString(index) + "]." + keys.names[which];
}

void write_place(c_config_file* file, const place_keys& keys, const c_image_window& window)
{
    const int values[4] = {window.Left(), window.Top(), window.Width(), window.Height()};
    for (int i = 0; i < 4; ++i)
        file->set_int(key_of(keys, window.index, i), values[i]);
}

// Keys that are missing leave the window where it is.
void read_place(const c_config_file* file, const place_keys& keys, c_image_window& window)
{
    int values[4] = {window.Left(), window.Top(), window.Width(), window.Height()};
    for (int i = 0; i < 4; ++i)
        values[i] = file->get_int(key_of(keys, window.index, i), values[i]);
    window.SetBounds(values[0], values[1], values[2], values[3]);
}

std::int32_t read_le32(const unsigned char* p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

}  // namespace

AnsiString brush_mode_caption(int command)
{
    switch (command) {
    case cmd::brush_polyline:
        return "連続直線";
    case cmd::brush_curve:
        return "曲線";
    default:
        return AnsiString();
    }
}

AnsiString brush_mode_hint(int command)
{
    return command == cmd::brush_polyline || command == cmd::brush_curve ? AnsiString("Ctrl+クリック 描画") : AnsiString();
}

s_image s_image::of(const COPYDATASTRUCT* data)
{
    s_image image;
    if (!data || !data->lpData || data->cbData < header_size)
        return image;
    const auto* block = static_cast<const unsigned char*>(data->lpData);
    const std::int32_t width = read_le32(block + 4);
    const std::int32_t height = read_le32(block + 8);
    if (width < 1 || width > max_side || height < 1 || height > max_side)
        return image;
    // At most 30000 x 30000 x 4 bytes: 64-bit arithmetic cannot overflow.
    const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4;
    if (std::uint64_t(data->cbData) - header_size < bytes)
        return image;
    image.block = block;
    image.byte_count = std::size_t(bytes);
    image.pixels = block + header_size;
    image.width = width;
    image.height = height;
    return image;
}

TFuboPaintForm::TFuboPaintForm(TComponent* owner, int index) : c_image_window(owner, index)
{
    menu_in_window = menu_in_image_windows;
    // Window 0 carrying the menu is the program's main window: closing it
    // asks about every picture and ends the program. Any other window asks
    // about the pictures only it shows and closes alone.
    OnCloseQuery = [this](TObject*, bool& can_close) {
        if (!ui_mgr)
            return;
        if (c_config_file* file = get_layout_config())
            ui_mgr->save_window_layouts(file);
        if (!menu_in_image_windows || this->index != 0)
            ui_mgr->query_close_window(this, can_close);
        else
            ui_mgr->query_exit(can_close);
    };
    OnClose = [this](TObject*, TCloseAction&) {
        if (!ui_mgr)
            return;
        if (!menu_in_window || this->index != 0)
            ui_mgr->close_window(this);
        else
            ui_mgr->close_all_windows();
    };
    // Every key goes through the window's key routing first, whichever of
    // its controls has the focus (a click on the canvas gives it the focus).
    KeyPreview = true;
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
}

// The layout was written by the close question, while the window still had
// its tabs: closing takes them away first, so writing again here would say
// the start page was gone and the next start would show none.
TFuboPaintForm::~TFuboPaintForm() = default;

void TFuboPaintForm::build_menu()
{
    if (!menu_in_window || main_menu)
        return;
    main_menu = new TMainMenu(this);
    menu = std::make_unique<TFuboMenu>();
    menu->build(this, main_menu, index);
    menu_bar = new TMenuBar(this, main_menu);
}

void TFuboPaintForm::restore_geometry()
{
    c_config_file* file = get_layout_config();
    // A window opened without a place of its own (a second view's window
    // at its first opening) goes where the program puts new windows, clear
    // of the first window's menu bar and panels.
    if (index > 0 && (!file || file->get_int(key_of(idle_place, index, 0), INT_MIN) == INT_MIN))
        Position = poDefaultPosOnly;
    if (file)
        read_place(file, idle_place, *this);
    c_image_window::restore_geometry();
    geometry_changed = false;
}

void TFuboPaintForm::save_geometry_if_needed()
{
    c_config_file* file = get_layout_config();
    if (!open || !file)
        return;
    write_place(file, idle_place, *this);
    pages->save_layout(file, index);
}

void TFuboPaintForm::save_geometry(c_config_file* file)
{
    if (!open || !file)
        return;
    write_place(file, layout_place, *this);
    pages->save_layout(file, index);
}

void TFuboPaintForm::load_geometry(c_config_file* file)
{
    if (!file)
        return;
    read_place(file, layout_place, *this);
    pages->load_layout(file, index);
}

AnsiString TFuboPaintForm::full_title() const
{
    AnsiString title = title_text();
    Pic* picture = get_active_pic();
    if (picture && picture->command_scope) {
        const AnsiString mode = brush_mode_caption(picture->command_id);
        if (!mode.IsEmpty())
            title += "  " + mode + " " + brush_mode_hint(picture->command_id);
    }
    if (i_view_canvas* canvas = canvas_of(pages->shown_view)) {
        const AnsiString status = canvas->status_text();
        if (!status.IsEmpty())
            title += " " + status;
        const AnsiString hint = canvas->mode_hint();
        if (!hint.IsEmpty())
            title = hint;
    }
    return title;
}

void TFuboPaintForm::on_idle()
{
    if (geometry_changed) {
        save_geometry_if_needed();
        geometry_changed = false;
    }
    // Only a changed text is set: an unchanged caption would flicker on
    // every pass.
    const AnsiString title = full_title();
    if (title != Caption())
        SetCaption(title);
}

void TFuboPaintForm::paste_image(const s_image& image)
{
    Pic* picture = get_active_pic();
    if (!picture || image.width == 0)
        return;
    Layer* layer = picture->current_layer();
    if (!layer)
        return;
    c_dib32b dib;
    if (!dib.create(image.width, image.height))
        return;
    const std::size_t row_bytes = std::size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::memcpy(dib.pixel_ptr(0, y), image.pixels + row_bytes * std::size_t(y), row_bytes);
    // The layer clips what lies outside the picture; no undo step is made.
    draw_dib32_into_layer(picture->tile_mgr, layer, 0, 0, image.width, image.height, 0, 0, &dib, true);
    picture->invalidate_layer(layer);
    picture->set_current_layer_c(layer);
}

void TFuboPaintForm::open_dropped_files(HDROP drop)
{
    SetFocus();
    open_dropped_file_names(drop);
}

void open_dropped_file_names(HDROP drop)
{
    // The drop is released whatever happens; a file that fails to open
    // ends the drop and the names after it are not opened.
    struct release {
        HDROP drop;
        ~release() { DragFinish(drop); }
    } scope{drop};
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Names are this system's paths, longer than the 260 bytes of old.
        std::string name(std::size_t(DragQueryFileA(drop, i, nullptr, 0)) + 1, '\0');
        name.resize(DragQueryFileA(drop, i, name.data(), UINT(name.size())));
        services().open_file(AnsiString(name));
    }
}

void TFuboPaintForm::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_ERASEBKGND:
        if (active_view) {
            message.Result = 1;
            return;
        }
        break;
    case WM_WINDOWPOSCHANGED:
        geometry_changed = true;
        break;
    case WM_COPYDATA:
        paste_image(s_image::of(reinterpret_cast<const COPYDATASTRUCT*>(message.LParam)));
        break;
    case WM_SYSCOMMAND:
        if ((message.WParam & 0xFFF0) == SC_MINIMIZE && index == 0 && menu_in_window && Application) {
            Application->Minimize();
            return;
        }
        break;
    case WM_DROPFILES:
        open_dropped_files(reinterpret_cast<HDROP>(message.WParam));
        return;
    case WM_MOUSEWHEEL:
        if (i_view_canvas* canvas = get_active_canvas_view())
            canvas->wheel(std::int16_t(HIWORD(message.WParam)));
        return;
    case WM_GETDLGCODE:
        c_image_window::WndProc(message);
        message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    case WT_PACKET:
        // The canvas reads the packets itself.
        message.Result = 1;
        return;
    case WT_PROXIMITY:
        if (i_view_canvas* canvas = get_active_canvas_view())
            canvas->set_pen_in_proximity(LOWORD(std::uintptr_t(message.LParam)) != 0);
        break;
    case msg_recorder_on:
        recorder_on();
        break;
    case msg_recorder_off:
        recorder_off();
        break;
    case msg_ignored:
        return;
    default:
        break;
    }
    c_image_window::WndProc(message);
}

void use_program_image_windows()
{
    image_window_factory = [](int index) -> c_image_window* { return new TFuboPaintForm(Application, index); };
    menu_window_factory = []() -> c_menu_window* { return new TMenuForm(Application); };
}

}  // namespace paint
