/*
 * Loads cursors, files them under ids and decides which id a control shows. A loader hands its
 * image to keep, which owns it; assigning the returned handle to a slot of Screen->Cursors stores
 * it through set_cursor and passes the pixels to the backend. From then on only the id travels,
 * from effective_cursor to the backend's set_cursor.
 */
#include "platform/vcl/screen.h"

#include <vector>

#include "platform/backend/backend.h"
#include "platform/core/embedded_resources.h"
#include "platform/core/screen_cursor.h"
#include "platform/vcl/controls.h"

namespace {

std::vector<std::unique_ptr<cursor_object>>& loaded_cursors()
{
    // Holds pointers rather than objects, so handles already given out stay valid when the vector
    // grows.
    static std::vector<std::unique_ptr<cursor_object>> cursors;
    return cursors;
}

HCURSOR keep(platform::cursor_image&& image)
{
    auto cursor = std::make_unique<cursor_object>();
    cursor->image = std::move(image);
    loaded_cursors().push_back(std::move(cursor));
    return loaded_cursors().back().get();
}

void define(int id, HCURSOR cursor)
{
    platform::backend* b = platform::current_backend();
    // Without a backend nothing is sent, but the table keeps the cursor for a later define_all.
    // Ids of zero or below stay in the table only.
    if (b && cursor && id > 0)
        b->define_cursor(id, cursor->image.pixels.data(), cursor->image.width, cursor->image.height,
                         cursor->image.hot_x, cursor->image.hot_y);
}

TScreen the_screen;

}  // namespace

TScreen* Screen = &the_screen;

HCURSOR LoadCursorFromFileA(const char* path)
{
    platform::cursor_image image;
    if (!path || !platform::load_cursor_file(path, image, nullptr))
        return nullptr;
    return keep(std::move(image));
}

HCURSOR LoadCursorA(HINSTANCE, const char* name)
{
    const platform::embedded_resource* r = platform::find_embedded_resource(name);
    platform::cursor_image image;
    if (!r || !platform::read_cursor(std::vector<std::uint8_t>(r->data, r->data + r->size), image, nullptr))
        return nullptr;
    return keep(std::move(image));
}

TScreen::cursor_slot& TScreen::cursor_slot::operator=(HCURSOR cursor)
{
    screen_.set_cursor(id_, cursor);
    return *this;
}

TScreen::cursor_slot::operator HCURSOR() const { return screen_.cursor(id_); }

HCURSOR TScreen::cursor(int id) const
{
    auto it = cursors_.find(id);
    return it == cursors_.end() ? nullptr : it->second;
}

void TScreen::set_cursor(int id, HCURSOR cursor)
{
    if (!cursor)
        return;
    cursors_[id] = cursor;
    define(id, cursor);
}

void TScreen::define_all() const
{
    for (const auto& [id, cursor] : cursors_)
        define(id, cursor);
}

namespace platform {

int effective_cursor(const TControl* control)
{
    if (screen_cursor() != cursor_default)
        return screen_cursor();
    // A control left at the default inside a parent whose Cursor is 5 yields 5.
    for (const TControl* c = control; c; c = c->Parent())
        if (c->Cursor != cursor_default)
            return c->Cursor;
    return cursor_default;
}

void show_control_cursor(const TControl* control)
{
    backend* b = current_backend();
    if (!b || !control)
        return;
    // The nearest windowed control's top-level window shows it.
    const TControl* c = control;
    while (c && !dynamic_cast<const TWinControl*>(c))
        c = c->Parent();
    auto* windowed = const_cast<TWinControl*>(static_cast<const TWinControl*>(c));
    if (!windowed || !windowed->HandleAllocated())
        return;
    // The surface comes from the windowed ancestor but the cursor from the control itself, so a
    // control without a window still shows its own Cursor.
    if (surface_id surface = window_surface_id(get_top_level(windowed->Handle())))
        b->set_cursor(surface, effective_cursor(control));
}

}  // namespace platform
